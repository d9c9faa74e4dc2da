#pragma once

#include <QWidget>

namespace varnik {

// The empty state of a pane or window: a symbol, a title and a sentence, centred.
class ContentUnavailableView final : public QWidget {
    Q_OBJECT
public:
    ContentUnavailableView(const QString& symbolName, const QString& title, const QString& description,
                           QWidget* parent = nullptr);
};

} // namespace varnik
