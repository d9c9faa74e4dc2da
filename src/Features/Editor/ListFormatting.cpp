/*
 * Swaps the markers at the starts of lines in a copy of the text. marking() walks from the line of
 * the selection's start to that of its end: markerLength() measures the old marker, which is cut
 * out, the text from markerText() goes in, and the places being tracked shift by the difference.
 * Markers are known by their characters alone, so whatever markerText() writes has to match the
 * pattern in markerLength(), or a second pass would add a marker beside the first.
 */
#include "Features/Editor/ListFormatting.h"

#include <QRegularExpression>

#include <algorithm>

namespace varnik::ListFormatting {

namespace {

// A line the person sees ends at a paragraph's end and at a line broken with Shift+Return.
bool isLineBreak(QChar character) {
    return character == u'\n' || character == QChar::LineSeparator || character == QChar::ParagraphSeparator;
}

qsizetype lineStart(const QString& string, qsizetype at) {
    while (at > 0 && !isLineBreak(string.at(at - 1)))
        --at;
    return at;
}

// A break at `from` itself counts, so an empty line ends where it starts.
qsizetype nextLineBreak(const QString& string, qsizetype from) {
    for (qsizetype at = from; at < string.size(); ++at) {
        if (isLineBreak(string.at(at)))
            return at;
    }
    return -1;
}

// 1 a, 26 z, 27 aa: as lettered lists go on past the alphabet.
QString letters(int number) {
    QString text;
    // No digit stands for zero, hence n - 1: for 28, 27 % 26 = 1 gives b, then 27 / 26 = 1 gives
    // a, so "ab".
    for (int n = number; n > 0; n = (n - 1) / 26)
        text.prepend(QChar(u'a' + (n - 1) % 26));
    return text;
}

// The length of the marker a line of `string` starting at `at` begins with, 0 for none.
qsizetype markerLength(const QString& string, qsizetype at) {
    static const QRegularExpression marker(
        QStringLiteral("(?:[\u2022\u25E6\u25AA\u2013] |[0-9]+\\. |[a-z]+\\. )"));
    // Anchored, so only a marker right at `at` counts and not one further along the text.
    const QRegularExpressionMatch found = marker.match(string, at, QRegularExpression::NormalMatch,
                                                       QRegularExpression::AnchorAtOffsetMatchOption);
    return found.hasMatch() ? found.capturedLength() : 0;
}

} // namespace

QList<ListMarker> panelMarkers() {
    return {ListMarker::bullet,   ListMarker::circle,   ListMarker::square, ListMarker::dash,
            ListMarker::numbered, ListMarker::lettered, ListMarker::none};
}

QString markerText(ListMarker marker, int number) {
    switch (marker) {
    case ListMarker::none:
        return {};
    case ListMarker::bullet:
        return QStringLiteral("\u2022 ");
    case ListMarker::circle:
        return QStringLiteral("\u25E6 ");
    case ListMarker::square:
        return QStringLiteral("\u25AA ");
    case ListMarker::dash:
        return QStringLiteral("\u2013 ");
    case ListMarker::numbered:
        return QString::number(number) + QStringLiteral(". ");
    case ListMarker::lettered:
        return letters(number) + QStringLiteral(". ");
    }
    return {};
}

Outcome marking(const AttributedString& text, TextRange selection, ListMarker marker) {
    AttributedString marked = text;
    // lineStart() reads the character before this place, so it must lie within the text.
    const qsizetype caret = std::clamp<qsizetype>(selection.location, 0, text.length());
    const bool isCaret = selection.length == 0;
    const qsizetype start = lineStart(text.string(), caret);
    qsizetype end = std::max(caret, rangeEnd(selection));
    qsizetype caretAt = caret;
    qsizetype position = start;
    for (int number = 1; position <= end && position <= marked.length(); ++number) {
        const qsizetype old = markerLength(marked.string(), position);
        const QString added = markerText(marker, number);
        if (old > 0)
            marked.remove(TextRange{position, old});
        if (!added.isEmpty()) {
            marked.replace(
                TextRange{position, 0},
                AttributedString(added, marked.attributesAt(std::min(position, marked.length() - 1))));
        }
        // A place past the old marker keeps its character; one inside it comes just after the new one.
        const auto follow = [&](qsizetype at) {
            // From "1. " to "• " at 0, place 5 becomes 5 + 2 - 3 = 4, and place 1, inside the old
            // marker, becomes 2.
            return at >= position + old ? at + added.size() - old
                   : at >= position     ? position + added.size()
                                        : at;
        };
        end = follow(end);
        caretAt = follow(caretAt);
        const qsizetype next = nextLineBreak(marked.string(), position);
        // `end` has moved with the edits, so both sides are places in `marked`. A caret stops
        // after its own line; a selection ending just past a break goes on to the line after it.
        if (next < 0 || next >= end)
            break;
        position = next + 1;
    }
    return Outcome{marked, isCaret ? TextRange{caretAt, 0} : TextRange{start, end - start}};
}

} // namespace varnik::ListFormatting
