/*
 * Turns the appearance preference into one of two fixed palettes and sets it on the whole
 * application. A change of the preference, or of the desktop's choice while the preference follows
 * the system, leads to apply(), which settles the dark flag and then sets the matching palette.
 * The constructor only connects, so nothing is applied until the first call or change.
 */
#include "App/AppearanceController.h"

#include "AppState/AppPreferences.h"

#include <QApplication>
#include <QStyle>
#include <QStyleHints>

namespace varnik {

AppearanceController::AppearanceController(AppPreferences& preferences, QObject* parent)
    : QObject(parent)
    , m_preferences(preferences) {
    connect(&preferences, &AppPreferences::appearanceChanged, this, &AppearanceController::apply);
}

QPalette AppearanceController::lightPalette() {
    QPalette palette;
    palette.setColor(QPalette::Window, QColor(0xf5, 0xf5, 0xf7));
    palette.setColor(QPalette::WindowText, QColor(0x1d, 0x1d, 0x1f));
    palette.setColor(QPalette::Base, Qt::white);
    palette.setColor(QPalette::AlternateBase, QColor(0xf0, 0xf0, 0xf2));
    palette.setColor(QPalette::Text, QColor(0x1d, 0x1d, 0x1f));
    palette.setColor(QPalette::PlaceholderText, QColor(0x6e, 0x6e, 0x73));
    palette.setColor(QPalette::Button, QColor(0xf5, 0xf5, 0xf7));
    palette.setColor(QPalette::ButtonText, QColor(0x1d, 0x1d, 0x1f));
    palette.setColor(QPalette::Highlight, QColor(0x25, 0x63, 0xeb));
    palette.setColor(QPalette::HighlightedText, Qt::white);
    palette.setColor(QPalette::ToolTipBase, Qt::white);
    palette.setColor(QPalette::ToolTipText, QColor(0x1d, 0x1d, 0x1f));
    palette.setColor(QPalette::Link, QColor(0x25, 0x63, 0xeb));
    // setColor without a group writes the colour to all groups, so the disabled colours must come
    // after the general ones; set earlier, they would be overwritten.
    palette.setColor(QPalette::Disabled, QPalette::Text, QColor(0xa1, 0xa1, 0xa6));
    palette.setColor(QPalette::Disabled, QPalette::WindowText, QColor(0xa1, 0xa1, 0xa6));
    palette.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(0xa1, 0xa1, 0xa6));
    return palette;
}

QPalette AppearanceController::darkPalette() {
    QPalette palette;
    palette.setColor(QPalette::Window, QColor(0x24, 0x24, 0x27));
    palette.setColor(QPalette::WindowText, QColor(0xe8, 0xe8, 0xed));
    palette.setColor(QPalette::Base, QColor(0x1c, 0x1c, 0x1e));
    palette.setColor(QPalette::AlternateBase, QColor(0x2c, 0x2c, 0x2e));
    palette.setColor(QPalette::Text, QColor(0xe8, 0xe8, 0xed));
    palette.setColor(QPalette::PlaceholderText, QColor(0x98, 0x98, 0x9d));
    palette.setColor(QPalette::Button, QColor(0x2c, 0x2c, 0x2e));
    palette.setColor(QPalette::ButtonText, QColor(0xe8, 0xe8, 0xed));
    palette.setColor(QPalette::Highlight, QColor(0x3b, 0x82, 0xf6));
    palette.setColor(QPalette::HighlightedText, Qt::white);
    palette.setColor(QPalette::ToolTipBase, QColor(0x2c, 0x2c, 0x2e));
    palette.setColor(QPalette::ToolTipText, QColor(0xe8, 0xe8, 0xed));
    palette.setColor(QPalette::Link, QColor(0x60, 0xa5, 0xfa));
    // The shades a style uses for bevels and outlines are given here too, which lightPalette()
    // does not do. They run from Light down to Shadow, arranged around the dark window colour.
    palette.setColor(QPalette::Light, QColor(0x3a, 0x3a, 0x3c));
    palette.setColor(QPalette::Midlight, QColor(0x33, 0x33, 0x36));
    palette.setColor(QPalette::Mid, QColor(0x2a, 0x2a, 0x2d));
    palette.setColor(QPalette::Dark, QColor(0x18, 0x18, 0x1a));
    palette.setColor(QPalette::Shadow, Qt::black);
    palette.setColor(QPalette::Disabled, QPalette::Text, QColor(0x6e, 0x6e, 0x73));
    palette.setColor(QPalette::Disabled, QPalette::WindowText, QColor(0x6e, 0x6e, 0x73));
    palette.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(0x6e, 0x6e, 0x73));
    return palette;
}

void AppearanceController::setDesktopPrefersDark(std::optional<bool> prefersDark) {
    // An unchanged report stops here, so the application is not given the same palette again.
    if (m_desktopPrefersDark == prefersDark)
        return;
    m_desktopPrefersDark = prefersDark;
    // The choice is remembered even under a fixed light or dark preference, so a later switch to
    // the system setting uses it at once.
    if (m_preferences.appearance() == AppPreferences::Appearance::system)
        apply();
}

void AppearanceController::apply() {
    switch (m_preferences.appearance()) {
    case AppPreferences::Appearance::light:
        m_dark = false;
        break;
    case AppPreferences::Appearance::dark:
        m_dark = true;
        break;
    case AppPreferences::Appearance::system:
        // A desktop that states no preference gets the light palette.
        m_dark = m_desktopPrefersDark.value_or(false);
        break;
    }
    // Set after the flag, so code that reacts to the palette change reads an isDark() that matches
    // it.
    QApplication::setPalette(m_dark ? darkPalette() : lightPalette());
}

} // namespace varnik
