/*
 * Converts text blocks to and from the semicolon-separated definitions that the RTF writer and
 * reader exchange. blockDefinition() writes the kind word, the keys of that kind and then the
 * geometry; parseBlockDefinition() creates the object from the kind word and applies the remaining
 * keys one by one. Both directions use the same key tables, so a change to a key changes what
 * already written text means. Geometry keys are left out when they hold the default, and the
 * parser relies on a new block having those defaults.
 */
#include "RichText/RtfDialect.h"

#include "RichText/RichTextTable.h"

#include <QStringList>

#include <array>
#include <charconv>
#include <cmath>
#include <system_error>

namespace varnik::RtfDialect {

namespace {

// The position of a key is the dimension's index in BlockGeometry::dimensions, so the order must
// match that array.
constexpr std::array<const char*, blockDimensionCount> dimensionKeys{"w", "minW", "maxW",
                                                                     "h", "minH", "maxH"};
// One letter per layer, in the order of the second index of edgeWidths. The edge number follows
// it, as in "p0".
constexpr std::array<char, blockLayerCount> layerKeys{'p', 'b', 'm'};
// Indexed by the value of BlockVerticalAlignment in both directions, so the names must stay in the
// enum's order.
constexpr std::array<const char*, 4> alignmentNames{"top", "middle", "bottom", "baseline"};

// to_chars gives the shortest text that reads back as the same double, with a point in every
// locale: 0.5 becomes "0.5" and 8 becomes "8". Such a text has at most 24 characters, so the
// buffer is large enough.
QString numberText(double value) {
    std::array<char, 64> buffer{};
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
    return QString::fromLatin1(buffer.data(), result.ptr - buffer.data());
}

QString valueText(const BlockValue& value) {
    return numberText(value.value) +
           (value.type == BlockValueType::percentage ? QStringLiteral("%") : QString());
}

// The numbers the writer emits are short ASCII: read them without the locale-aware conversions, which a
// table's hundreds of cell definitions would otherwise spend most of their reading time in.
template <typename Number> std::optional<Number> parseNumber(QStringView text) {
    // Longer text is refused, not cut, since a cut number would read as a different one.
    std::array<char, 32> ascii{};
    if (text.isEmpty() || text.size() > qsizetype(ascii.size()))
        return std::nullopt;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t unit = text[i].unicode();
        // Must come before the narrowing to char: U+0131 would otherwise lose its high byte and
        // pass as the digit 1.
        if (unit > 0x7f)
            return std::nullopt;
        ascii[std::size_t(i)] = char(unit);
    }
    const char* first = ascii.data();
    const char* last = first + text.size();
    // from_chars takes no plus sign; the older reading took one, before the digits only.
    if (*first == '+' && last - first > 1 && first[1] != '-')
        ++first;
    Number value{};
    const auto [end, error] = std::from_chars(first, last, value);
    // The number must use up the whole text, so "12pt" gives none, as does "1.5" read as an int or
    // a value out of the type's range.
    if (error != std::errc() || end != last)
        return std::nullopt;
    return value;
}

// "50%" gives the value 50 as a percentage; without the sign the value keeps the default type. The
// trim after the chop also lets "50 %" through.
std::optional<BlockValue> parseValue(QStringView text) {
    BlockValue value;
    if (text.endsWith(u'%')) {
        value.type = BlockValueType::percentage;
        text.chop(1);
    }
    const auto number = parseNumber<double>(text.trimmed());
    if (!number)
        return std::nullopt;
    value.value = *number;
    return value;
}

std::optional<int> parseInt(QStringView text) {
    return parseNumber<int>(text.trimmed());
}

void appendGeometry(QStringList& parts, const BlockGeometry& geometry) {
    const BlockValue none;
    for (int d = 0; d < blockDimensionCount; ++d) {
        if (!(geometry.dimensions[d] == none))
            parts << QLatin1String(dimensionKeys[d]) + u'=' + valueText(geometry.dimensions[d]);
    }
    for (int e = 0; e < blockEdgeCount; ++e) {
        for (int l = 0; l < blockLayerCount; ++l) {
            // Edge 0 of the first layer with a width of 8 is written as "p0=8".
            if (!(geometry.edgeWidths[e][l] == none))
                parts << QChar::fromLatin1(layerKeys[l]) + QString::number(e) + u'=' +
                             valueText(geometry.edgeWidths[e][l]);
        }
        if (geometry.borderColors[e])
            parts << QStringLiteral("bc") + QString::number(e) + u'=' + geometry.borderColors[e]->name();
    }
    if (geometry.backgroundColor)
        parts << QStringLiteral("bg=") + geometry.backgroundColor->name();
    if (geometry.verticalAlignment != BlockVerticalAlignment::top)
        parts << QStringLiteral("va=") + QLatin1String(alignmentNames[size_t(geometry.verticalAlignment)]);
}

// Applies one key of the geometry; false when the key is not a geometry key.
bool applyGeometryKey(BlockGeometry& geometry, QStringView key, QStringView value) {
    // A known key whose value cannot be read still returns true: the old value stays and the
    // caller does not try the key as one of a table or cell.
    for (int d = 0; d < blockDimensionCount; ++d) {
        if (key == QLatin1String(dimensionKeys[d])) {
            if (auto parsed = parseValue(value))
                geometry.dimensions[d] = *parsed;
            return true;
        }
    }
    if (key.startsWith(u"bc") && key.size() == 3) {
        // Any other character than a digit gives a number outside the edges, so the key is claimed
        // but changes nothing.
        const int edge = key[2].unicode() - '0';
        if (edge >= 0 && edge < blockEdgeCount)
            geometry.borderColors[edge] = TextColor::fromName(value.toString());
        return true;
    }
    // "bg" also has two characters and starts with a layer letter. Its 'g' gives 103 - 48 = 55,
    // which is no edge, so it falls through to the test below. "va" matches no layer letter.
    if (key.size() == 2) {
        const int edge = key[1].unicode() - '0';
        for (int l = 0; l < blockLayerCount; ++l) {
            if (key[0] == QLatin1Char(layerKeys[l]) && edge >= 0 && edge < blockEdgeCount) {
                if (auto parsed = parseValue(value))
                    geometry.edgeWidths[edge][l] = *parsed;
                return true;
            }
        }
    }
    if (key == u"bg") {
        geometry.backgroundColor = TextColor::fromName(value.toString());
        return true;
    }
    if (key == u"va") {
        // An unknown name matches nothing and leaves the alignment as it was.
        for (size_t a = 0; a < alignmentNames.size(); ++a) {
            if (value == QLatin1String(alignmentNames[a]))
                geometry.verticalAlignment = BlockVerticalAlignment(a);
        }
        return true;
    }
    return false;
}

} // namespace

// A table's own index is not written: it follows from the order of the definitions. `tableIndex`
// is used for cells alone. The casts depend on kind() naming the object's real class.
QString blockDefinition(const TextBlock& block, int tableIndex) {
    QStringList parts;
    switch (block.kind()) {
    case TextBlock::Kind::table: {
        const auto& table = static_cast<const TextTable&>(block);
        parts << QStringLiteral("table") << QStringLiteral("cols=%1").arg(table.numberOfColumns)
              << QStringLiteral("layout=%1")
                     .arg(table.layout == TableLayout::fixed ? QStringLiteral("fixed")
                                                             : QStringLiteral("auto"))
              << QStringLiteral("collapse=%1").arg(int(table.collapsesBorders))
              << QStringLiteral("hideEmpty=%1").arg(int(table.hidesEmptyCells));
        break;
    }
    case TextBlock::Kind::tableCell: {
        const auto& cell = static_cast<const TableCellBlock&>(block);
        parts << QStringLiteral("cell") << QStringLiteral("table=%1").arg(tableIndex)
              << QStringLiteral("row=%1").arg(cell.startingRow)
              << QStringLiteral("rowSpan=%1").arg(cell.rowSpan)
              << QStringLiteral("col=%1").arg(cell.startingColumn)
              << QStringLiteral("colSpan=%1").arg(cell.columnSpan);
        break;
    }
    case TextBlock::Kind::block:
        parts << QStringLiteral("block");
        break;
    }
    appendGeometry(parts, block.geometry);
    return parts.join(u';');
}

// Unknown keys and unreadable values are passed over, so a definition with extra keys still gives
// a block. Null comes only from an unknown kind word or a cell without a usable table.
std::shared_ptr<TextBlock> parseBlockDefinition(const QString& definition,
                                                const QList<std::shared_ptr<TextBlock>>& blocks) {
    const QList<QStringView> parts = QStringView(definition).trimmed().split(u';');
    if (parts.isEmpty())
        return nullptr;
    const QStringView kind = parts.front();

    std::shared_ptr<TextBlock> block;
    std::shared_ptr<TextTable> table;
    std::shared_ptr<TableCellBlock> cell;
    if (kind == u"table") {
        table = std::make_shared<TextTable>();
        block = table;
    } else if (kind == u"cell") {
        // The owning table comes first among the keys the writer emits; find it before the rest.
        for (const QStringView part : parts) {
            // The index must name a block that is already defined and is a table; the kind test is
            // what makes the static cast valid. When several such keys are usable, the last one
            // wins.
            if (part.startsWith(u"table=")) {
                const auto index = parseInt(part.mid(6));
                if (index && *index >= 0 && *index < blocks.size() &&
                    blocks[*index]->kind() == TextBlock::Kind::table)
                    cell =
                        std::make_shared<TableCellBlock>(std::static_pointer_cast<TextTable>(blocks[*index]));
            }
        }
        if (!cell)
            return nullptr;
        block = cell;
    } else if (kind == u"block") {
        block = std::make_shared<TextBlock>();
    } else {
        return nullptr;
    }

    // Part 0 is the kind word. Parts without an equals sign are skipped.
    for (qsizetype i = 1; i < parts.size(); ++i) {
        const qsizetype equals = parts[i].indexOf(u'=');
        if (equals < 0)
            continue;
        const QStringView key = parts[i].left(equals);
        const QStringView value = parts[i].mid(equals + 1);
        if (applyGeometryKey(block->geometry, key, value))
            continue;
        // Read once for the keys below. "layout" is the one key with a word as its value, so it
        // alone is tested without a number.
        const auto number = parseInt(value);
        if (table) {
            if (key == u"cols" && number)
                table->numberOfColumns = RichTextTable::boundedColumnCount(*number);
            else if (key == u"layout")
                table->layout = value == u"fixed" ? TableLayout::fixed : TableLayout::automatic;
            else if (key == u"collapse" && number)
                table->collapsesBorders = *number != 0;
            else if (key == u"hideEmpty" && number)
                table->hidesEmptyCells = *number != 0;
        } else if (cell && number) {
            if (key == u"row")
                cell->startingRow = *number;
            else if (key == u"rowSpan")
                cell->rowSpan = *number;
            else if (key == u"col")
                cell->startingColumn = *number;
            else if (key == u"colSpan")
                cell->columnSpan = *number;
        }
    }
    // Whatever the bytes say, no cell reaches past the rows and columns a table has.
    if (cell)
        RichTextTable::keepSpansWithinBounds(*cell);
    return block;
}

} // namespace varnik::RtfDialect
