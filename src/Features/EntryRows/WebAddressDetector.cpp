#include "Features/EntryRows/WebAddressDetector.h"

#include <QRegularExpression>

namespace varnik::WebAddressDetector {

namespace {

// Only addresses that may be opened are found (http, https, mailto, and the two forms that imply them):
// "file:" or "javascript:" text stays plain text, so a click on it opens nothing.
const QRegularExpression& pattern() {
    static const QRegularExpression expression(
        QStringLiteral(R"re((?<![\w@.+/-])(https?://|mailto:)[^\s<>"]+)re"
                       R"re(|(?<![\w@.+/-])(www\.)[^\s<>"]+\.[^\s<>"]+)re"
                       R"re(|(?<![\w@.+/-])[\w.%+-]+@[\w-]+(?:\.[\w-]+)*\.[a-z]{2,}(?![\w@]))re"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption);
    return expression;
}

// The end of an address without the punctuation that closes the sentence around it; a closing bracket
// stays when the address opened it ("…/Thing_(lamp)").
qsizetype trimmedEnd(QStringView text, qsizetype start, qsizetype end) {
    constexpr QStringView closing = u")]}";
    constexpr QStringView opening = u"([{";
    while (end > start) {
        const QChar last = text[end - 1];
        if (QStringView(u".,;:!?'\"*").contains(last)) {
            --end;
            continue;
        }
        const qsizetype bracket = closing.indexOf(last);
        if (bracket >= 0) {
            const QStringView inside = text.mid(start, end - start);
            if (inside.count(opening[bracket]) < inside.count(last)) {
                --end;
                continue;
            }
        }
        break;
    }
    return end;
}

} // namespace

QList<Address> find(QStringView text) {
    // Every form holds a ':' or a '.': most paragraphs (a table's cells, a line of prose) are passed over
    // without running the expression.
    if (!text.contains(u':') && !text.contains(u'.'))
        return {};
    QList<Address> result;
    auto matches = pattern().globalMatch(text);
    while (matches.hasNext()) {
        const QRegularExpressionMatch match = matches.next();
        const qsizetype start = match.capturedStart();
        const qsizetype end = trimmedEnd(text, start, match.capturedEnd());
        const QStringView found = text.mid(start, end - start);
        QString href;
        if (match.capturedLength(1) > 0) {
            // A scheme with nothing after it is no address.
            if (found.size() <= match.capturedLength(1))
                continue;
            href = found.toString();
        } else if (match.capturedLength(2) > 0) {
            href = QStringLiteral("http://") + found.toString();
        } else {
            href = QStringLiteral("mailto:") + found.toString();
        }
        result.append(Address{start, end - start, href});
    }
    return result;
}

} // namespace varnik::WebAddressDetector
