#pragma once

#include <QHash>
#include <QList>
#include <QUuid>

#include <cstddef>
#include <optional>

namespace varnik {

// The place one step from `place` in a list of `count` rows, clamped at both ends (no wrap-around). With no
// place, a step forwards gives the first row and any other step the last; an empty list gives none.
std::optional<std::size_t> movedPlace(std::optional<std::size_t> place, std::size_t count, int step);

// The identifiers a list's arrow keys walk, in list order, with the place of each (its first, when one is
// listed twice). Made once per change of the list, so that a key moving the selection through it costs the
// same however long the list is.
class KeyboardOrder {
public:
    KeyboardOrder() = default;
    explicit KeyboardOrder(QList<QUuid> ids);

    const QList<QUuid>& ids() const { return m_ids; }
    bool contains(const QUuid& id) const { return m_places.contains(id); }
    // The identifier one step from `current` (see movedPlace; one not listed counts as none).
    std::optional<QUuid> moved(const std::optional<QUuid>& current, int step) const;

private:
    QList<QUuid> m_ids;
    QHash<QUuid, qsizetype> m_places;
};

} // namespace varnik
