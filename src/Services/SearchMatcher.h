#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <optional>

namespace varnik {

// A query's words, folded once, tested against many texts. Case and diacritics are ignored; a word matches
// anywhere in the text, also inside a longer word.
class SearchMatcher {
public:
    explicit SearchMatcher(const QString& query);

    bool isEmpty() const { return m_words.isEmpty(); }
    // The folded words: two matchers with the same words match the same texts.
    const QStringList& words() const { return m_words; }
    // True when the text holds every word (always, for a query without words).
    bool matches(QStringView text) const;
    // The same test for UTF-8 text kept for searching (see foldedUtf8): plain ASCII as it stands, any other
    // text folded.
    bool matchesAscii(QByteArrayView ascii) const;
    bool matchesFolded(QByteArrayView foldedUtf8) const;
    // The test for UTF-8 text as it is stored, given its folded form when it has one (see foldedUtf8).
    bool matchesUtf8(QByteArrayView utf8, const std::optional<QByteArray>& folded) const {
        return folded ? matchesFolded(*folded) : matchesAscii(utf8);
    }

    // The text as it is compared: canonically decomposed, fully case folded (so "ß" is "ss"), combining
    // marks dropped.
    static QString folded(QStringView text);
    // The folded form of UTF-8 text, as UTF-8; absent for plain ASCII, whose folding is only its case.
    static std::optional<QByteArray> foldedUtf8(QByteArrayView utf8);

private:
    QStringList m_words;
    QList<QByteArray> m_utf8Words;
    mutable QString m_buffer; // reused between texts so a scan allocates once
};

} // namespace varnik
