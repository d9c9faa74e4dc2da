/*
 * Searches a folded copy of the text and maps each hit back to offsets in the text as given.
 * update() stores the ranges and picks the current one, and next() and previous() then move
 * through them in a circle. The current index has a value exactly when there are ranges, which
 * keeps the modulo in both from dividing by zero.
 */
#include "Features/Editor/EditorFindState.h"

#include "Services/SearchMatcher.h"
#include "Shared/Translate.h"

namespace varnik {

QList<TextRange> EditorFindState::matches(QStringView text, QStringView query) {
    const QString needle = SearchMatcher::folded(query);
    if (needle.isEmpty())
        return {};
    // The text folded one character at a time, remembering where each folded unit came from, so a match
    // in the folded text maps back to the characters it covers.
    QString folded;
    // One entry for each folded unit: if the character at 3 folds to two units, both entries hold
    // 3.
    QList<qsizetype> origin;
    folded.reserve(text.size());
    origin.reserve(text.size());
    for (qsizetype at = 0; at < text.size();) {
        // A surrogate pair is folded as one character, since its halves mean nothing alone.
        const qsizetype units = text[at].isHighSurrogate() && at + 1 < text.size() ? 2 : 1;
        const QStringView character = text.mid(at, units);
        const QChar first = character.front();
        // ASCII needs only lower case, which spares a folding call for each such character.
        if (units == 1 && first.unicode() < 0x80) {
            folded.append(first.toLower());
            origin.append(at);
        } else {
            for (const QChar unit : SearchMatcher::folded(character)) {
                folded.append(unit);
                origin.append(at);
            }
        }
        at += units;
    }
    QList<TextRange> result;
    for (qsizetype found = folded.indexOf(needle); found >= 0;
         found = folded.indexOf(needle, found + needle.size())) {
        const qsizetype start = origin[found];
        // The end comes from the last matched unit's origin, not from the needle's length, since
        // folding can change the number of units.
        const qsizetype lastFrom = origin[found + needle.size() - 1];
        const qsizetype lastUnits = text[lastFrom].isHighSurrogate() && lastFrom + 1 < text.size() ? 2 : 1;
        // A combining mark after the last character belongs to it.
        qsizetype end = lastFrom + lastUnits;
        // With an e at 4 and a combining acute at 5, a match on the e ends at 6.
        while (end < text.size() && text[end].category() == QChar::Mark_NonSpacing)
            ++end;
        // Two hits can fall within one character that folds to several units; dropping the second
        // keeps the ranges apart.
        if (!result.isEmpty() && start < rangeEnd(result.constLast()))
            continue;
        result.append(TextRange{start, end - start});
    }
    return result;
}

void EditorFindState::update(QStringView text, const QString& query, qsizetype from) {
    m_query = query;
    m_ranges = matches(text, query);
    m_current.reset();
    if (m_ranges.isEmpty())
        return;
    // Stands when every match lies before `from`, so the search wraps to the start.
    m_current = 0;
    for (qsizetype index = 0; index < m_ranges.size(); ++index) {
        if (m_ranges[index].location >= from) {
            m_current = index;
            break;
        }
    }
}

void EditorFindState::next() {
    if (m_current)
        m_current = (*m_current + 1) % m_ranges.size();
}

void EditorFindState::previous() {
    // Adding the size first keeps the sum from going negative: from 0 of 5 ranges, (0 + 5 - 1) % 5
    // gives 4, the last.
    if (m_current)
        m_current = (*m_current + m_ranges.size() - 1) % m_ranges.size();
}

QString EditorFindState::countText() const {
    return tr("%1 of %2").arg(m_current ? *m_current + 1 : 0).arg(m_ranges.size());
}

} // namespace varnik
