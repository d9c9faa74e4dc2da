/*
 * Draws a checkable button as a rounded track with a round knob. QAbstractButton keeps the checked
 * state and handles clicks and keys; painting reads that state, asks colors() for a matching pair
 * and places the knob at one end. The pair is worked out anew at each paint, so nothing has to be
 * refreshed when the palette changes.
 */
#include "Features/Common/ToggleSwitchButton.h"

#include "Features/Common/ControlContrast.h"

#include <QPainter>

namespace varnik {

ToggleSwitchButton::ToggleSwitchButton(const QString& accessibleName, QWidget* parent)
    : QAbstractButton(parent) {
    setCheckable(true);
    setAccessibleName(accessibleName);
    setText(accessibleName);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
}

QSize ToggleSwitchButton::sizeHint() const {
    return {30, 18};
}

ToggleSwitchButton::Colors ToggleSwitchButton::colors(const QPalette& palette, const QColor& background,
                                                      bool checked) {
    using ControlContrast::controlMinimum;
    const QColor text = palette.color(QPalette::WindowText);
    // Off: a grey between the background and the text; on: the accent, darkened or lightened where it is
    // too close to the background.
    const QColor track = checked ? ControlContrast::reaching(palette.color(QPalette::Highlight), text,
                                                             background, controlMinimum)
                                 : ControlContrast::reaching(background, text, background, controlMinimum);
    // A white knob on the usual tracks; whichever of the highlighted text and the background stands out more
    // from the track otherwise.
    const QColor light = palette.color(QPalette::HighlightedText);
    // The knob is compared with the final track colour, after its contrast adjustment, so the
    // track must be settled first. On a tie the highlighted text colour wins.
    const QColor knob = ControlContrast::ratio(light, track) >= ControlContrast::ratio(background, track)
                            ? light
                            : background;
    return {track, knob};
}

void ToggleSwitchButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF track = QRectF(rect()).adjusted(1, 1, -1, -1);
    const QPalette& palette = this->palette();
    const QWidget* under = parentWidget();
    // The role comes from the parent, whose surface shows around the track, but it is looked up in
    // the switch's own palette. Without a parent the window role serves.
    const QColor background = palette.color(under ? under->backgroundRole() : QPalette::Window);
    Colors shown = colors(palette, background, isChecked());
    if (!isEnabled()) {
        shown.track.setAlphaF(0.4f);
        shown.knob.setAlphaF(0.6f);
    }
    // The focus ring is the track's own outline; the one-pixel inset above leaves room for its
    // outer half of 0.75.
    painter.setPen(hasFocus() ? QPen(palette.color(QPalette::Highlight).darker(130), 1.5) : Qt::NoPen);
    painter.setBrush(shown.track);
    painter.drawRoundedRect(track, track.height() / 2, track.height() / 2);
    // At the hinted 30 by 18 the track is 28 by 16 and the knob 12 across: it starts at x 3 when
    // off and at 15 when on, 2 inside the track's edge either way.
    const double knob = track.height() - 4;
    const double x = isChecked() ? track.right() - knob - 2 : track.left() + 2;
    painter.setPen(Qt::NoPen);
    painter.setBrush(shown.knob);
    painter.drawEllipse(QRectF(x, track.top() + 2, knob, knob));
}

} // namespace varnik
