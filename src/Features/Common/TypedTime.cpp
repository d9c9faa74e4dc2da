#include "Features/Common/TypedTime.h"

#include <QLocale>

namespace varnik {

namespace {

bool isSeparator(QChar c) {
    return c == u':' || c == u'.' || c == u' ' || c == u'h' || c == u'H';
}

// The half of the day a letter starts: "a" or the locale's AM text, "p" or its PM text.
std::optional<bool> meridiem(QChar c) {
    const QChar lower = c.toLower();
    const QLocale locale;
    const auto starts = [lower](const QString& text) {
        return !text.isEmpty() && text.front().toLower() == lower;
    };
    if (lower == u'p' || starts(locale.pmText()))
        return true;
    if (lower == u'a' || starts(locale.amText()))
        return false;
    return std::nullopt;
}

} // namespace

TypedTime::TypedTime(Options options)
    : m_options(options) {}

bool TypedTime::isTwelveHour(const QString& format) {
    return format.contains(QLatin1Char('a'), Qt::CaseInsensitive);
}

std::optional<TypedTime::Parts> TypedTime::read(const QString& typed) const {
    Parts parts{.inMinutes = m_options.start == Start::minutes};
    bool markerStarted = false;
    for (const QChar c : typed) {
        if (c.isDigit() && !markerStarted) {
            const int digit = c.digitValue();
            if (!parts.inMinutes) {
                // A second digit that would make no hour starts the minutes instead.
                if (parts.hours.size() < 2 &&
                    (parts.hours.isEmpty() || parts.hours.toInt() * 10 + digit <= 23)) {
                    parts.hours += QChar(u'0' + digit);
                    continue;
                }
                parts.inMinutes = true;
            }
            if (parts.minutes.size() == 2 ||
                (parts.minutes.size() == 1 && parts.minutes.toInt() * 10 + digit > 59))
                return std::nullopt;
            parts.minutes += QChar(u'0' + digit);
        } else if (isSeparator(c) && !markerStarted) {
            if (c == u' ' && !parts.hours.isEmpty() && parts.inMinutes)
                continue; // the space before a marker
            if (parts.inMinutes || parts.hours.isEmpty())
                return std::nullopt;
            parts.inMinutes = true;
        } else if (!markerStarted && meridiem(c)) {
            // On either clock. An hour of 13 or more is on the 24-hour clock already: a marker after it
            // is refused rather than read one way or the other.
            if (!parts.hours.isEmpty() && parts.hours.toInt() > 12)
                return std::nullopt;
            parts.pm = meridiem(c);
            markerStarted = true;
        } else if (markerStarted && (c.toLower() == u'm' || c == u'.')) {
            continue; // the rest of "pm", "p.m."
        } else {
            return std::nullopt;
        }
    }
    return parts;
}

bool TypedTime::type(QChar character) {
    if (!read(m_typed + character))
        return false;
    m_typed += character;
    return true;
}

bool TypedTime::erase() {
    if (m_typed.isEmpty())
        return false;
    m_typed.chop(1);
    return true;
}

bool TypedTime::isInMinutes() const {
    const auto parts = read(m_typed);
    return parts && (parts->inMinutes || parts->hours.size() == 2);
}

QTime TypedTime::time() const {
    const auto parts = read(m_typed);
    const QTime& from = m_options.from;
    if (!parts)
        return from;
    int hour = parts->hours.isEmpty() ? from.hour() : parts->hours.toInt();
    const int minute = parts->minutes.isEmpty() ? from.minute() : parts->minutes.toInt();
    // A marker sets the half of the day on either clock ("12:15 am" is just after midnight, "0:15 pm" just
    // after noon). Without one, a 12-hour clock keeps the half of the day the field showed, a 24-hour clock
    // takes the hour as typed; an hour past 12 is read on the 24-hour clock, and so is an hour of 0 without a
    // marker: just after midnight.
    if (parts->hours.isEmpty() || hour <= 12) {
        const bool typedZero = !parts->hours.isEmpty() && hour == 0;
        if (parts->pm)
            hour = hour % 12 + (*parts->pm ? 12 : 0);
        else if (m_options.twelveHour)
            hour = hour % 12 + (!typedZero && from.hour() >= 12 ? 12 : 0);
    }
    return QTime(hour, minute);
}

} // namespace varnik
