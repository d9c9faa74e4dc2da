#pragma once

#include "RichText/AttributedString.h"

#include <QList>
#include <QString>

#include <optional>

namespace varnik {

// What the find bar of an editor finds: every place of the query in the text, ignoring case and diacritics
// as search does, and which of them is the current one. Ranges are UTF-16 offsets in the text searched.
class EditorFindState {
public:
    // The places of the query in the text, in order and apart; none for an empty query.
    static QList<TextRange> matches(QStringView text, QStringView query);

    // A new query or text: the current match becomes the first one at or after `from` (the caret), or the
    // first one when none is.
    void update(QStringView text, const QString& query, qsizetype from = 0);
    void next();
    void previous();

    const QList<TextRange>& ranges() const { return m_ranges; }
    std::optional<qsizetype> current() const { return m_current; }
    const QString& query() const { return m_query; }
    // "n of m" as the bar shows it: 0 of 0 without a match.
    QString countText() const;

private:
    QString m_query;
    QList<TextRange> m_ranges;
    std::optional<qsizetype> m_current;
};

} // namespace varnik
