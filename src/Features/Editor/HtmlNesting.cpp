#include "Features/Editor/HtmlNesting.h"

#include "RichText/RichTextTable.h"
#include "Shared/EntryContentLimit.h"

#include <QHash>
#include <QList>

#include <algorithm>
#include <array>
#include <initializer_list>
#include <limits>
#include <map>
#include <optional>

namespace varnik::HtmlNesting {

namespace {

bool isSpace(QChar c) {
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\f';
}

bool isLetter(QChar c) {
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

bool isNameCharacter(QChar c) {
    return isLetter(c) || (c >= u'0' && c <= u'9') || c == u'-' || c == u'_' || c == u':' || c == u'.';
}

bool isOneOf(QStringView name, std::initializer_list<QStringView> names) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

// Elements that hold nothing. They are written self-closed, which Qt honours for every tag: an unknown
// one such as <input> would otherwise stay open in Qt and take everything after it as its content.
bool isVoid(QStringView name) {
    return isOneOf(name, {u"area", u"base", u"basefont", u"br", u"col", u"embed", u"frame", u"hr", u"img",
                          u"input", u"keygen", u"link", u"meta", u"param", u"source", u"track", u"wbr"});
}

// Elements whose text starts a line of its own.
bool isBlock(QStringView name) {
    return isOneOf(name,
                   {u"address", u"article", u"aside",   u"blockquote", u"caption", u"center", u"dd",  u"div",
                    u"dl",      u"dt",      u"figure",  u"footer",     u"form",    u"h1",     u"h2",  u"h3",
                    u"h4",      u"h5",      u"h6",      u"header",     u"li",      u"main",   u"nav", u"ol",
                    u"p",       u"pre",     u"section", u"table",      u"td",      u"th",     u"tr",  u"ul"});
}

// Past these counts a paste is over the entry's limits whatever its structure, since each list item
// gives at least its marker, a tab and its line end, and each table cell or line break at least one
// character. Qt's time for a list, a table or a paragraph's lines grows with the square of their number.
constexpr int maximumListItems = int(EntryContentLimit::maximumLength / 3 + 1);
constexpr int maximumTableCells = int(EntryContentLimit::maximumLength + 1);
constexpr int maximumLineBreaks = int(EntryContentLimit::maximumLength + 1);
// Qt's time per element is small but not nothing: a megabyte of empty paragraphs would take seconds.
// Pasted text within the limits has far fewer, even with a run of its own for every word.
constexpr int maximumElements = 20'000;
// The same for attributes: tags carry a few, a paste of a whole page's markup a few per element.
constexpr int maximumAttributesPerTag = 32;
constexpr int maximumAttributes = 100'000;

// Elements that hold cells or rows, not text: Qt drops text written straight into them.
bool holdsNoText(QStringView name) {
    return isOneOf(name, {u"table", u"tr", u"thead", u"tbody", u"tfoot", u"colgroup"});
}

bool isTablePart(QStringView name) {
    return isOneOf(name,
                   {u"table", u"tr", u"td", u"th", u"thead", u"tbody", u"tfoot", u"caption", u"colgroup"});
}

// A span as Qt reads the attribute: a whole number, at least 1. Anything else is a span of 1.
int spanValue(QStringView value) {
    bool ok = false;
    const qlonglong number = value.trimmed().toLongLong(&ok);
    return ok && number > 1 ? int(std::min<qlonglong>(number, std::numeric_limits<int>::max())) : 1;
}

// The grid of one table as Qt lays it out from the rows and cells it is given: rows one after another, and
// in each row every cell at the first column that no cell of an earlier row still spans (Qt skips by the
// span of the cell it finds there). Its spans decide how many rows and columns Qt allocates, so every cell is
// placed here first: one past the table's bounds is not written into it, and every span stops at the bounds.
class TableGrid {
public:
    bool hasRoomForRow() const { return m_rows < RichTextTable::maximumRows; }
    void startRow() {
        ++m_rows;
        m_column = 0;
    }
    // The column the current row's next cell starts at, or none when that is past the last column or the
    // row is past the last row.
    std::optional<int> nextColumn() const {
        const int row = m_rows - 1;
        if (row < 0 || row >= RichTextTable::maximumRows)
            return std::nullopt;
        int column = m_column;
        while (column < m_width && m_covering[column].row + m_covering[column].rowSpan > row)
            column += m_covering[column].columnSpan;
        if (column >= RichTextTable::maximumColumns)
            return std::nullopt;
        return column;
    }
    // Places the current row's next cell, which nextColumn() has found room for; gives the spans it is
    // written with: those asked for, stopped at the last row and column.
    std::pair<int, int> place(int columnSpan, int rowSpan) {
        const int row = m_rows - 1;
        const int start = nextColumn().value_or(0);
        const Covering cell{row, std::min(rowSpan, RichTextTable::maximumRows - row),
                            std::min(columnSpan, RichTextTable::maximumColumns - start)};
        m_column = start + cell.columnSpan;
        m_width = std::max(m_width, m_column);
        std::fill(m_covering.begin() + start, m_covering.begin() + m_column, cell);
        return {cell.columnSpan, cell.rowSpan};
    }

private:
    struct Covering {
        int row = 0;
        int rowSpan = 0;
        int columnSpan = 1;
    };
    int m_rows = 0;
    int m_column = 0; // where the current row's next cell is looked for
    int m_width = 0;
    std::array<Covering, RichTextTable::maximumColumns> m_covering{};
};

class Flattener {
public:
    Flattener(QStringView html, int depth)
        : m_in(html)
        , m_depth(std::max(depth, 1)) {
        m_out.reserve(html.size() + html.size() / 8);
    }

    Bounded run() {
        while (m_pos < m_in.size()) {
            if (m_in[m_pos] == u'<' && opensMarkup(m_pos))
                readMarkup();
            else
                readText();
        }
        popTo(0); // the overflow of tables the markup leaves open
        return Bounded{.html = std::move(m_out),
                       // Cells and line breaks each give a character of their own: a table's cells past
                       // its bounds and the lines of those left out add up.
                       .pastEntryLimits =
                           m_items > maximumListItems || qint64(m_cells) + m_lineBreaks > maximumLineBreaks};
    }

private:
    QStringView m_in;
    const int m_depth;
    qsizetype m_pos = 0;
    QString m_out;
    QList<QString> m_open;           // the elements written and not yet closed, outermost first
    QHash<QString, int> m_openNames; // how many of each name `m_open` holds
    // The grid of each open table and the table of each open row, by their places in `m_open`.
    QHash<qsizetype, TableGrid> m_grids;
    QHash<qsizetype, qsizetype> m_rowTables;
    // Rows past a table's last row and cells past its last column do not go into it: they are written
    // into their table's overflow, which follows the table once it closes, a line for each cell in the
    // order they were read. By the places in `m_open`: what each such row or cell is written as (nothing
    // for a row), the overflow of each table that has one, and the rows and cells written into an
    // overflow, innermost last, each with its table.
    QHash<qsizetype, QString> m_writtenAs;
    std::map<qsizetype, QString> m_overflow; // its strings stay where they are while others come and go
    QList<std::pair<qsizetype, qsizetype>> m_diversions;
    // Where markup goes now: the overflow of the table whose row or cell is being read past its bounds, or
    // the result.
    QString* m_sink = &m_out;
    // The spans the start tag being read asks for.
    int m_columnSpan = 1;
    int m_rowSpan = 1;
    // Elements left out, by name, until one of them closes or an element around them does.
    QHash<QString, int> m_leftOut;
    qsizetype m_leftOutOpen = 0;
    int m_elements = 0;          // elements written (not counting line breaks)
    int m_items = 0;             // list items written
    int m_cells = 0;             // table cells written
    int m_lineBreaks = 0;        // line breaks written
    int m_attributes = 0;        // attributes written
    bool m_breakPending = false; // a block was left out since the last text
    bool m_wroteText = false;

    QString& out() { return *m_sink; }
    void followDiversions() {
        m_sink = m_diversions.isEmpty() ? &m_out : &m_overflow[m_diversions.last().second];
    }

    QChar at(qsizetype index) const { return index < m_in.size() ? m_in[index] : QChar(); }

    bool opensMarkup(qsizetype index) const {
        const QChar next = at(index + 1);
        return isLetter(next) || next == u'!' || next == u'?' || (next == u'/' && isLetter(at(index + 2)));
    }

    void readText() {
        for (; m_pos < m_in.size(); ++m_pos) {
            const QChar c = m_in[m_pos];
            if (c == u'<' && opensMarkup(m_pos))
                return;
            if (!isSpace(c)) {
                placeText();
                if (m_breakPending && m_wroteText)
                    writeLineBreak({});
                m_breakPending = false;
                m_wroteText = true;
            }
            if (c == u'<')
                out() += QLatin1String("&lt;");
            else
                out() += c;
        }
    }

    // Text inside elements left out may come straight into a table or a row that was written: it goes
    // after them instead, where Qt keeps it.
    void placeText() {
        if (m_leftOutOpen == 0)
            return;
        while (!m_open.isEmpty() && holdsNoText(m_open.last())) {
            const QString name = m_open.last();
            if (!popTo(m_open.size() - 1))
                writeEnd(name);
        }
    }

    void writeLineBreak(const QString& attributes) {
        QString& to = out();
        if (++m_lineBreaks > maximumLineBreaks) {
            to += u' ';
            return;
        }
        to += QLatin1String("<br");
        to += attributes;
        to += QLatin1String(" />");
    }

    void writeEnd(const QString& name) {
        QString& to = out();
        to += QLatin1String("</");
        to += name;
        to += u'>';
        if (isBlock(name))
            m_breakPending = false;
    }

    // The end tag of the open element at `index`, as it was written; a table's overflow follows it.
    void writeEndAt(qsizetype index) {
        const auto writtenAs = m_writtenAs.constFind(index);
        const QString& name = writtenAs == m_writtenAs.cend() ? m_open[index] : *writtenAs;
        if (!name.isEmpty())
            writeEnd(name);
        if (!m_diversions.isEmpty() && m_diversions.last().first == index) {
            m_diversions.removeLast();
            followDiversions();
        }
        if (const auto overflow = m_overflow.find(index); overflow != m_overflow.end()) {
            const QString text = std::move(overflow->second);
            m_overflow.erase(overflow);
            out() += text;
        }
    }

    void skipPast(QStringView end) {
        const qsizetype found = m_in.indexOf(end, m_pos);
        m_pos = found < 0 ? m_in.size() : found + end.size();
    }

    QString readName() {
        const qsizetype start = m_pos;
        while (m_pos < m_in.size() && isNameCharacter(m_in[m_pos]))
            ++m_pos;
        return m_in.sliced(start, m_pos - start).toString().toLower();
    }

    void readMarkup() {
        ++m_pos; // '<'
        const QChar first = m_in[m_pos];
        if (first == u'!' && m_in.sliced(m_pos).startsWith(u"!--")) {
            m_pos += 3;
            skipPast(u"-->");
        } else if (first == u'!' || first == u'?') {
            skipPast(u">");
        } else if (first == u'/') {
            ++m_pos;
            const QString name = readName();
            skipPast(u">");
            close(name);
        } else {
            readStartTag();
        }
    }

    void readStartTag() {
        const QString name = readName();
        QString attributes;
        int count = 0;
        m_columnSpan = 1;
        m_rowSpan = 1;
        bool selfClosing = false;
        while (m_pos < m_in.size()) {
            const QChar c = m_in[m_pos];
            if (isSpace(c)) {
                ++m_pos;
            } else if (c == u'>') {
                ++m_pos;
                open(name, attributes, selfClosing);
                return;
            } else if (c == u'/') {
                ++m_pos;
                selfClosing = at(m_pos) == u'>';
            } else {
                readAttribute(attributes, count);
            }
        }
        // A tag the text ends in the middle of is no tag.
    }

    // One attribute, written double-quoted with what its value meant to Qt: entities in a double-quoted or
    // unquoted value are Qt's to decode, a single-quoted value is taken as it stands.
    void readAttribute(QString& attributes, int& count) {
        const qsizetype start = m_pos;
        while (m_pos < m_in.size() && !isSpace(m_in[m_pos]) && m_in[m_pos] != u'>' && m_in[m_pos] != u'/' &&
               (m_in[m_pos] != u'=' || m_pos == start))
            ++m_pos;
        const QStringView name = m_in.sliced(start, m_pos - start);
        qsizetype after = m_pos;
        while (after < m_in.size() && isSpace(m_in[after]))
            ++after;
        QString value;
        bool hasValue = false;
        if (at(after) == u'=') {
            hasValue = true;
            m_pos = after + 1;
            while (m_pos < m_in.size() && isSpace(m_in[m_pos]))
                ++m_pos;
            const QChar quote = at(m_pos);
            if (quote == u'"' || quote == u'\'') {
                const qsizetype end = m_in.indexOf(quote, m_pos + 1);
                const qsizetype stop = end < 0 ? m_in.size() : end;
                const QStringView raw = m_in.sliced(m_pos + 1, stop - m_pos - 1);
                value =
                    quote == u'\'' ? raw.toString().replace(u'&', QLatin1String("&amp;")) : raw.toString();
                m_pos = end < 0 ? m_in.size() : end + 1;
            } else {
                const qsizetype valueStart = m_pos;
                while (m_pos < m_in.size() && !isSpace(m_in[m_pos]) && m_in[m_pos] != u'>')
                    ++m_pos;
                value = m_in.sliced(valueStart, m_pos - valueStart).toString();
            }
            value.replace(u'"', QLatin1String("&quot;"));
        }
        // Spans are written from the table's grid (open), whatever the tag asked for.
        if (name.compare(u"colspan", Qt::CaseInsensitive) == 0 ||
            name.compare(u"rowspan", Qt::CaseInsensitive) == 0) {
            (name.compare(u"colspan", Qt::CaseInsensitive) == 0 ? m_columnSpan : m_rowSpan) =
                hasValue ? spanValue(value) : 1;
            return;
        }
        if (name.isEmpty() || !std::all_of(name.begin(), name.end(), isNameCharacter) ||
            ++count > maximumAttributesPerTag || ++m_attributes > maximumAttributes)
            return;
        attributes += u' ';
        attributes += name;
        if (hasValue) {
            attributes += QLatin1String("=\"");
            attributes += value;
            attributes += u'"';
        }
    }

    void write(const QString& name, const QString& attributes, bool selfClosing) {
        QString& to = out();
        to += u'<';
        to += name;
        to += attributes;
        to += selfClosing ? QLatin1String(" />") : QLatin1String(">");
        if (isBlock(name))
            m_breakPending = false;
    }

    // Closes the open elements from `size` on. Qt closes them itself where no end tag is written, but a row
    // or cell written into an overflow, and a table whose overflow follows it, need theirs, and so does every
    // element inside them (all of them with `endTags`). Gives whether the end tag of the element at `size`
    // was written.
    bool popTo(qsizetype size, bool endTags = false) {
        if (size >= m_open.size())
            return false;
        qsizetype ended = endTags ? size : m_open.size();
        for (qsizetype i = size; i < ended; ++i) {
            if (m_writtenAs.contains(i) || m_overflow.count(i) > 0)
                ended = i;
        }
        for (qsizetype i = m_open.size() - 1; i >= size; --i) {
            if (i >= ended)
                writeEndAt(i);
            --m_openNames[m_open[i]];
            m_grids.remove(i);
            m_rowTables.remove(i);
            m_writtenAs.remove(i);
        }
        m_open.resize(size);
        // Whatever was left out opened inside the element that just closed, so it is closed too.
        m_leftOut.clear();
        m_leftOutOpen = 0;
        return ended == size;
    }

    qsizetype nearest(std::initializer_list<QStringView> names) const {
        for (qsizetype i = m_open.size() - 1; i >= 0; --i) {
            if (isOneOf(m_open[i], names))
                return i;
        }
        return -1;
    }

    // Where Qt itself closes an element that a new one cannot go inside, and only there: counting an
    // element as still open when Qt has closed it can only flatten sooner, never let Qt nest deeper.
    // A row or cell past its table's bounds is not written where it stands, and Qt sees nothing close there:
    // what it closes is closed with end tags (`endTags`).
    void closeImplied(const QString& name, bool endTags) {
        // Inside elements left out, the parent Qt would look for may be one of them: nothing is closed.
        if (m_leftOutOpen > 0)
            return;
        qsizetype parent = -1;
        if (name == u"li" || name == u"p") {
            // Neither nests directly in itself.
            if (!m_open.isEmpty() && m_open.last() == name)
                popTo(m_open.size() - 1);
            return;
        }
        if (name == u"td" || name == u"th")
            parent = nearest({u"tr"});
        else if (name == u"tr")
            parent = nearest({u"table", u"thead", u"tbody", u"tfoot"});
        else if (isOneOf(name, {u"thead", u"tbody", u"tfoot", u"caption"}))
            parent = nearest({u"table"});
        else if (name == u"dd")
            parent = nearest({u"dt", u"dl"});
        else if (name == u"dt")
            parent = nearest({u"dl"});
        // Without such a parent Qt makes one up or goes to the top; counting from here is the deeper count.
        if (parent >= 0)
            popTo(parent + 1, endTags);
    }

    void open(const QString& name, const QString& attributes, bool selfClosing) {
        if (name == u"br") {
            writeLineBreak(attributes);
            return;
        }
        // A self-closed row or cell is still one of its table's rows or cells: it opens and closes here.
        if (isVoid(name) || (selfClosing && !isTablePart(name))) {
            write(name, attributes, true);
            return;
        }
        // The table a part goes into is the same before and after the elements it closes (closeImplied).
        const bool pastBounds = !fitsTable(name);
        closeImplied(name, pastBounds);
        QString written = attributes;
        if (m_open.size() >= m_depth || !withinCounts(name))
            leaveOut(name);
        else if (pastBounds)
            divert(name, written);
        else if (placeInTable(name, written))
            append(name, written);
        else
            leaveOut(name);
        if (selfClosing)
            close(name);
    }

    void leaveOut(const QString& name) {
        ++m_leftOut[name];
        ++m_leftOutOpen;
        m_breakPending = m_breakPending || isBlock(name);
    }

    void append(const QString& name, const QString& attributes) {
        m_open.append(name);
        ++m_openNames[name];
        write(name, attributes, false);
    }

    // Whether a row or a cell has a place in its table: none for a row past its last row, nor for a cell past
    // its last column or in such a row.
    bool fitsTable(const QString& name) const {
        if (name == u"tr") {
            const qsizetype table = nearest({u"table"});
            return table < 0 || m_grids.value(table).hasRoomForRow();
        }
        if (name == u"td" || name == u"th") {
            const qsizetype table = m_rowTables.value(nearest({u"tr"}), -1);
            return table < 0 || m_grids.value(table).nextColumn().has_value();
        }
        return true;
    }

    // A row or cell past its table's bounds goes into the table's overflow: a cell as a block of its own,
    // without its spans, a row as nothing but the rows it counts.
    void divert(const QString& name, const QString& attributes) {
        const qsizetype index = m_open.size();
        qsizetype table = -1;
        if (name == u"tr") {
            table = nearest({u"table"});
            m_grids[table].startRow();
            m_rowTables.insert(index, table);
        } else {
            table = m_rowTables.value(nearest({u"tr"}));
        }
        m_open.append(name);
        ++m_openNames[name];
        m_diversions.append({index, table});
        followDiversions();
        // A paragraph, not a div: Qt runs text after a div's end into the div's last line.
        const QString writtenAs = name == u"tr" ? QString() : QStringLiteral("p");
        m_writtenAs.insert(index, writtenAs);
        if (!writtenAs.isEmpty())
            write(writtenAs, attributes, false);
    }

    // Where Qt puts a table's parts, as its reader does: a row in the nearest table (Qt makes one up around a
    // row outside any), a cell in the nearest row (Qt makes up a table and a row around a td outside any).
    // Rows and cells go into the grid of their table, the cell with the spans the grid gives; false when a
    // table or row Qt would make up cannot be written.
    bool placeInTable(const QString& name, QString& attributes) {
        if (name == u"table") {
            m_grids.insert(m_open.size(), TableGrid());
        } else if (name == u"tr") {
            qsizetype table = nearest({u"table"});
            if (table < 0) {
                if (!madeUp({u"table"}))
                    return false;
                table = m_open.size() - 1;
            }
            m_grids[table].startRow();
            m_rowTables.insert(m_open.size(), table);
        } else if (name == u"td" || name == u"th") {
            qsizetype tr = nearest({u"tr"});
            if (tr < 0 && name == u"td") {
                if (!madeUp({u"table", u"tr"}))
                    return false;
                tr = m_open.size() - 1;
            }
            const qsizetype table = m_rowTables.value(tr, -1);
            if (table < 0)
                return true; // Qt keeps a th outside any row as a block of its own
            const auto [columnSpan, rowSpan] = m_grids[table].place(m_columnSpan, m_rowSpan);
            if (columnSpan > 1)
                attributes += QStringLiteral(" colspan=\"%1\"").arg(columnSpan);
            if (rowSpan > 1)
                attributes += QStringLiteral(" rowspan=\"%1\"").arg(rowSpan);
        }
        return true;
    }

    // Writes the table and row Qt would make up around a stray row or cell, so that they are counted here.
    bool madeUp(std::initializer_list<QStringView> names) {
        for (const QStringView each : names) {
            const QString name = each.toString();
            QString attributes;
            if (m_open.size() >= m_depth || !withinCounts(name) || !placeInTable(name, attributes))
                return false;
            append(name, attributes);
        }
        return true;
    }

    // Past the counts, elements keep their text without their structure.
    bool withinCounts(const QString& name) {
        if (++m_elements > maximumElements)
            return false;
        if (name == u"li")
            return ++m_items <= maximumListItems;
        if (name == u"td" || name == u"th")
            return ++m_cells <= maximumTableCells;
        if (isOneOf(name, {u"table", u"tr", u"thead", u"tbody", u"tfoot", u"caption", u"colgroup"}))
            return m_cells < maximumTableCells;
        return true;
    }

    void close(const QString& name) {
        if (const auto leftOut = m_leftOut.find(name); leftOut != m_leftOut.end() && *leftOut > 0) {
            --*leftOut;
            --m_leftOutOpen;
            m_breakPending = m_breakPending || isBlock(name);
            return;
        }
        if (m_openNames.value(name) == 0)
            return; // an end tag that closes nothing open: Qt would skip it too
        for (qsizetype i = m_open.size() - 1; i >= 0; --i) {
            if (m_open[i] == name) {
                if (!popTo(i))
                    writeEnd(name);
                return;
            }
        }
    }
};

} // namespace

Bounded bound(QStringView html, int depth) {
    return Flattener(html, depth).run();
}

QString bounded(QStringView html, int depth) {
    return bound(html, depth).html;
}

} // namespace varnik::HtmlNesting
