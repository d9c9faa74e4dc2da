#pragma once

#include <QString>
#include <QUuid>

#include <optional>

namespace varnik {

class Board;

// The values of a board that lists and panes show and decide on; views keep these, never the record.
struct BoardSnapshot {
    QUuid id;
    QString name;
    bool isArchived = false;
    std::optional<QString> systemIdentifier;
    std::optional<QUuid> mergedIntoBoardID;

    bool operator==(const BoardSnapshot&) const = default;
    static BoardSnapshot of(const Board& board);
};

} // namespace varnik
