#pragma once

#include <QHash>
#include <QUuid>

#include <compare>

namespace varnik {

// What the main window shows: one board, or one of the fixed panes. Two values are equal when their kinds
// are, and for a board when their board identifiers are.
struct SidebarSelection {
    enum class Kind { board, upcoming, completed, archived, search };

    Kind kind = Kind::upcoming;
    QUuid boardID; // only for Kind::board

    static SidebarSelection board(const QUuid& id) { return {Kind::board, id}; }
    static SidebarSelection upcoming() { return {Kind::upcoming, {}}; }
    static SidebarSelection completed() { return {Kind::completed, {}}; }
    static SidebarSelection archived() { return {Kind::archived, {}}; }
    static SidebarSelection search() { return {Kind::search, {}}; }

    bool isBoard() const { return kind == Kind::board; }

    friend bool operator==(const SidebarSelection& a, const SidebarSelection& b) {
        return a.kind == b.kind && (a.kind != Kind::board || a.boardID == b.boardID);
    }
};

// The kind's position, then the board identifier for a board only, so equal values hash equally.
inline size_t qHash(const SidebarSelection& selection, size_t seed = 0) noexcept {
    seed = qHashMulti(seed, int(selection.kind));
    return selection.isBoard() ? qHashMulti(seed, selection.boardID) : seed;
}

} // namespace varnik
