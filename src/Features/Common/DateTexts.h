#pragma once

#include "Shared/Timestamp.h"

#include <QString>
#include <QTimeZone>

namespace varnik {

// Dates and times as the entry rows write them, in the user's locale and the given zone.
namespace DateTexts {

// "Jun 10, 2025, 9:30 AM" in the locale's order and short forms.
QString abbreviatedDateTime(Timestamp t, const QTimeZone& zone);
// The same order and short forms as a date and time field's display format: "MMM d, yyyy, h:mm AP".
QString dateTimeFieldFormat();
// Its two halves: the date ("MMM d, yyyy") and the time ("h:mm AP").
QString dateFieldFormat();
QString timeFieldFormat();
// "9:30 AM".
QString shortTime(Timestamp t, const QTimeZone& zone);
// Day, abbreviated month, hour and minute only, in the locale's order: "Jun 10, 9:30 AM".
QString dayMonthTime(Timestamp t, const QTimeZone& zone);

} // namespace DateTexts

} // namespace varnik
