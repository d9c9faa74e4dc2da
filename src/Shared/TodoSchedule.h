#pragma once

#include "Shared/Timestamp.h"

#include <QString>
#include <QTimeZone>

#include <optional>

namespace varnik {

// When a todo is due and when it reminds. An all-day due is a calendar day number (year × 10000 +
// month × 100 + day), so it names the same day in every zone; the others are points in time.
struct TodoSchedule {
    std::optional<qint64> dueDay;
    std::optional<Timestamp> dueDate;      // timed due; the end of the window when dueStartDate is set
    std::optional<Timestamp> dueStartDate; // start of a window ending at dueDate
    std::optional<Timestamp> reminderDate;

    bool isEmpty() const { return !dueDay && !dueDate && !dueStartDate && !reminderDate; }
    bool hasDue() const { return dueDay.has_value() || dueDate.has_value(); }

    // Whether the combination may be stored; independent of the user's zone.
    bool isValid() const;

    // The moment that orders and groups the todo: noon of the due day in the zone (else in UTC), or the
    // first representable of dueDate and reminderDate. A window is placed by its end.
    std::optional<Timestamp> effectiveDate(const QTimeZone& zone) const;

    // Noon of that day in the zone; absent when the number is no real date or the zone skipped that day.
    static std::optional<Timestamp> date(qint64 dayNumber, const QTimeZone& zone);
    // The day number on which the point falls in the zone; 0 when it is not representable.
    static qint64 day(Timestamp t, const QTimeZone& zone);
    // Finite and within distantPast … distantFuture.
    static bool valid(Timestamp t) { return isRepresentable(t); }

    // The short due text beside a todo (for example "Today · 9:30 AM"); absent without a usable due.
    std::optional<QString> dueLabel(Timestamp now, const QTimeZone& zone) const;
    // The sentence a screen reader speaks for the schedule; empty when there is nothing to say.
    QString accessibilityLabel(bool completed, Timestamp now, const QTimeZone& zone) const;

    // Field by field; two points in time are equal only when their seconds are equal (NaN never is).
    bool operator==(const TodoSchedule&) const = default;
};

} // namespace varnik
