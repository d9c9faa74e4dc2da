/*
 * Keeps the symbol name and title of each board icon in one constant table and answers lookups in
 * both directions. Going from icon to text uses the enumerator's number as the row index, so rows
 * must stand in the order of the BoardIcon enumerators. Going from a stored symbol name to an icon
 * searches the rows. The list of icons offered to callers is derived from the same table at
 * compile time.
 */
#include "Models/BoardIcon.h"

#include "Shared/Translate.h"

#include <array>

namespace varnik {

namespace {
// One row of the table; `raw` is the text a board stores, so changing it leaves boards saved with
// the old text without a match.
struct IconRow {
    BoardIcon icon;
    const char* raw;
    const char* title;
};

// A new icon needs an enumerator and a row at the same position, and both array sizes raised.
// QT_TRANSLATE_NOOP only marks a title for extraction; the text stays untranslated here.
constexpr std::array<IconRow, 32> iconTable{{
    {BoardIcon::board, "square.grid.2x2.fill", QT_TRANSLATE_NOOP("Varnik", "Board")},
    {BoardIcon::folder, "folder.fill", QT_TRANSLATE_NOOP("Varnik", "Folder")},
    {BoardIcon::work, "briefcase.fill", QT_TRANSLATE_NOOP("Varnik", "Work")},
    {BoardIcon::home, "house.fill", QT_TRANSLATE_NOOP("Varnik", "Home")},
    {BoardIcon::star, "star.fill", QT_TRANSLATE_NOOP("Varnik", "Star")},
    {BoardIcon::heart, "heart.fill", QT_TRANSLATE_NOOP("Varnik", "Heart")},
    {BoardIcon::idea, "lightbulb.fill", QT_TRANSLATE_NOOP("Varnik", "Idea")},
    {BoardIcon::book, "book.fill", QT_TRANSLATE_NOOP("Varnik", "Book")},
    {BoardIcon::code, "chevron.left.forwardslash.chevron.right", QT_TRANSLATE_NOOP("Varnik", "Code")},
    {BoardIcon::travel, "airplane", QT_TRANSLATE_NOOP("Varnik", "Travel")},
    {BoardIcon::goal, "flag.fill", QT_TRANSLATE_NOOP("Varnik", "Goal")},
    {BoardIcon::music, "music.note", QT_TRANSLATE_NOOP("Varnik", "Music")},
    {BoardIcon::tasks, "checkmark.circle.fill", QT_TRANSLATE_NOOP("Varnik", "Tasks")},
    {BoardIcon::notes, "note.text", QT_TRANSLATE_NOOP("Varnik", "Notes")},
    {BoardIcon::calendar, "calendar", QT_TRANSLATE_NOOP("Varnik", "Calendar")},
    {BoardIcon::document, "doc.text.fill", QT_TRANSLATE_NOOP("Varnik", "Document")},
    {BoardIcon::person, "person.fill", QT_TRANSLATE_NOOP("Varnik", "Person")},
    {BoardIcon::team, "person.2.fill", QT_TRANSLATE_NOOP("Varnik", "Team")},
    {BoardIcon::chat, "bubble.left.and.bubble.right.fill", QT_TRANSLATE_NOOP("Varnik", "Chat")},
    {BoardIcon::mail, "envelope.fill", QT_TRANSLATE_NOOP("Varnik", "Mail")},
    {BoardIcon::shopping, "cart.fill", QT_TRANSLATE_NOOP("Varnik", "Shopping")},
    {BoardIcon::money, "banknote.fill", QT_TRANSLATE_NOOP("Varnik", "Money")},
    {BoardIcon::gift, "gift.fill", QT_TRANSLATE_NOOP("Varnik", "Gift")},
    {BoardIcon::coffee, "cup.and.saucer.fill", QT_TRANSLATE_NOOP("Varnik", "Coffee")},
    {BoardIcon::food, "fork.knife", QT_TRANSLATE_NOOP("Varnik", "Food")},
    {BoardIcon::fitness, "figure.run", QT_TRANSLATE_NOOP("Varnik", "Fitness")},
    {BoardIcon::nature, "leaf.fill", QT_TRANSLATE_NOOP("Varnik", "Nature")},
    {BoardIcon::globe, "globe", QT_TRANSLATE_NOOP("Varnik", "Globe")},
    {BoardIcon::photo, "photo.fill", QT_TRANSLATE_NOOP("Varnik", "Photo")},
    {BoardIcon::camera, "camera.fill", QT_TRANSLATE_NOOP("Varnik", "Camera")},
    {BoardIcon::tools, "wrench.and.screwdriver.fill", QT_TRANSLATE_NOOP("Varnik", "Tools")},
    {BoardIcon::chart, "chart.bar.fill", QT_TRANSLATE_NOOP("Varnik", "Chart")},
}};

// Computed by the compiler from the table, so the order cannot drift from the rows. A table longer
// than this array would fail to compile, because a constant expression may not write past the end.
constexpr std::array<BoardIcon, 32> iconOrder = [] {
    std::array<BoardIcon, 32> order{};
    for (std::size_t i = 0; i < iconTable.size(); ++i)
        order[i] = iconTable[i].icon;
    return order;
}();
} // namespace

std::span<const BoardIcon> allBoardIcons() {
    // The span points at static storage, so callers may keep it.
    return iconOrder;
}

QString rawValue(BoardIcon icon) {
    // The index is not checked, so `icon` must be a declared enumerator. For example, goal is
    // number 10 and row 10 holds "flag.fill".
    return QString::fromLatin1(iconTable[static_cast<std::size_t>(icon)].raw);
}

QString title(BoardIcon icon) {
    // Translated on each call, so the result follows the translators installed at that moment.
    return tr(iconTable[static_cast<std::size_t>(icon)].title);
}

std::optional<BoardIcon> boardIconFromRawValue(const QString& raw) {
    // The match is exact and case-sensitive: "globe" is found, "Globe" is not.
    // Board::iconSystemName relies on the empty result to choose its default symbol.
    for (const auto& row : iconTable) {
        if (raw == QLatin1String(row.raw))
            return row.icon;
    }
    return std::nullopt;
}

} // namespace varnik
