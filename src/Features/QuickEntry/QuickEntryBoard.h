#pragma once

#include <QString>
#include <QUuid>

#include <optional>
#include <vector>

namespace varnik {

class Board;

// An active board as the Quick Entry panel lists it: a value, never a record.
struct QuickEntryBoard {
    QUuid id;
    QString name;
    QString iconName;
    std::optional<QString> systemIdentifier;

    bool operator==(const QuickEntryBoard&) const = default;

    static QuickEntryBoard of(const Board& board);
    // The visible, unarchived boards of the list, in display order.
    static std::vector<QuickEntryBoard> activeBoards(const std::vector<Board*>& boards);
};

} // namespace varnik
