/*
 * Builds a light and a dark palette from five colours each and sets the one the desktop asks for
 * on the whole application, once when following starts and again whenever the scheme changes.
 */
#include "VarnikWidget/Host/WidgetHostPalette.h"

#include "Platform/Appearance/DesktopColorScheme.h"

#include <QApplication>

namespace varnik::WidgetHostPalette {

namespace {

QPalette make(QColor window, QColor text, QColor secondary, QColor base, QColor accent) {
    QPalette palette;
    for (const auto role : {QPalette::Window, QPalette::Button})
        palette.setColor(role, window);
    for (const auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        palette.setColor(role, text);
    palette.setColor(QPalette::Base, base);
    palette.setColor(QPalette::AlternateBase, window);
    palette.setColor(QPalette::PlaceholderText, secondary);
    palette.setColor(QPalette::Highlight, accent);
    palette.setColor(QPalette::HighlightedText, Qt::white);
    // setColor without a group fills the active, inactive and disabled groups alike, so these
    // disabled colours must be set after the loops above, which would otherwise overwrite them.
    palette.setColor(QPalette::Disabled, QPalette::Text, secondary);
    palette.setColor(QPalette::Disabled, QPalette::ButtonText, secondary);
    palette.setColor(QPalette::Disabled, QPalette::WindowText, secondary);
    return palette;
}

// A scheme that is neither dark nor light leaves the palette as it stands.
void apply(DesktopColorScheme::Scheme scheme) {
    if (scheme == DesktopColorScheme::Scheme::dark)
        QApplication::setPalette(dark());
    else if (scheme == DesktopColorScheme::Scheme::light)
        QApplication::setPalette(light());
}

} // namespace

QPalette light() {
    return make(QColor(0xfb, 0xfb, 0xfd), QColor(0x1d, 0x1d, 0x1f), QColor(0x6e, 0x6e, 0x73), Qt::white,
                QColor(0x25, 0x63, 0xeb));
}

QPalette dark() {
    return make(QColor(0x26, 0x26, 0x29), QColor(0xe8, 0xe8, 0xed), QColor(0x98, 0x98, 0x9d),
                QColor(0x1c, 0x1c, 0x1e), QColor(0x3b, 0x82, 0xf6));
}

void follow(DesktopColorScheme& scheme) {
    apply(scheme.scheme());
    // With qApp as the context the connection ends with the application, so the application object
    // must exist before this call.
    QObject::connect(&scheme, &DesktopColorScheme::schemeChanged, qApp, &apply);
}

} // namespace varnik::WidgetHostPalette
