/*
 * Copies out of a board record the values the sidebar needs, and maps a stored icon colour to the
 * colour drawn. The colour stays a raw string in the item and is looked up each time tint() is
 * called, so an unknown value survives in the item and simply yields no tint.
 */
#include "Features/Sidebar/SidebarBoardItem.h"

#include "Models/Board.h"
#include "Models/BoardIconColor.h"

namespace varnik {

std::optional<QColor> sidebarIconColor(const QString& raw) {
    const auto color = boardIconColorFromRawValue(raw);
    if (!color)
        return std::nullopt;
    // The switch has no default, so compilers that check enum switches can warn when a colour is
    // added without a case here.
    switch (*color) {
    case BoardIconColor::blue:
        return QColor(0x0A, 0x84, 0xFF);
    case BoardIconColor::green:
        return QColor(0x30, 0xB0, 0x50);
    case BoardIconColor::orange:
        return QColor(0xFF, 0x95, 0x00);
    case BoardIconColor::red:
        return QColor(0xFF, 0x3B, 0x30);
    case BoardIconColor::purple:
        return QColor(0xAF, 0x52, 0xDE);
    case BoardIconColor::pink:
        return QColor(0xFF, 0x2D, 0x55);
    case BoardIconColor::yellow:
        return QColor(0xE6, 0xB8, 0x00);
    case BoardIconColor::teal:
        return QColor(0x30, 0xB0, 0xC7);
    case BoardIconColor::gray:
        return QColor(0x8E, 0x8E, 0x93);
    case BoardIconColor::brown:
        return QColor(0xA2, 0x84, 0x5E);
    case BoardIconColor::mint:
        return QColor(0x00, 0xC7, 0xBE);
    case BoardIconColor::cyan:
        return QColor(0x32, 0xAD, 0xE6);
    case BoardIconColor::indigo:
        return QColor(0x58, 0x56, 0xD6);
    case BoardIconColor::coral:
        return QColor(0xFF, 0x7F, 0x50);
    case BoardIconColor::lavender:
        return QColor(0xB5, 0x7E, 0xDC);
    case BoardIconColor::rose:
        return QColor(0xE8, 0x4A, 0x7A);
    case BoardIconColor::olive:
        return QColor(0x80, 0x80, 0x20);
    case BoardIconColor::navy:
        return QColor(0x1F, 0x3A, 0x93);
    case BoardIconColor::sand:
        return QColor(0xC2, 0xB2, 0x80);
    }
    // Reached only by an enum value without a case above; it then counts as having no colour, just
    // like an unknown raw value.
    return std::nullopt;
}

std::optional<QColor> SidebarBoardItem::tint() const {
    return iconColor ? sidebarIconColor(*iconColor) : std::nullopt;
}

SidebarBoardItem SidebarBoardItem::of(const Board& board) {
    // Designated initialisers must follow the order in which the members are declared, so a new
    // member takes the same place in both.
    return SidebarBoardItem{
        .id = board.id(),
        .name = board.name(),
        .iconSystemName = board.iconSystemName(),
        .icon = board.icon(),
        .iconColor = board.iconColor(),
        .isSystem = board.isSystem(),
        .systemIdentifier = board.systemIdentifier(),
        .isArchived = board.isArchived(),
    };
}

// Keeps the order of the records, which becomes the order of the rows. Each pointer is
// dereferenced unchecked, so none may be null.
std::vector<SidebarBoardItem> SidebarBoardItem::of(const std::vector<Board*>& boards) {
    std::vector<SidebarBoardItem> items;
    items.reserve(boards.size());
    for (const Board* board : boards)
        items.push_back(of(*board));
    return items;
}

} // namespace varnik
