#pragma once

#include "Shared/Timestamp.h"

#include <QDate>
#include <QTimeZone>

namespace varnik {

// Where days and weeks begin for the person: their time zone and first day of the week.
struct LocalCalendar {
    QTimeZone zone = QTimeZone::systemTimeZone();
    Qt::DayOfWeek firstDayOfWeek = Qt::Monday;

    // The system's zone and the locale's first weekday, read now.
    static LocalCalendar current();

    QDate date(Timestamp t) const;
    Timestamp startOfDay(const QDate& day) const;
    // The start of the day that contains t.
    Timestamp startOfDay(Timestamp t) const { return startOfDay(date(t)); }
    // The first day of the week that contains the day.
    QDate startOfWeek(const QDate& day) const;

    friend bool operator==(const LocalCalendar&, const LocalCalendar&) = default;
};

} // namespace varnik
