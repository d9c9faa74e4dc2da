/*
 * Sets a button's title colour when apply() is called and again whenever the button reports a
 * palette change. The colour is stored in the button's own palette, so a repaint causes one more
 * palette change, which ends at the comparison in paintAccent().
 */
#include "Features/Common/AccentTitleButton.h"

#include "Features/Common/ControlContrast.h"

#include <QAbstractButton>
#include <QEvent>

namespace varnik::AccentTitleButton {

namespace {

// Moved toward the window's text colour, not the button's: that one is set here.
void paintAccent(QAbstractButton& button) {
    QPalette palette = button.palette();
    const QColor accent = ControlContrast::reaching(palette.color(QPalette::Active, QPalette::Highlight),
                                                    palette.color(QPalette::Active, QPalette::WindowText),
                                                    palette.color(QPalette::Active, QPalette::Button),
                                                    ControlContrast::textMinimum);
    // The nested call that setPalette() below brings through the filter stops here, since both
    // groups then hold the accent.
    if (palette.color(QPalette::Active, QPalette::ButtonText) == accent &&
        palette.color(QPalette::Inactive, QPalette::ButtonText) == accent)
        return;
    palette.setColor(QPalette::Active, QPalette::ButtonText, accent);
    palette.setColor(QPalette::Inactive, QPalette::ButtonText, accent);
    button.setPalette(palette);
}

// Follows a change between the light and the dark palette.
class AccentText final : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // The cast holds because apply() installs this filter on buttons only.
        if (event->type() == QEvent::PaletteChange)
            paintAccent(static_cast<QAbstractButton&>(*watched));
        return false;
    }
};

} // namespace

void apply(QAbstractButton& button) {
    paintAccent(button);
    // The button is the filter's parent and deletes it.
    button.installEventFilter(new AccentText(&button));
}

} // namespace varnik::AccentTitleButton
