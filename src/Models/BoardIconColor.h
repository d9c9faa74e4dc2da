#pragma once

#include <QString>

#include <optional>
#include <span>

namespace varnik {

// The closed table of icon colours; the raw value is the lower-case case name and is what a board stores.
enum class BoardIconColor {
    blue,
    green,
    orange,
    red,
    purple,
    pink,
    yellow,
    teal,
    gray,
    brown,
    mint,
    cyan,
    indigo,
    coral,
    lavender,
    rose,
    olive,
    navy,
    sand
};

std::span<const BoardIconColor> allBoardIconColors();
QString rawValue(BoardIconColor color);
QString title(BoardIconColor color);
std::optional<BoardIconColor> boardIconColorFromRawValue(const QString& raw);

} // namespace varnik
