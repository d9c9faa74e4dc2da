#pragma once

#include <QString>
#include <QUuid>

#include <optional>
#include <span>
#include <vector>

namespace varnik {

class Board;

// The rules shared by the board-valued preferences (see AppPreferences): which boards can be chosen at
// all, and the board a preference falls back to. Pure functions over the caller's list; the list's order
// is kept, never changed.
struct BoardPreferences {
    // The three fields of a board these rules read, as a value: views hold snapshots, not records.
    struct Candidate {
        QUuid id;
        bool isArchived = false;
        std::optional<QString> systemIdentifier;

        bool operator==(const Candidate&) const = default;
        static Candidate of(const Board& board);
    };

    // What the main window selects at launch.
    struct LaunchSelection {
        enum class Kind { board, upcoming };
        Kind kind = Kind::board;
        QUuid boardID; // for `board` only

        bool operator==(const LaunchSelection&) const = default;
        static LaunchSelection board(const QUuid& id) { return {Kind::board, id}; }
        static LaunchSelection upcoming() { return {Kind::upcoming, {}}; }
    };

    using Boards = std::span<const Candidate>;

    static constexpr QLatin1StringView inboxIdentifier{"inbox"};

    // Snapshots of a context's boards, in their order, for the operations below.
    static std::vector<Candidate> snapshot(std::span<Board* const> boards);
    // The boards of the list that are not archived, in list order.
    static std::vector<Candidate> candidates(Boards boards);
    // Among the candidates: the first Inbox (system identifier exactly "inbox"), else the first candidate.
    static std::optional<Candidate> fallbackBoard(Boards boards);
    // The first candidate with this identifier.
    static std::optional<Candidate> candidate(Boards boards, const std::optional<QUuid>& id);
    // The candidate named by `stored`, else the fallback board.
    static std::optional<Candidate> storedOrFallback(Boards boards, const std::optional<QUuid>& stored);
    static std::optional<QUuid> idOf(const std::optional<Candidate>& board);
};

} // namespace varnik
