/*
 * Keeps the stored name and title of each icon colour in one constant table, indexed by enumerator
 * for output and searched by name for input. Rows must therefore stand in the order of the
 * BoardIconColor enumerators. The list of colours given to callers is built from the table at
 * compile time.
 */
#include "Models/BoardIconColor.h"

#include "Shared/Translate.h"

#include <array>

namespace varnik {

namespace {
// `raw` is what boards store and stays the same in every language; `title` is the source text for
// translation.
struct ColorRow {
    BoardIconColor color;
    const char* raw;
    const char* title;
};

// Adding a colour means an enumerator and a row at the same position, plus a larger size here and
// in colorOrder.
constexpr std::array<ColorRow, 19> colorTable{{
    {BoardIconColor::blue, "blue", QT_TRANSLATE_NOOP("Varnik", "Blue")},
    {BoardIconColor::green, "green", QT_TRANSLATE_NOOP("Varnik", "Green")},
    {BoardIconColor::orange, "orange", QT_TRANSLATE_NOOP("Varnik", "Orange")},
    {BoardIconColor::red, "red", QT_TRANSLATE_NOOP("Varnik", "Red")},
    {BoardIconColor::purple, "purple", QT_TRANSLATE_NOOP("Varnik", "Purple")},
    {BoardIconColor::pink, "pink", QT_TRANSLATE_NOOP("Varnik", "Pink")},
    {BoardIconColor::yellow, "yellow", QT_TRANSLATE_NOOP("Varnik", "Yellow")},
    {BoardIconColor::teal, "teal", QT_TRANSLATE_NOOP("Varnik", "Teal")},
    {BoardIconColor::gray, "gray", QT_TRANSLATE_NOOP("Varnik", "Gray")},
    {BoardIconColor::brown, "brown", QT_TRANSLATE_NOOP("Varnik", "Brown")},
    {BoardIconColor::mint, "mint", QT_TRANSLATE_NOOP("Varnik", "Mint")},
    {BoardIconColor::cyan, "cyan", QT_TRANSLATE_NOOP("Varnik", "Cyan")},
    {BoardIconColor::indigo, "indigo", QT_TRANSLATE_NOOP("Varnik", "Indigo")},
    {BoardIconColor::coral, "coral", QT_TRANSLATE_NOOP("Varnik", "Coral")},
    {BoardIconColor::lavender, "lavender", QT_TRANSLATE_NOOP("Varnik", "Lavender")},
    {BoardIconColor::rose, "rose", QT_TRANSLATE_NOOP("Varnik", "Rose")},
    {BoardIconColor::olive, "olive", QT_TRANSLATE_NOOP("Varnik", "Olive")},
    {BoardIconColor::navy, "navy", QT_TRANSLATE_NOOP("Varnik", "Navy")},
    {BoardIconColor::sand, "sand", QT_TRANSLATE_NOOP("Varnik", "Sand")},
}};

constexpr std::array<BoardIconColor, 19> colorOrder = [] {
    std::array<BoardIconColor, 19> order{};
    for (std::size_t i = 0; i < colorTable.size(); ++i)
        order[i] = colorTable[i].color;
    return order;
}();
} // namespace

std::span<const BoardIconColor> allBoardIconColors() {
    return colorOrder;
}

QString rawValue(BoardIconColor color) {
    // No bounds check: only declared enumerators are valid. teal is number 7, so it reads row 7
    // and gives "teal".
    return QString::fromLatin1(colorTable[static_cast<std::size_t>(color)].raw);
}

QString title(BoardIconColor color) {
    return tr(colorTable[static_cast<std::size_t>(color)].title);
}

// Compares stored names, not titles, and case counts: "navy" gives a colour, "Navy" gives nothing.
std::optional<BoardIconColor> boardIconColorFromRawValue(const QString& raw) {
    for (const auto& row : colorTable) {
        if (raw == QLatin1String(row.raw))
            return row.color;
    }
    return std::nullopt;
}

} // namespace varnik
