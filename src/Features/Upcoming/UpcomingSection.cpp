/*
 * Maps plain integers to the sections of the Upcoming list and gives each section its translated
 * heading.
 */
#include "Features/Upcoming/UpcomingSection.h"

#include <QCoreApplication>

namespace varnik {

std::optional<UpcomingSection> upcomingSectionFromRawValue(int value) {
    // The range check comes before the cast to size_t, which would turn -1 into a huge index. With
    // seven sections, 6 gives reminderOnly and 7 gives nothing.
    if (value < 0 || value >= int(allUpcomingSections.size()))
        return std::nullopt;
    return allUpcomingSections[size_t(value)];
}

QString title(UpcomingSection section) {
    switch (section) {
    case UpcomingSection::overdue:
        return QCoreApplication::translate("UpcomingSection", "Overdue");
    case UpcomingSection::today:
        return QCoreApplication::translate("UpcomingSection", "Today");
    case UpcomingSection::next3Days:
        return QCoreApplication::translate("UpcomingSection", "Next 3 days");
    case UpcomingSection::next7Days:
        return QCoreApplication::translate("UpcomingSection", "Next 7 days");
    case UpcomingSection::next2Weeks:
        return QCoreApplication::translate("UpcomingSection", "Next 2 weeks");
    case UpcomingSection::later:
        return QCoreApplication::translate("UpcomingSection", "Later");
    case UpcomingSection::reminderOnly:
        return QCoreApplication::translate("UpcomingSection", "Past Reminders");
    }
    // Reached only by a value outside the enumerators, since each case above returns.
    return {};
}

} // namespace varnik
