#pragma once

#include <QString>

#include <array>
#include <optional>

namespace varnik {

// A heading is recognised from its font (bold at a heading size), not stored as an attribute of its own.
enum class HeadingLevel { one = 1, two = 2, three = 3 };

inline constexpr std::array<HeadingLevel, 3> allHeadingLevels{HeadingLevel::one, HeadingLevel::two,
                                                              HeadingLevel::three};

inline int rawValue(HeadingLevel level) {
    return int(level);
}
// 1, 2 or 3 give a level; any other number gives none (body text).
std::optional<HeadingLevel> headingLevelFromRawValue(int value);

// "Heading 1", "Heading 2", "Heading 3", localised.
QString title(HeadingLevel level);

// The point size a level's text gets (20, 17, 15), or the body size without a level.
double headingFontSize(std::optional<HeadingLevel> level);
// The paragraph spacing before a level's paragraphs (12, 8, 4 points), 0 for body text.
double headingSpacingBefore(std::optional<HeadingLevel> level);

} // namespace varnik
