/*
 * Stores text beside a sorted list of segments, each holding a start and the attributes that apply
 * up to the next start or the end of the text. Empty text has no segments; otherwise the first
 * starts at 0, and neighbours differ in their attributes. Edits keep these rules by splitting at
 * the range's edges, changing whole segments and merging equal neighbours again, or by building a
 * new string from pieces. Lookups are binary searches that depend on the order of the starts.
 */
#include "RichText/AttributedString.h"

#include <algorithm>

namespace varnik {

AttributedString::AttributedString(QString text, const TextAttributes& attributes)
    : m_text(std::move(text)) {
    if (!m_text.isEmpty())
        m_segments.push_back(Segment{0, attributes});
}

// Brings a range inside the text, so callers may pass one that is too long: with 10 characters,
// {8, 5} becomes {8, 2}. A negative location becomes 0 and leaves the length as it was, unless the
// text is shorter.
TextRange AttributedString::clamped(TextRange range) const {
    const qint64 size = m_text.size();
    const qint64 location = std::clamp<qint64>(range.location, 0, size);
    const qint64 length = std::clamp<qint64>(range.length, 0, size - location);
    return TextRange{location, length};
}

qsizetype AttributedString::segmentEnd(size_t index) const {
    return index + 1 < m_segments.size() ? m_segments[index + 1].start : m_text.size();
}

// Finds the first segment starting after the position and steps back one: with starts 0, 5 and 9,
// position 5 gives index 1. Needs at least one segment and a position of 0 or more, or the step
// back would underflow.
size_t AttributedString::segmentIndexAt(qsizetype position) const {
    const auto it = std::upper_bound(m_segments.begin(), m_segments.end(), position,
                                     [](qsizetype pos, const Segment& s) { return pos < s.start; });
    return size_t(std::distance(m_segments.begin(), it)) - 1;
}

// Makes a segment begin at the position and returns its index, or the segment count at the end of
// the text. Both halves carry equal attributes until the caller changes one, so a coalesce() must
// follow.
size_t AttributedString::splitAt(qsizetype position) {
    if (position >= m_text.size())
        return m_segments.size();
    const size_t index = segmentIndexAt(position);
    if (m_segments[index].start == position)
        return index;
    Segment copy{position, m_segments[index].attributes};
    m_segments.insert(m_segments.begin() + qsizetype(index) + 1, std::move(copy));
    return index + 1;
}

void AttributedString::coalesce(size_t first, size_t last) {
    // Merges equal neighbours among the segments first ... last (inclusive, clamped) in one linear pass.
    if (m_segments.size() < 2)
        return;
    last = std::min(last, m_segments.size() - 1);
    size_t write = std::max<size_t>(first, 1);
    // Each segment is compared with the last one kept, not with its old neighbour. For A A B B
    // with first = 1, the second A is dropped, the first B moves to index 1 and the last B is
    // dropped, leaving A B. A kept segment retains its own start, so the one before it grows over
    // the gap.
    for (size_t read = write; read <= last; ++read) {
        if (m_segments[read].attributes == m_segments[write - 1].attributes)
            continue;
        if (read != write)
            m_segments[write] = std::move(m_segments[read]);
        ++write;
    }
    m_segments.erase(m_segments.begin() + qsizetype(write), m_segments.begin() + qsizetype(last) + 1);
}

// The reference points into the segment list, so it must not be used after the string is changed.
// Outside the text it refers to a shared empty set, with an effective range of length 0.
const TextAttributes& AttributedString::attributesAt(qsizetype index, TextRange* effectiveRange) const {
    static const TextAttributes none;
    if (index < 0 || index >= m_text.size()) {
        if (effectiveRange)
            *effectiveRange = TextRange{index, 0};
        return none;
    }
    const size_t segment = segmentIndexAt(index);
    if (effectiveRange)
        *effectiveRange =
            TextRange{m_segments[segment].start, segmentEnd(segment) - m_segments[segment].start};
    return m_segments[segment].attributes;
}

QList<AttributeRun> AttributedString::runs(std::optional<TextRange> within) const {
    const TextRange range = clamped(within.value_or(wholeRange()));
    QList<AttributeRun> result;
    if (range.length == 0)
        return result;
    const qint64 end = rangeEnd(range);
    const size_t first = segmentIndexAt(range.location);
    result.reserve(qsizetype(segmentIndexAt(end - 1) - first + 1));
    for (size_t index = first; index < m_segments.size(); ++index) {
        const qint64 start = std::max<qint64>(m_segments[index].start, range.location);
        if (start >= end)
            break;
        const qint64 stop = std::min<qint64>(segmentEnd(index), end);
        result.append(AttributeRun{TextRange{start, stop - start}, m_segments[index].attributes});
    }
    return result;
}

QList<AttributeRun> AttributedString::ranges(AttributeKey key, std::optional<TextRange> within) const {
    // Runs are joined as the segments are read: only the first run of each joined range is copied.
    const TextRange range = clamped(within.value_or(wholeRange()));
    QList<AttributeRun> result;
    if (range.length == 0)
        return result;
    const qint64 end = rangeEnd(range);
    for (size_t index = segmentIndexAt(range.location); index < m_segments.size(); ++index) {
        const qint64 start = std::max<qint64>(m_segments[index].start, range.location);
        if (start >= end)
            break;
        const qint64 stop = std::min<qint64>(segmentEnd(index), end);
        // Segments have no gaps between them, so equal values for the key are enough to extend the
        // last range. Its other attributes are those of its first run and may not hold for the
        // rest.
        if (!result.isEmpty() &&
            TextAttributes::sameValue(result.back().attributes, m_segments[index].attributes, key))
            result.back().range.length += stop - start;
        else
            result.append(AttributeRun{TextRange{start, stop - start}, m_segments[index].attributes});
    }
    return result;
}

void AttributedString::modify(TextRange range, const std::function<void(TextAttributes&)>& change) {
    range = clamped(range);
    if (range.length == 0)
        return;
    const size_t first = splitAt(range.location);
    // Splitting the end second leaves `first` valid, because a new segment can only go in after
    // it.
    const size_t stop = splitAt(rangeEnd(range));
    for (size_t index = first; index < stop; ++index)
        change(m_segments[index].attributes);
    // Includes the segment just past the range, since the change may have made it equal to the
    // last one changed; `first` is likewise compared with the segment before it.
    coalesce(first, stop);
}

void AttributedString::transformRuns(const std::function<void(TextAttributes&, TextRange)>& change) {
    for (size_t index = 0; index < m_segments.size(); ++index) {
        const qsizetype start = m_segments[index].start;
        change(m_segments[index].attributes, TextRange{start, segmentEnd(index) - start});
    }
    // Merging waits until all runs are visited, so that indexes and ranges stay correct during the
    // loop.
    coalesce(1, m_segments.size());
}

void AttributedString::setAttributes(TextRange range, const TextAttributes& attributes) {
    modify(range, [&](TextAttributes& a) { a = attributes; });
}

void AttributedString::removeAttribute(AttributeKey key, TextRange range) {
    modify(range, [key](TextAttributes& a) { a.remove(key); });
}

void AttributedString::append(const QString& text, const TextAttributes& attributes) {
    if (text.isEmpty())
        return;
    const qsizetype start = m_text.size();
    m_text += text;
    if (m_segments.empty() || !(m_segments.back().attributes == attributes))
        m_segments.push_back(Segment{start, attributes});
}

void AttributedString::append(const AttributedString& other) {
    const qsizetype offset = m_text.size();
    m_text += other.m_text;
    for (const auto& segment : other.m_segments) {
        // Neighbours in the other string already differ, so this can skip only its first segment,
        // when it continues the attributes at the end of this one.
        if (!m_segments.empty() && m_segments.back().attributes == segment.attributes)
            continue;
        m_segments.push_back(Segment{offset + segment.start, segment.attributes});
    }
}

AttributedString AttributedString::substring(TextRange range) const {
    range = clamped(range);
    AttributedString result;
    result.m_text = m_text.mid(range.location, range.length);
    for (const auto& run : runs(range))
        result.m_segments.push_back(Segment{run.range.location - range.location, run.attributes});
    return result;
}

// Joins the text before the range, the replacement and the text after it; append() merges equal
// attributes at both seams. An empty range inserts.
void AttributedString::replace(TextRange range, const AttributedString& replacement) {
    range = clamped(range);
    AttributedString result = substring(TextRange{0, range.location});
    result.append(replacement);
    result.append(substring(TextRange{rangeEnd(range), m_text.size() - rangeEnd(range)}));
    *this = std::move(result);
}

// Comparing segment by segment is enough because equal neighbours are always merged: the same text
// with the same attributes has only one possible segment list.
bool AttributedString::operator==(const AttributedString& other) const {
    if (m_text != other.m_text || m_segments.size() != other.m_segments.size())
        return false;
    for (size_t index = 0; index < m_segments.size(); ++index) {
        if (m_segments[index].start != other.m_segments[index].start ||
            !(m_segments[index].attributes == other.m_segments[index].attributes))
            return false;
    }
    return true;
}

} // namespace varnik
