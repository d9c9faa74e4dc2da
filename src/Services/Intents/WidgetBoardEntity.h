#pragma once

#include <QString>
#include <QUuid>

namespace varnik {

// A board the widget can be set to show.
struct WidgetBoardEntity {
    // The identifier the configuration stores (for a merged board, the stored one, not its target's).
    QUuid id;
    QString name;

    static QString typeDisplayName(); // "Board"
    QString displayTitle() const { return name; }

    friend bool operator==(const WidgetBoardEntity&, const WidgetBoardEntity&) = default;
};

} // namespace varnik
