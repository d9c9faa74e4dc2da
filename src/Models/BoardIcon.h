#pragma once

#include <QString>

#include <optional>
#include <span>

namespace varnik {

// The closed table of board icons; the raw value is a symbol name and is what a board stores.
enum class BoardIcon {
    board,
    folder,
    work,
    home,
    star,
    heart,
    idea,
    book,
    code,
    travel,
    goal,
    music,
    tasks,
    notes,
    calendar,
    document,
    person,
    team,
    chat,
    mail,
    shopping,
    money,
    gift,
    coffee,
    food,
    fitness,
    nature,
    globe,
    photo,
    camera,
    tools,
    chart
};

std::span<const BoardIcon> allBoardIcons();
QString rawValue(BoardIcon icon);
QString title(BoardIcon icon);
std::optional<BoardIcon> boardIconFromRawValue(const QString& raw);

} // namespace varnik
