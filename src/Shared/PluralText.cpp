/*
 * Formats a count through ICU's MessageFormat, trying the translated message first, then the
 * English one, then the bare number, so an unreadable pattern still yields text.
 */
#include "Shared/PluralText.h"

#include "Shared/Translate.h"

#include <QLocale>

#include <unicode/fmtable.h>
#include <unicode/locid.h>
#include <unicode/msgfmt.h>

#include <optional>

namespace varnik {

namespace {

std::optional<QString> formatted(const QString& message, const icu::Locale& locale, qint64 count) {
    UErrorCode status = U_ZERO_ERROR;
    // QString and ICU both hold UTF-16, so no conversion is needed; the length counts code units,
    // not characters.
    const icu::UnicodeString pattern(reinterpret_cast<const char16_t*>(message.utf16()),
                                     static_cast<int32_t>(message.size()));
    const icu::MessageFormat format(pattern, locale, status);
    const icu::Formattable arguments[] = {icu::Formattable(static_cast<int64_t>(count))};
    icu::UnicodeString result;
    icu::FieldPosition ignored;
    format.format(arguments, 1, result, ignored, status);
    // ICU calls do nothing once status holds a failure, so this one check also covers a pattern
    // that failed to parse.
    if (U_FAILURE(status))
        return std::nullopt;
    return QString(reinterpret_cast<const QChar*>(result.getBuffer()), result.length());
}

} // namespace

QString trCount(const char* message, qint64 count) {
    const QLocale locale;
    // ICU reads "en_GB" as Qt writes it; the C locale is English.
    const icu::Locale icuLocale(locale.language() == QLocale::C ? "en"
                                                                : locale.name().toLatin1().constData());
    if (const auto text = formatted(tr(message), icuLocale, count))
        return *text;
    // A translation ICU cannot read: the English message still says it.
    if (const auto text = formatted(QString::fromUtf8(message), icu::Locale::getEnglish(), count))
        return *text;
    // Reached only when both patterns fail; the digits are plain, not the locale's.
    return QString::number(count);
}

} // namespace varnik
