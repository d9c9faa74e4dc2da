/*
 * Maps heading levels to and from the numbers, titles, sizes and spacing that go with them. The
 * trailing returns after each switch cover a level value outside the three enumerators.
 */
#include "RichText/HeadingLevel.h"

#include "RichText/TextFont.h"
#include "Shared/Translate.h"

namespace varnik {

std::optional<HeadingLevel> headingLevelFromRawValue(int value) {
    // Checked before the cast, since casting 4 would give a HeadingLevel that matches no
    // enumerator.
    if (value >= 1 && value <= 3)
        return HeadingLevel(value);
    return std::nullopt;
}

QString title(HeadingLevel level) {
    switch (level) {
    case HeadingLevel::one:
        return tr("Heading 1");
    case HeadingLevel::two:
        return tr("Heading 2");
    case HeadingLevel::three:
        return tr("Heading 3");
    }
    return {};
}

// RichTextSerializer::headingLevelForFont recognises headings by these exact sizes, so both must
// change together.
double headingFontSize(std::optional<HeadingLevel> level) {
    if (!level)
        return systemFontSize;
    switch (*level) {
    case HeadingLevel::one:
        return 20;
    case HeadingLevel::two:
        return 17;
    case HeadingLevel::three:
        return 15;
    }
    return systemFontSize;
}

double headingSpacingBefore(std::optional<HeadingLevel> level) {
    if (!level)
        return 0;
    switch (*level) {
    case HeadingLevel::one:
        return 12;
    case HeadingLevel::two:
        return 8;
    case HeadingLevel::three:
        return 4;
    }
    return 0;
}

} // namespace varnik
