// The code-metadata group: code runs travel through the stored RTF in a private destination that other RTF
// readers skip, guarded by a fingerprint of the plain text so that runs never land on another text.
#include "RichText/CodeSyntax.h"

#include "Shared/EntryContentLimit.h"

#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>

namespace varnik::CodeSyntax {

namespace {

// One code run as written in the JSON, in UTF-16 units. After parsing, its numbers are known to be
// integers but not yet to fit any text.
struct Run {
    qint64 location = 0;
    qint64 length = 0;
    QString language;
    bool block = false;
};

struct Metadata {
    QByteArray fingerprint;
    QList<Run> runs;
};

// Covers the characters and no attributes, so a change of formatting keeps the match while a
// change to the text breaks it.
QByteArray fingerprintOf(const QString& text) {
    return QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha256);
}

// Padded standard Base64 with nothing else in it: no line breaks, no whitespace, no other alphabet.
std::optional<QByteArray> strictBase64(const QByteArray& text) {
    if (text.size() % 4 != 0)
        return std::nullopt;
    // '=' is accepted at any position here; the decoder below judges whether the padding is well
    // placed. Empty input passes and decodes to empty bytes, which then fail as JSON.
    for (const char c : text) {
        const bool inAlphabet = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                                c == '+' || c == '/' || c == '=';
        if (!inAlphabet)
            return std::nullopt;
    }
    const auto decoded = QByteArray::fromBase64Encoding(text, QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return std::nullopt;
    return *decoded;
}

// isDouble() holds for any JSON number, so 3 and 3.0 pass and 3.5 does not. The bound lies just
// under 2^63, about 9.223e18, which keeps the cast below within range.
std::optional<qint64> jsonInteger(const QJsonValue& value) {
    if (!value.isDouble())
        return std::nullopt;
    const double number = value.toDouble();
    // Beyond 2^63 a double no longer names a 64-bit integer.
    if (!std::isfinite(number) || std::floor(number) != number || std::abs(number) >= 9.2e18)
        return std::nullopt;
    return qint64(number);
}

// All or nothing: one malformed run rejects the whole metadata, so a partial list never reaches
// the caller. Unknown extra keys are ignored.
std::optional<Metadata> parseMetadata(const QByteArray& json) {
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonObject object = document.object();
    const QJsonValue fingerprint = object.value(QLatin1String("fingerprint"));
    const QJsonValue runs = object.value(QLatin1String("runs"));
    if (!fingerprint.isString() || !runs.isArray())
        return std::nullopt;
    Metadata metadata;
    const auto digest = strictBase64(fingerprint.toString().toLatin1());
    if (!digest || fingerprint.toString().size() != fingerprint.toString().toLatin1().size())
        return std::nullopt;
    metadata.fingerprint = *digest;
    for (const auto& item : runs.toArray()) {
        if (!item.isObject())
            return std::nullopt;
        const QJsonObject run = item.toObject();
        const auto location = jsonInteger(run.value(QLatin1String("location")));
        const auto length = jsonInteger(run.value(QLatin1String("length")));
        const QJsonValue language = run.value(QLatin1String("language"));
        const QJsonValue block = run.value(QLatin1String("block"));
        if (!location || !length || !language.isString() || !block.isBool())
            return std::nullopt;
        metadata.runs.append(Run{*location, *length, language.toString(), block.toBool()});
    }
    return metadata;
}

} // namespace

// Shared by writer and reader so that both agree on the bytes. The trailing space ends the RTF
// control word and is not part of the payload.
const QByteArray& marker() {
    static const QByteArray bytes("{\\*\\varnikcode ");
    return bytes;
}

QByteArray storingMetadata(const QByteArray& rtf, const AttributedString& text) {
    QJsonArray runs;
    // The ranges cover text without a language too, hence the check below. The block flag is read
    // at the first character of each range.
    for (const auto& range : text.ranges(AttributeKey::codeLanguage)) {
        if (!range.attributes.codeLanguage)
            continue;
        runs.append(QJsonObject{{QStringLiteral("location"), range.range.location},
                                {QStringLiteral("length"), range.range.length},
                                {QStringLiteral("language"), *range.attributes.codeLanguage},
                                {QStringLiteral("block"), range.attributes.codeBlock}});
    }
    if (runs.isEmpty())
        return rtf;
    // The last closing brace ends the outermost RTF group, so inserting before it keeps the new
    // group inside the document: {\rtf1 x} becomes {\rtf1 x{\*\varnikcode ...}}. Without a brace
    // there is no such place and the RTF is returned as it came.
    const qsizetype lastBrace = rtf.lastIndexOf('}');
    if (lastBrace < 0)
        return rtf;
    const QJsonObject metadata{
        {QStringLiteral("fingerprint"), QString::fromLatin1(fingerprintOf(text.string()).toBase64())},
        {QStringLiteral("runs"), runs}};
    const QByteArray json = QJsonDocument(metadata).toJson(QJsonDocument::Compact);
    QByteArray result = rtf;
    result.insert(lastBrace, marker() + json.toBase64() + '}');
    return result;
}

AttributedString restoringMetadata(const QByteArray& stored, const AttributedString& text) {
    // The known languages come from the highlighter, which is started only for text that holds code.
    if (!stored.contains(marker()))
        return text;
    return restoringMetadata(stored, text, languages());
}

AttributedString restoringMetadata(const QByteArray& stored, const AttributedString& text,
                                   const QList<Language>& knownLanguages) {
    // Searches from the end, because that is where storingMetadata() puts its group.
    const qsizetype markerStart = stored.lastIndexOf(marker());
    if (markerStart < 0)
        return text;
    const qsizetype payloadStart = markerStart + marker().size();
    // Base64 contains no brace, so the first one after the marker ends the payload. The size is
    // checked before anything is copied or decoded.
    const qsizetype payloadEnd = stored.indexOf('}', payloadStart);
    if (payloadEnd < 0 || payloadEnd - payloadStart > EntryContentLimit::maximumEncodedSize)
        return text;
    const auto json = strictBase64(stored.mid(payloadStart, payloadEnd - payloadStart));
    if (!json)
        return text;
    const auto metadata = parseMetadata(*json);
    if (!metadata || metadata->fingerprint != fingerprintOf(text.string()))
        return text;

    const qint64 textLength = text.length();
    qint64 previousEnd = 0;
    // Checks every run before changing anything, so one bad run leaves the text exactly as it was.
    // Runs must be in order and not overlap; starting previousEnd at 0 also refuses negative
    // locations. The length is compared with the remaining space, as a sum of two large values
    // could overflow: in a text of 10, a run at 8 with length 3 fails because 3 exceeds 2.
    for (const auto& run : metadata->runs) {
        const bool known = std::any_of(knownLanguages.cbegin(), knownLanguages.cend(),
                                       [&](const Language& language) { return language.id == run.language; });
        if (run.location < previousEnd || run.length < 1 || run.location > textLength ||
            run.length > textLength - run.location || !known)
            return text;
        previousEnd = run.location + run.length;
    }

    AttributedString result = text;
    for (const auto& run : metadata->runs) {
        result.modify(TextRange{run.location, run.length}, [&](TextAttributes& a) {
            a.codeLanguage = run.language;
            // The flag is only ever switched on; a run stored as inline leaves an existing block
            // flag alone.
            if (run.block)
                a.codeBlock = true;
        });
    }
    return result;
}

} // namespace varnik::CodeSyntax
