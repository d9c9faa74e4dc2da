#pragma once

#include "RichText/TextAttributes.h"
#include "Shared/EntryContentLimit.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace varnik {

// A maximal range of one attribute value (or of all attributes), with the attributes at its start.
struct AttributeRun {
    TextRange range;
    TextAttributes attributes;
};

// Text with attribute runs: the canonical in-memory form of formatted text. Offsets and ranges count
// UTF-16 code units of the plain string. Ranges outside the text are clamped to it.
class AttributedString {
public:
    AttributedString() = default;
    explicit AttributedString(QString text, const TextAttributes& attributes = {});

    const QString& string() const { return m_text; }
    qsizetype length() const { return m_text.size(); }
    bool isEmpty() const { return m_text.isEmpty(); }
    TextRange wholeRange() const { return TextRange{0, m_text.size()}; }

    // The attributes at a character (index inside the text), and optionally the maximal range around it
    // with the same attributes.
    const TextAttributes& attributesAt(qsizetype index, TextRange* effectiveRange = nullptr) const;

    // Maximal ranges of equal attributes, in text order.
    QList<AttributeRun> runs(std::optional<TextRange> within = std::nullopt) const;
    // Maximal ranges of an equal value for one key (adjacent runs with equal values form one range);
    // each carries the attributes at its first character.
    QList<AttributeRun> ranges(AttributeKey key, std::optional<TextRange> within = std::nullopt) const;

    void modify(TextRange range, const std::function<void(TextAttributes&)>& change);
    // Changes the attributes of every run in place (given each run's range), in one linear pass; use it
    // rather than one modify() per run, which costs quadratic time on texts with many runs.
    void transformRuns(const std::function<void(TextAttributes&, TextRange)>& change);
    void setAttributes(TextRange range, const TextAttributes& attributes);
    void removeAttribute(AttributeKey key, TextRange range);
    void removeAttribute(AttributeKey key) { removeAttribute(key, wholeRange()); }

    void append(const AttributedString& other);
    void append(const QString& text, const TextAttributes& attributes);
    void replace(TextRange range, const AttributedString& replacement);
    void remove(TextRange range) { replace(range, AttributedString()); }
    AttributedString substring(TextRange range) const;

    bool operator==(const AttributedString& other) const;

private:
    struct Segment {
        qsizetype start;
        TextAttributes attributes;
    };

    TextRange clamped(TextRange range) const;
    qsizetype segmentEnd(size_t index) const;
    size_t segmentIndexAt(qsizetype position) const;
    size_t splitAt(qsizetype position);
    void coalesce(size_t first, size_t last);

    QString m_text;
    std::vector<Segment> m_segments; // sorted by start, first at 0; empty exactly when the text is
};

inline qint64 rangeEnd(TextRange range) {
    return range.location + range.length;
}

} // namespace varnik
