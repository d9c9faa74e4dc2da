/*
 * Reads RTF bytes in one pass into an attributed text. Reader::read() walks the bytes, copies the
 * state on a group's opening brace and drops the copy on its closing one. Control words change the
 * innermost group, while characters go where that group's destination sends them: to the text, a
 * font or colour table, a block definition or a field instruction. Attributes are worked out only
 * when a text character follows a change, and text with equal attributes gathers in one chunk.
 * Fonts, colours and blocks must therefore be defined before the text that uses them.
 */
#include "RichText/RtfReader.h"

#include "RichText/RichTextTable.h"
#include "RichText/RtfDialect.h"
#include "Shared/Translate.h"

#include <QHash>
#include <QMap>
#include <QSet>

#include <array>
#include <cstring>

namespace varnik {

// All kinds of failure share this message; the error value itself tells them apart.
QString ErrorTraits<RtfReaderError>::description(RtfReaderError) {
    return tr("The formatted text could not be read.");
}

namespace RtfReader {

namespace {

// Windows-1252 for the bytes 0x80 … 0x9F; the others are Latin-1.
constexpr std::array<char16_t, 32> windows1252High{
    0x20AC, 0xFFFD, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0xFFFD, 0x017D, 0xFFFD, 0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0xFFFD, 0x017E, 0x0178};

// Byte 0x85 takes entry 5, U+2026, while 0xE9 lies outside the table and becomes U+00E9 unchanged.
// Bytes without a character give U+FFFD.
char16_t fromWindows1252(uchar byte) {
    return byte >= 0x80 && byte < 0xA0 ? windows1252High[byte - 0x80] : char16_t(byte);
}

// Destinations whose text is not document text.
const QSet<QByteArray>& skippedDestinations() {
    // Words stand without the backslash and match by case. A group nested in a skipped one is
    // skipped too, because it copies its parent's destination.
    static const QSet<QByteArray> words{
        "stylesheet",
        "info",
        "pict",
        "object",
        "header",
        "headerl",
        "headerr",
        "headerf",
        "footer",
        "footerl",
        "footerr",
        "footerf",
        "footnote",
        "listtable",
        "listoverridetable",
        "rsidtbl",
        "generator",
        "xmlnstbl",
        "themedata",
        "colorschememapping",
        "datastore",
        "latentstyles",
        "pgdsctbl",
        "revtbl",
        "filetbl",
        "userprops",
        "nonshppict",
        "annotation",
        "atnid",
        "atnauthor",
        "bkmkstart",
        "bkmkend",
        "fldtype",
        "panose",
        "falt",
        "expandedcolortbl",
        "mmathPr",
        "template",
        "docvar",
        "shpinst",
        "sp",
        "sn",
        "sv",
        "ftnsep",
        "ftnsepc",
        "aftnsep",
        "aftnsepc",
        "comment",
        "title",
        "subject",
        "author",
        "operator",
        "keywords",
        "doccomm",
        "company",
        "leveltext",
        "levelnumbers",
        "objdata",
        "objclass",
        "result",
        "txe",
        "xe",
        "tc",
        "rxe",
        "blipuid",
        "fchars",
        "lchars",
        "wgrffmtfilter",
        "pn",
        "pntext",
        "pntxta",
        "pntxtb",
        "private",
        "nesttableprops",
        "shppict",
    };
    return words;
}

// Control words that stand for one character. "cell" is not among them, because it also moves the
// column and so has its own branch in controlWord().
const QHash<QByteArray, char16_t>& symbolWords() {
    static const QHash<QByteArray, char16_t> words{
        {"line", 0x2028},      {"tab", u'\t'},      {"emdash", 0x2014},  {"endash", 0x2013},
        {"bullet", 0x2022},    {"lquote", 0x2018},  {"rquote", 0x2019},  {"ldblquote", 0x201C},
        {"rdblquote", 0x201D}, {"emspace", 0x2003}, {"enspace", 0x2002}, {"qmspace", 0x2005},
        {"zwj", 0x200D},       {"zwnj", 0x200C},    {"ltrmark", 0x200E}, {"rtlmark", 0x200F},
        {"par", u'\n'},        {"sect", u'\n'},     {"page", u'\n'},     {"nestcell", u'\n'},
    };
    return words;
}

enum class Destination {
    text,
    skip,
    fontTable,
    colorTable,
    varnikColorTable,
    varnikBlocks,
    varnikBlockDefinition,
    fieldInstruction,
};

// The defaults are what \plain goes back to, except for the link.
struct CharacterState {
    int font = -1; // -1: the document's default font
    // RTF counts font sizes in half points: 24 is 12 points.
    int halfPoints = 24;
    bool noFont = false;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strikethrough = false;
    // Colours are indexes into the colour table; color() takes 0 or less as no colour.
    int foreground = 0;
    int background = 0;
    std::optional<QString> link;
};

// The defaults are what \pard goes back to, so a paragraph after it must name its blocks and
// \intbl again.
struct ParagraphState {
    qint64 spacingBefore = 0; // twips
    qint64 lineSpacing = 0;   // twips
    // Indexes into the blocks defined so far, in the order in which the paragraph names them. They
    // are checked only when attributes() uses them.
    QList<int> blocks;
    bool inTable = false;
};

// Everything that ends with a closing brace. A nested group starts as a copy of the outer one, so
// its changes never leak out.
struct Group {
    CharacterState characters;
    ParagraphState paragraph;
    Destination destination = Destination::text;
    int unicodeSkip = 1;
    // Index of the field's instruction, -1 outside a field. The instruction and result groups
    // inherit it from the field's group, which is how the result finds its link.
    int field = -1;
    bool listMarker = false; // a list item's marker (\listtext, \pntext): kept as the item's text
};

// Bullets that word processors write in a symbol font, as the characters they show.
char16_t listMarkerCharacter(char16_t unit) {
    switch (unit) {
    case 0xF0B7: // Symbol's bullet
    case 0x00B7: // the same byte without the symbol font
        return 0x2022;
    case 0xF0A7: // Wingdings' square
        return 0x25AA;
    default:
        return unit;
    }
}

struct Font {
    bool monospaced = false;
};

// A table of another writer's RTF (\trowd … \cell … \row), being read.
struct StandardTable {
    std::shared_ptr<TextTable> table;
    // Keyed by row and column, so several paragraphs of one cell find the same block object.
    QMap<std::pair<int, int>, std::shared_ptr<const TableCellBlock>> cells;
    QList<qint64> cellEdges; // \cellx of the current row definition, twips
    QList<qint64> firstRowEdges;
    // The position of the cell being read: \cell moves the column, \row the row. `columns` is the
    // widest row so far.
    int row = 0;
    int column = 0;
    int columns = 0;
};

bool isLetter(uchar c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool isDigit(uchar c) {
    return c >= '0' && c <= '9';
}

bool looksMonospaced(const QString& name) {
    static const char* const names[] = {"mono", "courier", "menlo", "monaco", "consolas", "fixed"};
    const QString lower = name.toLower();
    for (const char* candidate : names) {
        if (lower.contains(QLatin1String(candidate)))
            return true;
    }
    return false;
}

// Takes what stands between the first and last quotation mark, or without quotation marks the
// first word after the 9 letters of HYPERLINK. Other field types give none, and their result stays
// plain text.
std::optional<QString> hyperlinkTarget(const QString& instruction) {
    const QString trimmed = instruction.trimmed();
    if (!trimmed.startsWith(QLatin1String("HYPERLINK"), Qt::CaseInsensitive))
        return std::nullopt;
    const qsizetype first = trimmed.indexOf(u'"');
    const qsizetype last = trimmed.lastIndexOf(u'"');
    if (first >= 0 && last > first)
        return trimmed.mid(first + 1, last - first - 1);
    const QString rest = trimmed.mid(9).trimmed();
    return rest.isEmpty() ? std::nullopt : std::optional<QString>(rest.section(u' ', 0, 0));
}

class Reader {
public:
    // Keeps a pointer into `bytes` without copying, so the array must outlive the reader.
    explicit Reader(const QByteArray& bytes)
        : m_data(reinterpret_cast<const uchar*>(bytes.constData()))
        , m_size(bytes.size()) {}

    Result<AttributedString> read() {
        qsizetype start = 0;
        while (start < m_size && (m_data[start] == ' ' || m_data[start] == '\r' || m_data[start] == '\n' ||
                                  m_data[start] == '\t'))
            ++start;
        // The length is tested first, so the comparison never reads past the end.
        if (m_size - start < 5 || std::memcmp(m_data + start, "{\\rtf", 5) != 0)
            return RtfReaderError::notRtf;
        m_position = start;

        while (m_position < m_size) {
            const uchar byte = m_data[m_position++];
            if (byte == '{') {
                // Tested before the push, so the input cannot make the stack grow past the limit.
                if (m_groups.size() >= maximumGroupDepth)
                    return RtfReaderError::nestingTooDeep;
                m_skipCount = 0;
                m_groups.push_back(m_groups.empty() ? Group{} : m_groups.back());
                continue;
            }
            if (m_groups.empty()) // bytes after the document's closing brace
                break;
            if (byte == '}') {
                m_skipCount = 0;
                closeGroup();
                if (m_groups.empty()) {
                    m_finished = true;
                    break;
                }
                continue;
            }
            if (byte == '\\') {
                controlSequence();
                continue;
            }
            // Raw line breaks only lay out the RTF source. They are dropped before the fallback
            // count is looked at, so they do not use it up.
            if (byte == '\r' || byte == '\n')
                continue;
            if (consumeSkipped())
                continue;
            if (byte == '\t')
                character(u'\t');
            else if (byte >= 0x20)
                character(fromWindows1252(byte));
        }
        // The bytes ran out while a group was still open, so the text read so far is given up.
        if (!m_finished)
            return RtfReaderError::truncated;
        // The last chunk has no change of attributes after it to push it out. The table is
        // finished last; its cells are shared objects, so the widths set then also hold for text
        // already appended.
        flush();
        finishStandardTable();
        return std::move(m_result);
    }

private:
    Group& group() { return m_groups.back(); }

    // After \uN, the next \ucN characters are the fallback for readers without Unicode: dropped.
    bool consumeSkipped() {
        if (m_skipCount <= 0)
            return false;
        --m_skipCount;
        return true;
    }

    void closeGroup() {
        // Copied because the pop destroys the group, whose destination is still needed.
        const Group closing = m_groups.back();
        m_groups.pop_back();
        switch (closing.destination) {
        case Destination::fontTable:
            finishFont();
            break;
        case Destination::varnikColorTable:
            // A group nested in the colour list has the same destination; the list is complete
            // only when the outermost one closes.
            if (!m_groups.empty() && group().destination == Destination::varnikColorTable)
                break;
            m_semanticColors = m_collected.split(u';');
            m_collected.clear();
            break;
        case Destination::varnikBlockDefinition:
            if (m_blocks.size() < 100'000) {
                auto block = RtfDialect::parseBlockDefinition(m_collected, m_blocks);
                // A definition that cannot be used still takes its place as a plain block.
                // Otherwise the later blocks would move up and every index after it would name the
                // wrong one.
                m_blocks.append(block ? block : std::make_shared<TextBlock>());
            }
            m_collected.clear();
            break;
        default:
            break;
        }
        // The outer group's state is back in force, so the next character needs its attributes
        // worked out again.
        markDirty();
    }

    void markDirty() { m_dirty = true; }

    void controlSequence() {
        if (m_position >= m_size)
            return;
        const uchar first = m_data[m_position];
        if (!isLetter(first)) {
            ++m_position;
            controlSymbol(first);
            return;
        }
        const qsizetype wordStart = m_position;
        while (m_position < m_size && isLetter(m_data[m_position]) && m_position - wordStart < 32)
            ++m_position;
        const QByteArray word(reinterpret_cast<const char*>(m_data + wordStart), m_position - wordStart);
        std::optional<qint64> parameter;
        bool negative = false;
        // A minus sign belongs to the word only when a digit follows; otherwise it is left in
        // place as text.
        if (m_position < m_size && m_data[m_position] == '-' && m_position + 1 < m_size &&
            isDigit(m_data[m_position + 1])) {
            negative = true;
            ++m_position;
        }
        if (m_position < m_size && isDigit(m_data[m_position])) {
            qint64 value = 0;
            int digits = 0;
            while (m_position < m_size && isDigit(m_data[m_position])) {
                // Digits after the tenth are passed over without being counted, which keeps the
                // value far inside 64 bits: 12345678901 is read as 1234567890.
                if (digits++ < 10)
                    value = value * 10 + (m_data[m_position] - '0');
                ++m_position;
            }
            parameter = negative ? -value : value;
        }
        // One space ends the word and belongs to it; a second space is text.
        if (m_position < m_size && m_data[m_position] == ' ')
            ++m_position;
        controlWord(word, parameter);
    }

    void controlSymbol(uchar symbol) {
        switch (symbol) {
        case '\\':
        case '{':
        case '}':
            if (!consumeSkipped())
                character(symbol);
            return;
        case '\'': {
            if (m_position + 2 > m_size)
                return;
            bool ok = false;
            const int value =
                QByteArray(reinterpret_cast<const char*>(m_data + m_position), 2).toInt(&ok, 16);
            // Both digits are passed even when they are not hexadecimal, so a bad pair does not
            // turn up as text.
            m_position += 2;
            if (!ok || consumeSkipped())
                return;
            character(fromWindows1252(uchar(value)));
            return;
        }
        case '*':
            // Marks the next control word as a destination that readers may ignore; controlWord()
            // uses the mark up.
            m_starred = true;
            return;
        case '~':
            character(0x00A0);
            return;
        case '_':
            character(0x2011);
            return;
        // A backslash before a line break means \par. With a CR LF pair the CR comes here and the
        // main loop drops the LF, so one paragraph break results.
        case '\n':
        case '\r':
            character(u'\n');
            return;
        default: // \- (optional hyphen), \:, \| and unknown symbols
            return;
        }
    }

    void controlWord(const QByteArray& word, std::optional<qint64> parameter) {
        const bool starred = std::exchange(m_starred, false);
        // Must come before the skip test: even in a skipped group the raw bytes have to be jumped
        // over, or a brace among them would upset the group nesting.
        if (word == "bin") { // raw bytes that may hold anything, braces included
            m_position = std::min<qsizetype>(m_size, m_position + std::max<qint64>(0, parameter.value_or(0)));
            return;
        }
        Group& current = group();
        if (current.destination == Destination::skip)
            return;
        if (word != "u")
            m_skipCount = 0;
        // A word without a number counts as 1, so \b turns bold on and \b0 turns it off.
        const qint64 value = parameter.value_or(1);
        const int small = int(std::clamp<qint64>(value, -1'000'000, 1'000'000));

        if (word == "u") {
            if (!parameter)
                return;
            // RTF writes units above 32767 as negative numbers: -3913 & 0xFFFF is 61623, or
            // 0xF0B7.
            character(char16_t(std::clamp<qint64>(*parameter, -32768, 65535) & 0xFFFF));
            // Set after the character is stored, so that it counts only what follows.
            m_skipCount = current.unicodeSkip;
            return;
        }
        if (const auto symbol = symbolWords().constFind(word); symbol != symbolWords().cend()) {
            character(*symbol);
            return;
        }
        // Destinations.
        if (word == "fonttbl") {
            current.destination = Destination::fontTable;
            return;
        }
        if (word == "colortbl") {
            current.destination = Destination::colorTable;
            return;
        }
        if (word == "varnikcolortbl") {
            current.destination = Destination::varnikColorTable;
            m_collected.clear();
            return;
        }
        if (word == "varnikblocks") {
            current.destination = Destination::varnikBlocks;
            return;
        }
        // Each definition stands in a group of its own, and closeGroup() parses it when that group
        // ends.
        if (word == "varnikblock" && current.destination == Destination::varnikBlocks) {
            current.destination = Destination::varnikBlockDefinition;
            m_collected.clear();
            return;
        }
        if (word == "field") {
            current.field = int(m_fieldInstructions.size());
            m_fieldInstructions.append(QString());
            return;
        }
        if (word == "fldinst") {
            current.destination = current.field >= 0 ? Destination::fieldInstruction : Destination::skip;
            return;
        }
        if (word == "fldrslt") {
            if (current.field >= 0) {
                // The target is read when the result begins, so the instruction must stand before
                // it. The link then covers the result's group and the groups inside it.
                if (auto target = hyperlinkTarget(m_fieldInstructions[current.field]))
                    current.characters.link = target;
            }
            markDirty();
            return;
        }
        if (word == "listtext" || word == "pntext") {
            current.listMarker = true;
            return;
        }
        // This test comes after the destinations above, so a \* in front of one of them does no
        // harm. Any other starred word is unknown here and its group is skipped.
        if (starred || skippedDestinations().contains(word)) {
            current.destination = Destination::skip;
            return;
        }

        // In the font and colour tables words such as \f describe an entry instead of formatting
        // text. The other destinations ignore whatever words are left.
        switch (current.destination) {
        case Destination::fontTable:
            fontTableWord(word, small);
            return;
        case Destination::colorTable:
            if (word == "red")
                m_red = small;
            else if (word == "green")
                m_green = small;
            else if (word == "blue")
                m_blue = small;
            else
                return;
            // Tells a black entry from an empty one, whose components are 0 as well.
            m_colorHasComponents = true;
            return;
        case Destination::text:
            break;
        default:
            return;
        }

        CharacterState& characters = current.characters;
        ParagraphState& paragraph = current.paragraph;
        markDirty();
        if (word == "uc") {
            current.unicodeSkip = int(std::clamp<qint64>(value, 0, 10));
        } else if (word == "plain") {
            // The link comes from the surrounding field and not from character formatting, so it
            // outlives \plain.
            characters = CharacterState{.link = characters.link};
        } else if (word == "pard") {
            paragraph = ParagraphState{};
        } else if (word == "deff") {
            m_defaultFont = small;
        } else if (word == "f") {
            characters.font = small;
            // Naming a font again takes back an earlier \varniknofont.
            characters.noFont = false;
        } else if (word == "varniknofont") {
            characters.noFont = true;
        } else if (word == "fs") {
            characters.halfPoints = std::clamp(small, 1, 3276);
        } else if (word == "b") {
            characters.bold = value != 0;
        } else if (word == "i") {
            characters.italic = value != 0;
        } else if (word == "ul" || word == "uld" || word == "uldb" || word == "uldash" || word == "ulth" ||
                   word == "ulw" || word == "ulwave") {
            characters.underline = value != 0;
        } else if (word == "ulnone") {
            characters.underline = false;
        } else if (word == "strike" || word == "striked") {
            characters.strikethrough = value != 0;
        } else if (word == "cf") {
            characters.foreground = small;
        } else if (word == "cb" || word == "highlight" || word == "chcbpat") {
            characters.background = small;
        } else if (word == "sb") {
            paragraph.spacingBefore = small;
        } else if (word == "slleading") {
            paragraph.lineSpacing = small;
        } else if (word == "varnikblk") {
            if (paragraph.blocks.size() < 64)
                paragraph.blocks.append(small);
        } else if (word == "intbl") {
            paragraph.inTable = true;
        } else if (word == "trowd") {
            // A new row definition begins, so the edges of the one before are dropped. \row has
            // saved those of the first row by then.
            m_table.cellEdges.clear();
        } else if (word == "cellx") {
            if (m_table.cellEdges.size() < 64)
                m_table.cellEdges.append(small);
        } else if (word == "cell") {
            // The line feed must be stored before the column moves on, so that it still belongs to
            // the cell it ends. The next character then gets the block of the next cell.
            character(u'\n');
            ++m_table.column;
            markDirty();
        } else if (word == "row") {
            // Only the first row's edges are kept, since finishStandardTable() sets widths on the
            // cells of row 0.
            if (m_table.table && m_table.row == 0)
                m_table.firstRowEdges = m_table.cellEdges;
            ++m_table.row;
            m_table.column = 0;
            markDirty();
        }
    }

    void fontTableWord(const QByteArray& word, int value) {
        if (word == "f") {
            // A new number ends the entry before it, even if its name had no semicolon.
            finishFont();
            m_fontNumber = value;
        } else if (word == "fmodern") {
            m_fontMonospaced = true;
        } else if (word == "fprq" && value == 1) {
            m_fontMonospaced = true;
        }
    }

    void finishFont() {
        // Without a number there is nothing to store, so a second call for the same entry, at its
        // semicolon and again at its closing brace, is harmless.
        if (m_fontNumber) {
            m_fonts.insert(*m_fontNumber, Font{m_fontMonospaced || looksMonospaced(m_fontName)});
            m_fontNumber.reset();
        }
        m_fontMonospaced = false;
        m_fontName.clear();
    }

    // Takes every character, whether raw, escaped or from a control word, and sends it on by the
    // group's destination.
    void character(char16_t unit) {
        Group& current = group();
        switch (current.destination) {
        case Destination::text:
            break;
        case Destination::fontTable:
            if (unit == u';')
                finishFont();
            else if (m_fontName.size() < 256)
                m_fontName += QChar(unit);
            return;
        case Destination::colorTable:
            if (unit == u';') {
                // Each semicolon adds an entry, even an empty one, so the position in the list
                // stays the colour's index. An empty entry means no colour of its own.
                m_colors.append(m_colorHasComponents ? std::optional<TextColor>(TextColor::rgba(
                                                           quint8(m_red), quint8(m_green), quint8(m_blue)))
                                                     : std::nullopt);
                m_red = m_green = m_blue = 0;
                m_colorHasComponents = false;
            }
            return;
        case Destination::varnikColorTable:
        case Destination::varnikBlockDefinition:
            // The limit keeps a broken or endless group from filling the memory.
            if (m_collected.size() < 65'536)
                m_collected += QChar(unit);
            return;
        case Destination::fieldInstruction:
            if (current.field >= 0 && m_fieldInstructions[current.field].size() < 65'536)
                m_fieldInstructions[current.field] += QChar(unit);
            return;
        default:
            return;
        }
        // A paragraph that names its own blocks does not count as a standard table, even with
        // \intbl. Text outside the table ends it, and this must happen before the attributes are
        // worked out, so that the next table gets a new object.
        const bool tableText = current.paragraph.inTable && current.paragraph.blocks.isEmpty();
        if (!tableText && m_table.table)
            finishStandardTable();
        if (m_dirty) {
            TextAttributes next = attributes(current);
            // Words that change nothing in the end, such as bold turned on and off again, do not
            // split the chunk. The old chunk must be flushed first, as it goes out with the old
            // attributes.
            if (!(next == m_attributes)) {
                flush();
                m_attributes = std::move(next);
            }
            m_dirty = false;
        }
        m_chunk += QChar(current.listMarker ? listMarkerCharacter(unit) : unit);
    }

    void flush() {
        if (!m_chunk.isEmpty())
            m_result.append(m_chunk, m_attributes);
        m_chunk.clear();
    }

    std::optional<TextColor> color(int index) const {
        if (index <= 0)
            return std::nullopt;
        // A name that can be read wins over the RGB value at the same index; otherwise the plain
        // colour table decides.
        if (index < m_semanticColors.size()) {
            if (auto named = TextColor::fromName(m_semanticColors[index]))
                return named;
        }
        return index < m_colors.size() ? m_colors[index] : std::nullopt;
    }

    TextAttributes attributes(const Group& current) {
        const CharacterState& characters = current.characters;
        TextAttributes result;
        if (!characters.noFont) {
            const int fontNumber = characters.font >= 0 ? characters.font : m_defaultFont;
            // A font number missing from the table gives the default Font, which is not
            // monospaced.
            const bool monospaced = m_fonts.value(fontNumber).monospaced;
            result.font = TextFont{monospaced ? FontRole::monospaced : FontRole::system,
                                   characters.halfPoints / 2.0, characters.bold, characters.italic};
        }
        result.underline = characters.underline;
        result.strikethrough = characters.strikethrough;
        result.foregroundColor = color(characters.foreground);
        result.backgroundColor = color(characters.background);
        result.link = characters.link;

        const ParagraphState& paragraph = current.paragraph;
        ParagraphStyle style;
        // A twip is a twentieth of a point, so 120 twips are 6 points.
        style.paragraphSpacingBefore = double(paragraph.spacingBefore) / RtfDialect::twipsPerPoint;
        style.lineSpacing = double(paragraph.lineSpacing) / RtfDialect::twipsPerPoint;
        for (const int index : paragraph.blocks) {
            if (index >= 0 && index < m_blocks.size())
                style.textBlocks.append(m_blocks[index]);
        }
        if (paragraph.inTable && paragraph.blocks.isEmpty())
            style.textBlocks.append(standardCell());
        // A style equal to the default is left unset, so plain paragraphs carry no style object.
        if (!(style == ParagraphStyle{}))
            result.paragraphStyle = std::move(style);
        return result;
    }

    // Makes the table and its cells as text first reaches them. The column count of 1 is
    // provisional until finishStandardTable() sets the real one.
    TextBlockRef standardCell() {
        if (!m_table.table) {
            m_table.table = RichTextTable::newTable(1);
            m_table.row = 0;
            m_table.column = 0;
            m_table.columns = 0;
            m_table.firstRowEdges.clear();
        }
        const auto key = std::make_pair(m_table.row, m_table.column);
        auto found = m_table.cells.find(key);
        if (found == m_table.cells.end()) {
            found = m_table.cells.insert(
                key, RichTextTable::newCellBlock(m_table.table, m_table.row, m_table.column));
            m_table.columns = std::max(m_table.columns, m_table.column + 1);
        }
        return *found;
    }

    // The table's column count is known only at its end; its cells' widths come from its first row.
    void finishStandardTable() {
        if (!m_table.table)
            return;
        // A table that ends before its first \row has no saved edges, so those of the current
        // definition serve.
        const QList<qint64> edges =
            m_table.firstRowEdges.isEmpty() ? m_table.cellEdges : m_table.firstRowEdges;
        m_table.table->numberOfColumns = RichTextTable::boundedColumnCount(m_table.columns);
        qint64 previous = 0;
        for (int column = 0; column < edges.size(); ++column) {
            // \cellx gives a cell's right edge, so the width is the distance to the edge before.
            // Edges at 2400 and 4800 twips make two columns of 120 points, stored as 103 without
            // padding and border.
            const double points = double(edges[column] - previous) / RtfDialect::twipsPerPoint;
            previous = edges[column];
            const auto cell = m_table.cells.value(std::make_pair(0, column));
            // A cell that had no text, or a column no wider than padding and border, is passed
            // over; setting the latter would give a width of zero or less.
            if (cell && points > RichTextTable::cellChrome)
                std::const_pointer_cast<TableCellBlock>(cell)->setContentWidth(
                    points - RichTextTable::cellChrome, BlockValueType::absolute);
        }
        // Clears the rows, edges and cells as well. Afterwards the attributes have to be worked
        // out again, since the current ones may still name a cell of this table.
        m_table = StandardTable{};
        markDirty();
    }

    const uchar* m_data;
    qsizetype m_size;
    qsizetype m_position = 0;
    // The open groups, innermost last. group() needs at least one, which read() ensures before it
    // handles anything but an opening brace.
    std::vector<Group> m_groups;
    bool m_starred = false;
    bool m_finished = false;
    int m_skipCount = 0;

    int m_defaultFont = 0;
    QHash<int, Font> m_fonts;
    std::optional<int> m_fontNumber;
    bool m_fontMonospaced = false;
    QString m_fontName;

    QList<std::optional<TextColor>> m_colors;
    QStringList m_semanticColors;
    int m_red = 0;
    int m_green = 0;
    int m_blue = 0;
    bool m_colorHasComponents = false;

    // In the order of definition: \varnikblkN and a cell's "table=N" both count from the start of
    // this list.
    QList<std::shared_ptr<TextBlock>> m_blocks;
    // Shared by the colour names and the block definitions; each clears it at its start and once
    // it is used.
    QString m_collected;
    QStringList m_fieldInstructions;
    StandardTable m_table;

    AttributedString m_result;
    // The attributes of everything in m_chunk, not those of the next character.
    TextAttributes m_attributes;
    QString m_chunk;
    // Starts true so that the first character works out its attributes.
    bool m_dirty = true;
};

} // namespace

Result<AttributedString> read(const QByteArray& bytes) {
    return Reader(bytes).read();
}

} // namespace RtfReader

} // namespace varnik
