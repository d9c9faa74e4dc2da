#pragma once

#include <QString>
#include <QStringView>

namespace varnik {

// Qt's HTML reader takes time that grows with the square of how deeply elements nest, and of how many items
// a list, cells a table or line breaks a paragraph holds, so a paste of a few hundred kilobytes would hold
// the window for minutes. Before Qt reads pasted HTML, its elements are counted as they open and close and
// every tag past `maximumDepth`, or past what any entry could hold, is left out: the document Qt builds is
// never deeper than that (plus the table and row Qt adds around a stray cell), and a paste over the entry's
// limits stays over them. Every table is laid out on its grid as Qt will lay it out, and holds at most the
// rows and columns a table of an entry has, spans included: a span stops at them, and the cells past them
// follow the table, a line each, in the order they were read. All text stays; a block left out becomes a line
// break before the next text.
//
// The result is written afresh: tags with their attributes double-quoted, a `<` that opens no tag as
// `&lt;`, comments, declarations and processing instructions dropped. What Qt reads is exactly the
// structure counted here, whatever the pasted markup's own quirks.
namespace HtmlNesting {

// Far deeper than documents nest, far below where Qt slows down.
inline constexpr int maximumDepth = 128;

struct Bounded {
    QString html;
    // More list items, table cells or line breaks than an entry holds characters: whatever Qt makes of
    // the markup is over the entry's limits, so there is no need to build it.
    bool pastEntryLimits = false;
};

Bounded bound(QStringView html, int depth = maximumDepth);
QString bounded(QStringView html, int depth = maximumDepth);

} // namespace HtmlNesting

} // namespace varnik
