#pragma once

#include <QColor>
#include <QString>
#include <QUuid>

#include <optional>
#include <vector>

namespace varnik {

class Board;

// What the sidebar shows of a board and decides on; kept by the sidebar's lists instead of the record.
struct SidebarBoardItem {
    QUuid id;
    QString name;
    QString iconSystemName;
    std::optional<QString> icon;
    std::optional<QString> iconColor; // the stored raw value, unchecked
    bool isSystem = false;
    std::optional<QString> systemIdentifier;
    bool isArchived = false;

    // The Inbox and every other board with a system role can be neither archived nor deleted.
    bool isRemovable() const { return !isSystem && !systemIdentifier; }
    // The colour of the icon: the stored colour when it is one of the table, else none (the accent colour).
    std::optional<QColor> tint() const;

    bool operator==(const SidebarBoardItem&) const = default;
    static SidebarBoardItem of(const Board& board);
    static std::vector<SidebarBoardItem> of(const std::vector<Board*>& boards);
};

// A name shown as a menu item's or button's text: `&` stays a character instead of marking a shortcut.
inline QString sidebarMenuText(QString text) {
    return text.replace(QLatin1Char('&'), QStringLiteral("&&"));
}

// The display colour of a raw icon colour value; none for a value outside the table.
std::optional<QColor> sidebarIconColor(const QString& raw);

} // namespace varnik
