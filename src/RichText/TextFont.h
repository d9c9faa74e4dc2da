#pragma once

namespace varnik {

// Body text has a fixed logical size, never the desktop's font size, so that heading sizes stay
// distinguishable from body text.
inline constexpr double systemFontSize = 13.0;
// The distance between the default tab stops of shown and edited text (a list item's marker and words).
inline constexpr double defaultTabInterval = 28.0;

enum class FontRole {
    system,     // the desktop's proportional interface font
    monospaced, // the desktop's fixed-pitch font
};

// A font as rich text stores it: a role, a point size and the traits that carry meaning. Family and
// weight beyond bold are not kept.
struct TextFont {
    FontRole role = FontRole::system;
    double pointSize = systemFontSize;
    bool bold = false;
    bool italic = false;

    bool isFixedPitch() const { return role == FontRole::monospaced; }

    static TextFont system(double size = systemFontSize, bool bold = false) {
        return TextFont{FontRole::system, size, bold, false};
    }
    static TextFont monospaced(double size = systemFontSize) {
        return TextFont{FontRole::monospaced, size, false, false};
    }

    bool operator==(const TextFont&) const = default;
};

} // namespace varnik
