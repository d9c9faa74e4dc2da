/*
 * Splits link text by hand into scheme, host and path, with QUrl used only to refuse what its
 * strict mode cannot parse. The cuts run in a fixed order: scheme, query and fragment, path, then
 * user information and port. Percent-decoding comes last, so an encoded delimiter such as "%3F"
 * stays part of the path.
 */
#include "Shared/DeepLink.h"

#include <QUrl>

namespace varnik {

namespace {
bool isSchemeCharacter(QChar c, bool first) {
    const char16_t u = c.unicode();
    const bool letter = (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z');
    if (first)
        return letter;
    return letter || (u >= u'0' && u <= u'9') || u == u'+' || u == u'-' || u == u'.';
}

QString decoded(QStringView text) {
    return QUrl::fromPercentEncoding(text.toUtf8());
}
} // namespace

std::optional<DeepLink> DeepLink::parse(QStringView text) {
    if (text.isEmpty() || text.size() > maximumLength)
        return std::nullopt;
    if (!QUrl(text.toString(), QUrl::StrictMode).isValid())
        return std::nullopt;
    const qsizetype colon = text.indexOf(u':');
    if (colon <= 0)
        return std::nullopt;
    for (qsizetype i = 0; i < colon; ++i) {
        if (!isSchemeCharacter(text[i], i == 0))
            return std::nullopt;
    }
    QStringView rest = text.sliced(colon + 1);
    if (!rest.startsWith(u"//"))
        return std::nullopt;
    rest = rest.sliced(2);
    // Query and fragment end the path; neither matters to these links.
    const qsizetype end = [&] {
        // Starts from the full length, so a link with neither mark is kept whole. The earlier mark
        // wins: "/a#b?c" ends at "#".
        qsizetype at = rest.size();
        for (char16_t stop : {u'?', u'#'}) {
            const qsizetype found = rest.indexOf(stop);
            if (found >= 0 && found < at)
                at = found;
        }
        return at;
    }();
    rest = rest.first(end);
    const qsizetype slash = rest.indexOf(u'/');
    QStringView authority = slash < 0 ? rest : rest.first(slash);
    const QStringView path = slash < 0 ? QStringView() : rest.sliced(slash);
    // User information goes before the port is sought, because it may hold a colon itself:
    // "u:p@board:80" becomes "board:80", then "board".
    if (const qsizetype at = authority.lastIndexOf(u'@'); at >= 0)
        authority = authority.sliced(at + 1);
    // A bracketed IPv6 address contains colons, so it is left as it stands, including any port
    // after it.
    if (!authority.startsWith(u'[')) {
        if (const qsizetype port = authority.indexOf(u':'); port >= 0)
            authority = authority.first(port);
    }
    DeepLink link;
    link.scheme = text.first(colon).toString();
    link.host = decoded(authority);
    link.path = decoded(path);
    return link;
}

QStringList DeepLink::pathComponents() const {
    QStringList components;
    if (path.startsWith(QLatin1Char('/')))
        components.append(QStringLiteral("/"));
    // Works on the decoded path, so "/a%2Fb" yields "/", "a" and "b".
    for (const QString& name : path.split(QLatin1Char('/'), Qt::SkipEmptyParts))
        components.append(name);
    return components;
}

bool DeepLink::partsEqual(const QString& a, const QString& b) {
    return a == b || a.normalized(QString::NormalizationForm_C) == b.normalized(QString::NormalizationForm_C);
}

} // namespace varnik
