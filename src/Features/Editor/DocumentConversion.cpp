#include "Features/Editor/DocumentConversion.h"

#include "RichText/RichTextTable.h"

#include <QHash>
#include <QScopeGuard>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>

#include <algorithm>
#include <map>

Q_DECLARE_METATYPE(varnik::TextBlockRef)

namespace varnik::DocumentConversion {

namespace {

QColor fromRgba(Rgba value) {
    return QColor(value.red, value.green, value.blue, value.alpha);
}

} // namespace

QColor resolvedColor(const TextColor& color, bool dark) {
    if (!color.isSemantic() || !dark)
        return fromRgba(color.approximateRgba());
    switch (color.semanticColor()) {
    case SemanticColor::label:
        return QColor(255, 255, 255, 217);
    case SemanticColor::secondaryLabel:
        return QColor(235, 235, 245, 153);
    case SemanticColor::quaternaryLabel:
        return QColor(255, 255, 255, 26);
    case SemanticColor::separator:
        return QColor(255, 255, 255, 41);
    case SemanticColor::systemPurple:
        return QColor(191, 90, 242);
    case SemanticColor::systemGreen:
        return QColor(48, 209, 88);
    case SemanticColor::systemOrange:
        return QColor(255, 159, 10);
    case SemanticColor::systemBlue:
        return QColor(10, 132, 255);
    case SemanticColor::systemPink:
        return QColor(255, 55, 95);
    case SemanticColor::systemRed:
        return QColor(255, 69, 58);
    }
    return fromRgba(color.approximateRgba());
}

QColor linkColor(bool dark) {
    return resolvedColor(TextColor::semantic(SemanticColor::systemBlue), dark);
}

QColor tableGridColor(bool dark) {
    const QColor separator = resolvedColor(TextColor::semantic(SemanticColor::separator), dark);
    return separator.alpha() < 80 ? QColor(128, 128, 128, 140) : separator;
}

namespace {

void addBorders(QTextTable& table, const QBrush& border) {
    QTextTableFormat format = table.format();
    format.setBorderCollapse(true);
    format.setBorder(RichTextTable::cellBorder);
    format.setBorderStyle(QTextFrameFormat::BorderStyle_Solid);
    format.setCellPadding(RichTextTable::cellPadding);
    // The room for the grid goes: the sides take the table's margin again.
    format.clearProperty(QTextFormat::FrameLeftMargin);
    format.clearProperty(QTextFormat::FrameRightMargin);
    format.setTopMargin(format.topMargin() - gridLineRoom);
    format.setBottomMargin(format.bottomMargin() - gridLineRoom);
    table.setFormat(format);
    // With collapsed borders Qt draws the wider of two touching edges, and of two equal ones the right and
    // the bottom edge: each cell sets those two, and the first row and column add the table's top and left.
    constexpr auto solid = QTextFrameFormat::BorderStyle_Solid;
    for (int row = 0; row < table.rows(); ++row) {
        for (int column = 0; column < table.columns(); ++column) {
            QTextTableCell cell = table.cellAt(row, column);
            if (cell.row() != row || cell.column() != column)
                continue;
            QTextTableCellFormat cellFormat = cell.format().toTableCellFormat();
            cellFormat.setRightBorder(RichTextTable::cellBorder);
            cellFormat.setRightBorderBrush(border);
            cellFormat.setRightBorderStyle(solid);
            cellFormat.setBottomBorder(RichTextTable::cellBorder);
            cellFormat.setBottomBorderBrush(border);
            cellFormat.setBottomBorderStyle(solid);
            if (row == 0) {
                cellFormat.setTopBorder(RichTextTable::cellBorder);
                cellFormat.setTopBorderBrush(border);
                cellFormat.setTopBorderStyle(solid);
            }
            if (column == 0) {
                cellFormat.setLeftBorder(RichTextTable::cellBorder);
                cellFormat.setLeftBorderBrush(border);
                cellFormat.setLeftBorderStyle(solid);
            }
            cell.setFormat(cellFormat);
        }
    }
}

void addBorders(const QTextFrame& frame, const QBrush& border) {
    for (QTextFrame* child : frame.childFrames()) {
        if (auto* table = qobject_cast<QTextTable*>(child))
            addBorders(*table, border);
        addBorders(*child, border);
    }
}

} // namespace

void addTableBorders(QTextDocument& document, bool dark) {
    addBorders(*document.rootFrame(), QBrush(tableGridColor(dark)));
}

QTextCharFormat charFormat(const TextAttributes& attributes, const Appearance& appearance) {
    QTextCharFormat format;
    if (attributes.font) {
        const TextFont& font = *attributes.font;
        format.setProperty(fontRoleProperty, int(font.role));
        const QString& family =
            font.role == FontRole::monospaced ? appearance.monospacedFamily : appearance.systemFamily;
        if (!family.isEmpty())
            format.setFontFamilies(QStringList{family});
        format.setFontFixedPitch(font.role == FontRole::monospaced);
        setPointSize(format, font.pointSize > 0 ? font.pointSize : systemFontSize, appearance);
        format.setFontWeight(font.bold ? QFont::Bold : QFont::Normal);
        format.setFontItalic(font.italic);
    }
    if (attributes.underline)
        format.setFontUnderline(true);
    if (attributes.strikethrough)
        format.setFontStrikeOut(true);
    if (attributes.foregroundColor) {
        format.setProperty(foregroundNameProperty, attributes.foregroundColor->name());
        format.setForeground(resolvedColor(*attributes.foregroundColor, appearance.dark));
    }
    if (attributes.backgroundColor) {
        format.setProperty(backgroundNameProperty, attributes.backgroundColor->name());
        format.setBackground(resolvedColor(*attributes.backgroundColor, appearance.dark));
    }
    if (attributes.link) {
        format.setAnchor(true);
        format.setAnchorHref(*attributes.link);
        if (!attributes.foregroundColor)
            format.setForeground(linkColor(appearance.dark));
    }
    if (attributes.codeLanguage)
        format.setProperty(codeLanguageProperty, *attributes.codeLanguage);
    if (attributes.codeBlock)
        format.setProperty(codeBlockProperty, true);
    return format;
}

void setPointSize(QTextCharFormat& format, double points, const Appearance& appearance) {
    format.setFontPointSize(points * appearance.scale);
    // Dividing the shown size by the scale need not give the text's size back exactly (a heading is known
    // by its exact size), so a magnified size carries the text's own.
    if (appearance.scale != 1)
        format.setProperty(pointSizeProperty, points);
    else
        format.clearProperty(pointSizeProperty);
}

TextAttributes characterAttributes(const QTextCharFormat& format) {
    TextAttributes attributes;
    const bool hasFont =
        format.hasProperty(fontRoleProperty) || format.hasProperty(QTextFormat::FontWeight) ||
        format.hasProperty(QTextFormat::FontItalic) || format.hasProperty(QTextFormat::FontPointSize);
    if (hasFont) {
        TextFont font;
        if (format.hasProperty(fontRoleProperty))
            font.role = format.intProperty(fontRoleProperty) == int(FontRole::monospaced)
                            ? FontRole::monospaced
                            : FontRole::system;
        else
            font.role = format.fontFixedPitch() ? FontRole::monospaced : FontRole::system;
        if (format.hasProperty(pointSizeProperty))
            font.pointSize = format.doubleProperty(pointSizeProperty);
        else if (format.hasProperty(QTextFormat::FontPointSize) && format.fontPointSize() > 0)
            font.pointSize = format.fontPointSize();
        else
            font.pointSize = systemFontSize;
        font.bold = format.fontWeight() >= QFont::DemiBold;
        font.italic = format.fontItalic();
        attributes.font = font;
    }
    attributes.underline = format.fontUnderline();
    attributes.strikethrough = format.fontStrikeOut();
    if (format.hasProperty(foregroundNameProperty))
        attributes.foregroundColor = TextColor::fromName(format.stringProperty(foregroundNameProperty));
    if (format.hasProperty(backgroundNameProperty))
        attributes.backgroundColor = TextColor::fromName(format.stringProperty(backgroundNameProperty));
    if (format.isAnchor() && !format.anchorHref().isEmpty())
        attributes.link = format.anchorHref();
    if (format.hasProperty(codeLanguageProperty))
        attributes.codeLanguage = format.stringProperty(codeLanguageProperty);
    attributes.codeBlock = format.boolProperty(codeBlockProperty);
    return attributes;
}

qsizetype PositionMap::offset(int position) const {
    const auto found = std::upper_bound(m_segments.cbegin(), m_segments.cend(), position,
                                        [](int p, const Segment& s) { return p < s.position; });
    if (found == m_segments.cbegin())
        return 0;
    const Segment& segment = *(found - 1);
    const qsizetype inside = position - segment.position;
    if (inside < segment.length)
        return segment.offset + inside;
    // Past the segment: the start of the next one, or the end of the text.
    return found == m_segments.cend() ? m_length : found->offset;
}

void PositionMap::resizeSegment(qsizetype index, qsizetype length, int characterCount) {
    const qsizetype textChange = length - m_segments[index].length;
    const int documentChange = characterCount - m_characterCount;
    m_segments[index].length = length;
    for (qsizetype after = index + 1; after < m_segments.size(); ++after) {
        m_segments[after].position += documentChange;
        m_segments[after].offset += textChange;
    }
    m_length += textChange;
    m_characterCount = characterCount;
}

int PositionMap::position(qsizetype offset) const {
    const auto found = std::upper_bound(m_segments.cbegin(), m_segments.cend(), offset,
                                        [](qsizetype o, const Segment& s) { return o < s.offset; });
    if (found == m_segments.cbegin())
        return m_segments.isEmpty() ? 0 : m_segments.first().position;
    const Segment& segment = *(found - 1);
    // A paragraph's last place is before its line feed; the text's own end, after its last character.
    const qsizetype reach =
        segment.endsWithLineFeed ? std::max<qsizetype>(segment.length - 1, 0) : segment.length;
    const qsizetype inside = std::min(offset - segment.offset, reach);
    return segment.position + int(inside);
}

namespace {

QTextBlockFormat blockFormat(const ParagraphStyle& style, const AttributedString& text, qsizetype newlineAt,
                             const Appearance& appearance) {
    QTextBlockFormat format;
    format.setProperty(paragraphProperty, true);
    if (style.paragraphSpacingBefore != 0) {
        format.setProperty(spacingBeforeProperty, style.paragraphSpacingBefore);
        format.setTopMargin(style.paragraphSpacingBefore * appearance.scale);
    }
    if (style.lineSpacing != 0) {
        format.setProperty(lineSpacingProperty, style.lineSpacing);
        format.setLineHeight(style.lineSpacing * appearance.scale, QTextBlockFormat::LineDistanceHeight);
    }
    if (newlineAt >= 0 && newlineAt < text.length()) {
        TextAttributes newline = text.attributesAt(newlineAt);
        newline.paragraphStyle.reset();
        format.setProperty(newlineFormatProperty,
                           QVariant::fromValue<QTextFormat>(charFormat(newline, appearance)));
    }
    return format;
}

// Writes one paragraph's characters at the cursor, which stands at the start of an empty block.
TextAttributes paragraphStartAttributes(const AttributedString& text, qsizetype start) {
    TextAttributes first = text.attributesAt(std::min(start, text.length() - 1));
    first.paragraphStyle.reset();
    return first;
}

// The first block of a table cell keeps the cell's format as its block character format.
enum class BlockCharFormat { set, keepCellFormat };

void writeParagraph(QTextCursor& cursor, const AttributedString& text, qsizetype start, qsizetype end,
                    const Appearance& appearance, BlockCharFormat blockCharFormat = BlockCharFormat::set) {
    if (blockCharFormat == BlockCharFormat::set)
        cursor.setBlockCharFormat(charFormat(paragraphStartAttributes(text, start), appearance));
    if (end <= start)
        return;
    for (const AttributeRun& run : text.runs(TextRange{start, end - start})) {
        TextAttributes attributes = run.attributes;
        attributes.paragraphStyle.reset();
        cursor.insertText(text.string().mid(run.range.location, run.range.length),
                          charFormat(attributes, appearance));
    }
}

struct Paragraph {
    qsizetype start = 0;
    qsizetype end = 0; // the line feed, or the text's end
    std::shared_ptr<const TableCellBlock> cell;
};

QList<Paragraph> paragraphs(const AttributedString& text) {
    QList<Paragraph> result;
    const QString& string = text.string();
    qsizetype start = 0;
    while (true) {
        qsizetype end = string.indexOf(u'\n', start);
        if (end < 0)
            end = string.size();
        Paragraph paragraph{start, end, nullptr};
        if (!string.isEmpty()) {
            const TextAttributes& attributes = text.attributesAt(std::min(start, string.size() - 1));
            if (attributes.paragraphStyle)
                paragraph.cell = attributes.paragraphStyle->lastTableCell();
            if (paragraph.cell && !paragraph.cell->table)
                paragraph.cell.reset();
        }
        result.append(paragraph);
        if (end >= string.size())
            break;
        start = end + 1;
    }
    return result;
}

QTextTableFormat tableFormat(const std::shared_ptr<const TextTable>& table, int columns,
                             const Appearance& appearance) {
    QTextTableFormat format;
    format.setProperty(tableObjectProperty, QVariant::fromValue<TextBlockRef>(table));
    // Qt draws no borders: the editor draws the grid lines itself (TableGridLines). Qt's collapsed borders
    // make its layout and painting ask about every cell's neighbours many times per cell. The cells keep
    // the places they had with a half-pixel collapsed grid: half the line on each side of the padding,
    // and one pixel around the table for the outer lines.
    format.setBorder(0);
    format.setBorderStyle(QTextFrameFormat::BorderStyle_None);
    format.setCellSpacing(0);
    // Every cell has the same padding: the table's, so that cell formats stay small. Qt's table layout
    // copies a cell's format for each question it asks about the cell, many times per cell.
    format.setCellPadding((RichTextTable::cellPadding + RichTextTable::cellBorder / 2) * appearance.scale);
    format.setMargin(0);
    format.setLeftMargin(gridLineRoom);
    format.setRightMargin(gridLineRoom);
    // Room above for the column handles and below for the add-row button.
    const bool controls = appearance.roomForTableControls;
    format.setTopMargin((controls ? 24 : 0) + gridLineRoom);
    format.setBottomMargin((controls ? 22 : 0) + gridLineRoom);
    QList<QTextLength> widths;
    for (int column = 0; column < columns; ++column)
        widths.append(
            QTextLength(QTextLength::FixedLength, RichTextTable::defaultColumnWidth * appearance.scale));
    format.setColumnWidthConstraints(widths);
    return format;
}

QTextTableCellFormat cellFormat(const TableCellBlock& cell, const Appearance& appearance) {
    QTextTableCellFormat format;
    if (cell.geometry.backgroundColor)
        format.setBackground(resolvedColor(*cell.geometry.backgroundColor, appearance.dark));
    return format;
}

// Column widths of a table from its header cells: their content width plus padding and border, else the
// default.
QList<QTextLength> columnWidths(const QList<std::shared_ptr<const TableCellBlock>>& cells, int columns,
                                double scale) {
    QList<double> widths(columns, RichTextTable::defaultColumnWidth);
    for (const auto& cell : cells) {
        const BlockValue& content = cell->contentWidth();
        if (cell->startingRow == 0 && cell->columnSpan == 1 && cell->startingColumn >= 0 &&
            cell->startingColumn < columns && content.type == BlockValueType::absolute && content.value > 0 &&
            std::isfinite(content.value))
            widths[cell->startingColumn] =
                RichTextTable::clampedColumnWidth(content.value + RichTextTable::cellChrome);
    }
    QList<QTextLength> result;
    for (double width : widths)
        result.append(QTextLength(QTextLength::FixedLength, width * scale));
    return result;
}

// Writes the paragraphs [first, last) of one table. False when the table cannot be shown as one, so that
// its paragraphs are written as plain paragraphs instead.
bool writeTable(QTextCursor& cursor, const AttributedString& text, const QList<Paragraph>& all,
                qsizetype first, qsizetype last, const Appearance& appearance) {
    const auto table = all[first].cell->table;
    // Cells in text order; a cell of several paragraphs is one entry.
    QList<std::shared_ptr<const TableCellBlock>> cells;
    QList<QList<qsizetype>> cellParagraphs;
    int rows = 0;
    int columns = RichTextTable::boundedColumnCount(table->numberOfColumns);
    for (qsizetype index = first; index < last; ++index) {
        const auto& cell = all[index].cell;
        if (cells.isEmpty() || cells.last() != cell) {
            cells.append(cell);
            cellParagraphs.append(QList<qsizetype>());
        }
        cellParagraphs.last().append(index);
        // A table never has more rows and columns than an entry's table may, whatever its cells say: a cell
        // past them shows the table as plain paragraphs, and a span stops at them.
        if (cell->startingRow < 0 || cell->startingColumn < 0 || cell->rowSpan < 1 || cell->columnSpan < 1 ||
            cell->startingRow >= RichTextTable::maximumRows ||
            cell->startingColumn >= RichTextTable::maximumColumns)
            return false;
        rows = std::max(rows, cell->startingRow +
                                  std::min(cell->rowSpan, RichTextTable::maximumRows - cell->startingRow));
        columns = std::max(
            columns, cell->startingColumn +
                         std::min(cell->columnSpan, RichTextTable::maximumColumns - cell->startingColumn));
    }
    if (rows < 1)
        return false;

    QTextTableFormat format = tableFormat(table, columns, appearance);
    format.setColumnWidthConstraints(columnWidths(cells, columns, appearance.scale));
    // The cell objects, by row and column; the first cell written at a place is the one read back there.
    QList<TextBlockRef> objects(qsizetype(rows) * columns);
    for (const auto& cell : cells) {
        if (cell->startingRow >= rows || cell->startingColumn >= columns)
            continue;
        TextBlockRef& slot = objects[qsizetype(cell->startingRow) * columns + cell->startingColumn];
        if (!slot)
            slot = cell;
    }
    format.setProperty(cellObjectsProperty, QVariant::fromValue(objects));
    QTextTable* qtTable = cursor.insertTable(rows, columns, format);
    QHash<quint64, bool> filled;
    for (qsizetype index = 0; index < cells.size(); ++index) {
        const auto& cell = cells[index];
        QTextTableCell target = qtTable->cellAt(cell->startingRow, cell->startingColumn);
        if (!target.isValid())
            continue;
        if (cell->rowSpan > 1 || cell->columnSpan > 1) {
            qtTable->mergeCells(cell->startingRow, cell->startingColumn,
                                std::min(cell->rowSpan, rows - cell->startingRow),
                                std::min(cell->columnSpan, columns - cell->startingColumn));
            target = qtTable->cellAt(cell->startingRow, cell->startingColumn);
        }
        const quint64 key = (quint64(cell->startingRow) << 32) | quint32(cell->startingColumn);
        QTextCursor inCell = target.lastCursorPosition();
        bool firstParagraph = !filled.value(key);
        if (firstParagraph) {
            // The cell's format is also the character format of its first, empty paragraph.
            QTextCharFormat typing = charFormat(
                paragraphStartAttributes(text, all[cellParagraphs[index].first()].start), appearance);
            typing.clearBackground();
            // The body family is the document's default font: without it, the format Qt copies for every
            // question its table layout asks about a cell is smaller.
            if (typing.intProperty(fontRoleProperty) == int(FontRole::system))
                typing.clearProperty(QTextFormat::FontFamilies);
            QTextTableCellFormat format = cellFormat(*cell, appearance);
            format.merge(typing);
            target.setFormat(format);
        }
        const bool cellStart = firstParagraph;
        filled.insert(key, true);
        for (qsizetype paragraphIndex : cellParagraphs[index]) {
            const Paragraph& paragraph = all[paragraphIndex];
            const QTextBlockFormat block = blockFormat(
                text.attributesAt(std::min(paragraph.start, text.length() - 1)).paragraphStyleOrDefault(),
                text, paragraph.end, appearance);
            if (firstParagraph)
                inCell.setBlockFormat(block);
            else
                inCell.insertBlock(block);
            writeParagraph(inCell, text, paragraph.start, paragraph.end, appearance,
                           firstParagraph && cellStart ? BlockCharFormat::keepCellFormat
                                                       : BlockCharFormat::set);
            firstParagraph = false;
        }
    }
    cursor = qtTable->lastCursorPosition();
    cursor.movePosition(QTextCursor::NextBlock);
    return true;
}

} // namespace

void write(const AttributedString& text, QTextDocument& document, const Appearance& appearance) {
    // One edit: the document tells its layout and listeners about the new text once, not about each
    // paragraph and cell on the way.
    QTextCursor edit(&document);
    edit.beginEditBlock();
    const auto endEdit = qScopeGuard([&edit] { edit.endEditBlock(); });
    QTextCursor cursor(&document);
    cursor.select(QTextCursor::Document);
    cursor.removeSelectedText();
    // What is left is one empty block; frames that survived the removal are cleared with it.
    cursor.setBlockFormat(QTextBlockFormat());
    cursor.setBlockCharFormat(QTextCharFormat());
    if (text.isEmpty()) {
        QTextBlockFormat format;
        format.setProperty(paragraphProperty, true);
        cursor.setBlockFormat(format);
        return;
    }

    const QList<Paragraph> all = paragraphs(text);
    bool fresh = true; // the cursor's block holds nothing written yet
    qsizetype index = 0;
    while (index < all.size()) {
        const Paragraph& paragraph = all[index];
        if (paragraph.cell) {
            qsizetype last = index + 1;
            while (last < all.size() && all[last].cell && all[last].cell->table == paragraph.cell->table)
                ++last;
            if (writeTable(cursor, text, all, index, last, appearance)) {
                fresh = true;
                index = last;
                continue;
            }
        }
        const QTextBlockFormat block = blockFormat(
            text.attributesAt(std::min(paragraph.start, text.length() - 1)).paragraphStyleOrDefault(), text,
            paragraph.end, appearance);
        if (fresh)
            cursor.setBlockFormat(block);
        else
            cursor.insertBlock(block);
        fresh = false;
        writeParagraph(cursor, text, paragraph.start, paragraph.end, appearance);
        ++index;
    }
}

namespace {

struct TableReader {
    QHash<const QTextTable*, std::shared_ptr<const TextTable>> tables;
    QHash<QPair<const QTextTable*, quint64>, std::shared_ptr<const TableCellBlock>> cells;
    QHash<const QTextTable*, QList<TextBlockRef>> objects;

    std::shared_ptr<const TextTable> tableFor(const QTextTable* table) {
        auto found = tables.constFind(table);
        if (found != tables.cend())
            return *found;
        std::shared_ptr<const TextTable> result;
        const QVariant stored = table->format().property(tableObjectProperty);
        if (stored.canConvert<TextBlockRef>())
            result = asTable(stored.value<TextBlockRef>());
        if (!result || result->numberOfColumns != table->columns())
            result = RichTextTable::newTable(table->columns());
        tables.insert(table, result);
        return result;
    }

    std::shared_ptr<const TableCellBlock> cellFor(const QTextTable* table, const QTextTableCell& cell) {
        const quint64 key = (quint64(cell.row()) << 32) | quint32(cell.column());
        const auto mapKey = qMakePair(table, key);
        auto found = cells.constFind(mapKey);
        if (found != cells.cend())
            return *found;
        const auto owner = tableFor(table);
        std::shared_ptr<const TableCellBlock> result;
        const QList<TextBlockRef>& written = objectsFor(table);
        const qsizetype index = qsizetype(cell.row()) * table->columns() + cell.column();
        if (index >= 0 && index < written.size()) {
            const auto block = asTableCell(written[index]);
            if (block && block->table == owner && block->startingRow == cell.row() &&
                block->startingColumn == cell.column() && block->rowSpan == cell.rowSpan() &&
                block->columnSpan == cell.columnSpan())
                result = block;
        }
        if (!result) {
            auto made = RichTextTable::newCellBlock(owner, cell.row(), cell.column());
            made->rowSpan = cell.rowSpan();
            made->columnSpan = cell.columnSpan();
            result = made;
        }
        cells.insert(mapKey, result);
        return result;
    }

    // The cell objects written with the table, by row and column.
    const QList<TextBlockRef>& objectsFor(const QTextTable* table) {
        auto found = objects.constFind(table);
        if (found == objects.cend())
            found = objects.insert(
                table, table->format().property(cellObjectsProperty).value<QList<TextBlockRef>>());
        return *found;
    }
};

std::optional<ParagraphStyle> paragraphStyle(const QTextBlockFormat& format,
                                             std::shared_ptr<const TableCellBlock> cell) {
    ParagraphStyle style;
    if (format.hasProperty(spacingBeforeProperty))
        style.paragraphSpacingBefore = format.doubleProperty(spacingBeforeProperty);
    if (format.hasProperty(lineSpacingProperty))
        style.lineSpacing = format.doubleProperty(lineSpacingProperty);
    if (cell)
        style.textBlocks.append(cell);
    if (style == ParagraphStyle{})
        return std::nullopt;
    return style;
}

// Appends the characters of one block and, when it ends a paragraph, its line feed.
void appendBlock(AttributedString& text, const QTextBlock& block, const QTextBlockFormat& format,
                 const std::optional<ParagraphStyle>& style, bool newline) {
    TextAttributes lastAttributes;
    bool any = false;
    for (auto it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment fragment = it.fragment();
        if (!fragment.isValid())
            continue;
        const QTextCharFormat charFormat = fragment.charFormat();
        QString chunk = fragment.text();
        if (charFormat.isImageFormat())
            chunk.remove(QChar::ObjectReplacementCharacter);
        // Qt breaks a line inside a paragraph (Shift+Return, a pasted <br>, stored text that has one) with
        // its line separator; the text stores a plain line feed, which search, lists, copies and backups
        // read.
        chunk.replace(QChar::LineSeparator, QLatin1Char('\n'));
        TextAttributes attributes = characterAttributes(charFormat);
        attributes.paragraphStyle = style;
        lastAttributes = attributes;
        any = true;
        if (!chunk.isEmpty())
            text.append(chunk, attributes);
    }
    if (newline) {
        TextAttributes attributes;
        const QVariant stored = format.property(newlineFormatProperty);
        if (stored.isValid())
            attributes = characterAttributes(stored.value<QTextFormat>().toCharFormat());
        else if (any)
            attributes = lastAttributes;
        else
            attributes = characterAttributes(block.charFormat());
        attributes.paragraphStyle = style;
        text.append(QStringLiteral("\n"), attributes);
    }
}

} // namespace

Reading readWithPositions(const QTextDocument& document) {
    Reading reading;
    TableReader tables;
    AttributedString text;
    const QString& string = text.string();

    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        // The frame at a block's position, as a cursor there reports it, without making a cursor.
        const QTextTable* table = qobject_cast<const QTextTable*>(document.frameAt(block.position()));
        std::shared_ptr<const TableCellBlock> cell;
        if (table) {
            const QTextTableCell tableCell = table->cellAt(block.position());
            if (tableCell.isValid())
                cell = tables.cellFor(table, tableCell);
        }
        const QTextBlockFormat format = block.blockFormat();
        const std::optional<ParagraphStyle> style = paragraphStyle(format, cell);
        const QTextBlock next = block.next();
        const bool isLast = !next.isValid();
        const QTextTable* nextTable =
            isLast ? nullptr : qobject_cast<const QTextTable*>(document.frameAt(next.position()));
        const bool nextInTable = nextTable != nullptr && nextTable != table;
        const bool isEmpty = block.length() <= 1;
        bool newline = !isLast;
        if (cell) {
            newline = true;
        } else if (nextInTable && isEmpty && !format.boolProperty(paragraphProperty)) {
            // Qt keeps a block before every table; an empty one we did not write is no paragraph.
            continue;
        }
        if (isLast && !cell && isEmpty && string.isEmpty())
            break;

        const qsizetype segmentStart = string.size();
        appendBlock(text, block, format, style, newline);
        reading.map.add(PositionMap::Segment{block.position(), segmentStart,
                                             qsizetype(string.size() - segmentStart), newline});
    }

    reading.map.setTextLength(text.length());
    reading.map.setSource(document.characterCount(), document.blockCount());
    reading.text = std::move(text);
    return reading;
}

std::optional<ParagraphReading> readParagraph(const QTextDocument& document, int from, int to,
                                              const AttributedString& text, const PositionMap& map) {
    if (document.blockCount() != map.blockCount())
        return std::nullopt;
    const QTextBlock block = document.findBlock(from);
    // The edit ends before the block's paragraph separator, so it broke no paragraph and joined none.
    if (!block.isValid() || to > block.position() + block.length() - 1)
        return std::nullopt;
    const QTextFrame* frame = document.frameAt(block.position());
    const auto* table = qobject_cast<const QTextTable*>(frame);
    // An empty paragraph outside tables may be one Qt keeps before a table, which is read as none.
    if ((frame != document.rootFrame() && !table) || (!table && block.length() <= 1))
        return std::nullopt;
    const QList<PositionMap::Segment>& segments = map.segments();
    const auto found = std::lower_bound(segments.cbegin(), segments.cend(), block.position(),
                                        [](const PositionMap::Segment& s, int p) { return s.position < p; });
    const bool newline = table || block.next().isValid();
    if (found == segments.cend() || found->position != block.position() || found->endsWithLineFeed != newline)
        return std::nullopt;
    std::shared_ptr<const TableCellBlock> cell;
    if (table) {
        const QTextTableCell tableCell = table->cellAt(block.position());
        if (!tableCell.isValid())
            return std::nullopt;
        cell = TableReader().cellFor(table, tableCell);
        // The cell object a whole read gives, which is the one read before unless the table's own record
        // of its cells no longer fits it (then every read makes a new one).
        const auto& before = text.attributesAt(found->offset).paragraphStyle;
        if (!before || before->lastTableCell() != cell)
            return std::nullopt;
    }
    ParagraphReading result;
    result.segment = found - segments.cbegin();
    result.replaced = TextRange{found->offset, found->length};
    const QTextBlockFormat format = block.blockFormat();
    appendBlock(result.text, block, format, paragraphStyle(format, cell), newline);
    return result;
}

AttributedString read(const QTextDocument& document) {
    return readWithPositions(document).text;
}

} // namespace varnik::DocumentConversion
