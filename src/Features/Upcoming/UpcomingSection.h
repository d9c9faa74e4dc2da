#pragma once

#include <QString>

#include <array>
#include <optional>

namespace varnik {

// The time sections of the Upcoming list, in their order on screen.
enum class UpcomingSection { overdue = 0, today, next3Days, next7Days, next2Weeks, later, reminderOnly };

inline constexpr std::array<UpcomingSection, 7> allUpcomingSections{
    UpcomingSection::overdue,     UpcomingSection::today,      UpcomingSection::next3Days,
    UpcomingSection::next7Days,   UpcomingSection::next2Weeks, UpcomingSection::later,
    UpcomingSection::reminderOnly};

// 0…6 give a section; any other number none.
std::optional<UpcomingSection> upcomingSectionFromRawValue(int value);
QString title(UpcomingSection section);

} // namespace varnik
