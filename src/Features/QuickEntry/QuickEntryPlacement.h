#pragma once

#include <QList>
#include <QPoint>
#include <QRect>
#include <QSize>

#include <optional>

namespace varnik {

// Where the Quick Entry panel goes: on the screen under the pointer, centred in its available area, at its
// design size or smaller. The size comes from the design size every time, so a showing on a small screen
// never keeps the panel small on a larger one later.
namespace QuickEntryPlacement {

inline constexpr QSize designSize{960, 634};

// The index of the first screen whose geometry holds the pointer, else `primary`, else the first; none
// without screens.
std::optional<qsizetype> screenIndex(const QList<QRect>& screens, QPoint pointer,
                                     std::optional<qsizetype> primary);

// The panel's frame centred in `available`, no larger than it.
QRect frame(const QRect& available, QSize size = designSize);

} // namespace QuickEntryPlacement

} // namespace varnik
