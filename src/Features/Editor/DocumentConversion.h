#pragma once

#include "RichText/AttributedString.h"

#include <QColor>
#include <QList>
#include <QString>
#include <QTextFormat>

#include <optional>

class QTextDocument;
class QTextCharFormat;
class QTextBlockFormat;

// The editor's edge: formatted text written into a QTextDocument for editing, and read back from it.
// Tables become QTextTables, code attributes and colour names custom format properties, links anchors.
// The block objects of tables and cells ride along in the table's format, so reading back what was
// written gives the same objects.
namespace varnik::DocumentConversion {

// Custom format properties the conversion reads and writes.
enum Property {
    fontRoleProperty = QTextFormat::UserProperty + 1, // int FontRole: the run has a font of its own
    foregroundNameProperty,                           // TextColor::name()
    backgroundNameProperty,
    codeLanguageProperty, // "VarnikCodeLanguage"
    codeBlockProperty,    // "VarnikCodeBlock"
    lineSpacingProperty,  // block: the paragraph's extra line spacing
    spacingBeforeProperty,
    paragraphProperty,     // block: written from a paragraph of the text (not a block Qt added)
    newlineFormatProperty, // block: the QTextCharFormat of the line feed that ends the paragraph
    tableObjectProperty,   // table format: the TextTable it was written from
    cellObjectsProperty,   // table format: the TableCellBlocks it was written from, by row and column
    pointSizeProperty,     // double: the run's font size in the text, where it is shown magnified
};

// How semantic colours and font roles look on screen.
struct Appearance {
    bool dark = false;
    QString systemFamily;
    QString monospacedFamily;
    // Sizes (fonts, spacing, column widths, cell padding) magnified for the user's text size. A document
    // written at another scale than 1 is for showing only: reading it back gives the magnified sizes.
    double scale = 1;
    // Room above and below each table for the editor's row and column handles; text only shown has none.
    bool roomForTableControls = true;
};

QColor resolvedColor(const TextColor& color, bool dark);
// The colour links are drawn in.
QColor linkColor(bool dark);

// Tables are written without Qt borders; the editor draws their grid lines in this colour, in the room
// of this many pixels the table format keeps around the cells.
QColor tableGridColor(bool dark);
inline constexpr int gridLineRoom = 1;
// Gives the tables of a document (a copy for another application) the grid as Qt's own borders.
void addTableBorders(QTextDocument& document, bool dark);

QTextCharFormat charFormat(const TextAttributes& attributes, const Appearance& appearance);
// Sets a format's font size: the text's size, shown at the appearance's scale.
void setPointSize(QTextCharFormat& format, double points, const Appearance& appearance);
// The character attributes of a format (without a paragraph style); font sizes are the text's, unmagnified.
TextAttributes characterAttributes(const QTextCharFormat& format);

// Maps offsets between the text read from a document and the document's positions.
class PositionMap {
public:
    struct Segment {
        int position = 0;     // document position of the segment's first character
        qsizetype offset = 0; // text offset of the same character
        qsizetype length = 0; // characters, the paragraph's line feed included
        bool endsWithLineFeed = true;
    };

    void add(Segment segment) { m_segments.append(segment); }
    // The text offset of a document position (positions between segments go to the next segment).
    qsizetype offset(int position) const;
    // The document position of a text offset.
    int position(qsizetype offset) const;
    const QList<Segment>& segments() const { return m_segments; }
    void setTextLength(qsizetype length) { m_length = length; }
    // The document the map was read from: its characters and blocks.
    void setSource(int characterCount, int blockCount) {
        m_characterCount = characterCount;
        m_blockCount = blockCount;
    }
    int characterCount() const { return m_characterCount; }
    int blockCount() const { return m_blockCount; }
    // One segment read again at the same position with a new length, in a document of characterCount
    // characters: the segments after it move by the change of the document and of the text.
    void resizeSegment(qsizetype index, qsizetype length, int characterCount);

private:
    QList<Segment> m_segments; // ascending in both positions and offsets
    qsizetype m_length = 0;
    int m_characterCount = 0;
    int m_blockCount = 0;
};

struct Reading {
    AttributedString text;
    PositionMap map;
};

// One paragraph read again after an edit that stayed inside it.
struct ParagraphReading {
    qsizetype segment = 0; // the paragraph's segment in the map
    TextRange replaced;    // the paragraph's text as read before, with its line feed
    AttributedString text; // the paragraph now, with its line feed
};

// Replaces the whole content of the document with the text. The caller brackets it in an edit block
// when it should be one undo step.
void write(const AttributedString& text, QTextDocument& document, const Appearance& appearance);
Reading readWithPositions(const QTextDocument& document);
// The paragraph holding the document positions [from, to) (of the document as it is now), read again alone
// into the text and map read before, when every edit since changed only those positions and left the
// paragraph breaks where they were: a paragraph of a table cell, or a non-empty one outside tables. Otherwise
// none, and the whole document has to be read again.
std::optional<ParagraphReading> readParagraph(const QTextDocument& document, int from, int to,
                                              const AttributedString& text, const PositionMap& map);
AttributedString read(const QTextDocument& document);

} // namespace varnik::DocumentConversion
