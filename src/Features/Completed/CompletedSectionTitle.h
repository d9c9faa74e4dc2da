#pragma once

#include <QDate>
#include <QLocale>
#include <QString>

namespace varnik {

// The header of one day of completed todos: "Today", "Yesterday", or the day, the full month name and
// the year in the locale's order, without the weekday (also for a day of the current year).
QString completedSectionTitle(const QDate& day, const QDate& today, const QLocale& locale = QLocale());

} // namespace varnik
