/*
 * Turns attributed text into one RTF byte string in two passes over the same runs. The first pass
 * numbers the colours and text blocks, because their definitions go in the header, ahead of the
 * text that refers to them by number. The second writes control words where the paragraph style or
 * character format differs from what is in force, then the escaped characters. Both passes share
 * the colour and block lists, so a number given out while collecting means the same thing in the
 * body.
 */
#include "RichText/RtfWriter.h"

#include "RichText/RtfDialect.h"

#include <QHash>

#include <cmath>

namespace varnik::RtfWriter {

namespace {

// Character formatting that RTF carries with control words; compared to avoid repeating it.
struct CharacterFormat {
    std::optional<TextFont> font;
    bool underline = false;
    bool strikethrough = false;
    // Both colours are numbers from colorIndex, with 0 for no colour.
    int foreground = 0;
    int background = 0;
    bool operator==(const CharacterFormat&) const = default;
};

class Writer {
public:
    explicit Writer(const AttributedString& text)
        : m_text(text) {}

    // Good for one call per Writer, since it appends to m_out and nothing empties it.
    QByteArray write() {
        const QList<AttributeRun> runs = m_text.runs();
        // Has to run before writeHeader: a colour or block first numbered later would have no
        // definition in the header.
        collectTables(runs);
        writeHeader();
        std::optional<ParagraphStyle> lastParagraph;
        std::optional<CharacterFormat> lastFormat;
        for (const auto& run : runs) {
            const ParagraphStyle& paragraph = run.attributes.paragraphStyleOrDefault();
            if (!lastParagraph || !(*lastParagraph == paragraph)) {
                writeParagraph(paragraph);
                lastParagraph = paragraph;
            }
            const CharacterFormat format = formatOf(run.attributes);
            const QStringView characters =
                QStringView(m_text.string()).mid(run.range.location, run.range.length);
            if (run.attributes.link) {
                // A group of its own, so the formatting outside it stays what it was.
                m_out += "{\\field{\\*\\fldinst{HYPERLINK \"";
                writeCharacters(*run.attributes.link);
                m_out += "\"}}{\\fldrslt ";
                writeFormat(format);
                writeCharacters(characters);
                m_out += "}}";
                // lastFormat stays as it was because closing the group restores the outer format.
                // In bold text, a link and more bold text, the last run needs no format words.
                continue;
            }
            if (!lastFormat || !(*lastFormat == format)) {
                writeFormat(format);
                lastFormat = format;
            }
            writeCharacters(characters);
        }
        m_out += '}';
        return m_out;
    }

private:
    // Returns the position in m_colors plus one, so the first colour and its repeats give 1, the
    // next new colour 2.
    int colorIndex(const std::optional<TextColor>& color) {
        if (!color)
            return 0;
        const int existing = int(m_colors.indexOf(*color));
        if (existing >= 0)
            return existing + 1;
        m_colors.append(*color);
        return int(m_colors.size());
    }

    // Blocks are numbered by address, not by value, so two equal but separate tables remain two
    // tables.
    int blockIndex(const TextBlockRef& block) {
        const auto found = m_blockIndexes.constFind(block.get());
        if (found != m_blockIndexes.cend())
            return *found;
        // A table is numbered before its cell. Starting from an empty list, a cell passed in first
        // gets 1 and its table 0, so the list size may only be read after this call.
        if (const auto cell = asTableCell(block); cell && cell->table)
            blockIndex(cell->table);
        const int index = int(m_blocks.size());
        m_blocks.append(block);
        m_blockIndexes.insert(block.get(), index);
        return index;
    }

    void collectTables(const QList<AttributeRun>& runs) {
        for (const auto& run : runs) {
            colorIndex(run.attributes.foregroundColor);
            colorIndex(run.attributes.backgroundColor);
            for (const auto& block : run.attributes.paragraphStyleOrDefault().textBlocks) {
                if (block)
                    blockIndex(block);
            }
        }
    }

    void writeHeader() {
        m_out += "{\\rtf1\\ansi\\ansicpg1252\\uc0\\deff0"
                 "{\\fonttbl\\f0\\fswiss\\fcharset0 sans-serif;\\f1\\fmodern\\fcharset0 monospace;}\n";
        if (!m_colors.isEmpty()) {
            // The empty entry before the first semicolon takes index 0, so real colours start at
            // 1. The second table gives the colour names in the same order, and its \* lets other
            // readers skip it.
            m_out += "{\\colortbl;";
            for (const auto& color : m_colors) {
                const Rgba rgba = color.approximateRgba();
                m_out += "\\red" + QByteArray::number(rgba.red) + "\\green" + QByteArray::number(rgba.green) +
                         "\\blue" + QByteArray::number(rgba.blue) + ';';
            }
            m_out += "}\n{\\*\\varnikcolortbl;";
            for (const auto& color : m_colors)
                m_out += color.name().toLatin1() + ';';
            m_out += "}\n";
        }
        if (!m_blocks.isEmpty()) {
            m_out += "{\\*\\varnikblocks";
            for (const auto& block : m_blocks) {
                const auto cell = asTableCell(block);
                // -1 marks a block that is not a cell, or a cell without a table.
                const int table = cell && cell->table ? m_blockIndexes.value(cell->table.get(), -1) : -1;
                m_out += "{\\varnikblock " + RtfDialect::blockDefinition(*block, table).toLatin1() + '}';
            }
            m_out += "}\n";
        }
    }

    static qint64 twips(double points) {
        const double value = std::round(points * RtfDialect::twipsPerPoint);
        // The clamp comes before the cast, so the result fits a signed 32-bit number; infinity and
        // NaN become 0.
        return std::isfinite(value) ? qint64(std::clamp(value, -1e9, 1e9)) : 0;
    }

    void writeParagraph(const ParagraphStyle& paragraph) {
        // \pard clears the previous paragraph's settings, so zero spacing and an empty block list
        // need no words.
        m_out += "\\pard";
        if (paragraph.paragraphSpacingBefore != 0)
            m_out += "\\sb" + QByteArray::number(twips(paragraph.paragraphSpacingBefore));
        if (paragraph.lineSpacing != 0)
            m_out += "\\slleading" + QByteArray::number(twips(paragraph.lineSpacing));
        for (const auto& block : paragraph.textBlocks) {
            if (block)
                m_out += "\\varnikblk" + QByteArray::number(m_blockIndexes.value(block.get()));
        }
        // The line break ends the last control word. Without it, text starting with 5 after \sb120
        // would be read as \sb1205.
        m_out += '\n';
    }

    CharacterFormat formatOf(const TextAttributes& attributes) {
        return CharacterFormat{attributes.font, attributes.underline, attributes.strikethrough,
                               colorIndex(attributes.foregroundColor),
                               colorIndex(attributes.backgroundColor)};
    }

    void writeFormat(const CharacterFormat& format) {
        // \plain switches all character formatting off, so only what is on has to follow.
        m_out += "\\plain";
        if (format.font) {
            m_out += format.font->isFixedPitch() ? "\\f1" : "\\f0";
            // \fs counts half points: 12.5 points gives 25. A size that is not finite falls back
            // to 26, which is 13 points.
            const double halfPoints = std::round(format.font->pointSize * 2);
            m_out += "\\fs" + QByteArray::number(std::isfinite(halfPoints)
                                                     ? qint64(std::clamp(halfPoints, 1.0, 32767.0))
                                                     : 26);
            if (format.font->bold)
                m_out += "\\b";
            if (format.font->italic)
                m_out += "\\i";
        } else {
            // Keeps a run without a font distinct from one set in the default font.
            m_out += "\\varniknofont";
        }
        if (format.underline)
            m_out += "\\ul";
        if (format.strikethrough)
            m_out += "\\strike";
        if (format.foreground)
            m_out += "\\cf" + QByteArray::number(format.foreground);
        if (format.background)
            m_out += "\\cb" + QByteArray::number(format.background);
        m_out += ' ';
    }

    void writeCharacters(QStringView characters) {
        for (const QChar character : characters) {
            const char16_t unit = character.unicode();
            switch (unit) {
            case u'\\':
                m_out += "\\\\";
                break;
            case u'{':
                m_out += "\\{";
                break;
            case u'}':
                m_out += "\\}";
                break;
            case u'\n':
                m_out += "\\par\n";
                break;
            case u'\t':
                m_out += "\\tab ";
                break;
            case u'\u2028':
                m_out += "\\line ";
                break;
            default:
                if (unit >= 0x20 && unit < 0x7F)
                    m_out += char(unit);
                else // RTF's \u takes a signed 16-bit number; each code unit is written on its own.
                    m_out += "\\u" + QByteArray::number(int(qint16(unit))) + ' ';
            }
        }
    }

    const AttributedString& m_text;
    QByteArray m_out;
    QList<TextColor> m_colors;
    QList<TextBlockRef> m_blocks;
    // Maps each block to its position in m_blocks; the two are only extended together, in
    // blockIndex.
    QHash<const TextBlock*, int> m_blockIndexes;
};

} // namespace

QByteArray write(const AttributedString& text) {
    return Writer(text).write();
}

} // namespace varnik::RtfWriter
