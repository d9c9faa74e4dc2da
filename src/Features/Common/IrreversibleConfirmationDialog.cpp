/*
 * Gives a button red text and keeps it red: showDestructive colours it once, then a filter on the
 * button picks the red again at each palette change.
 */
#include "Features/Common/IrreversibleConfirmationDialog.h"

#include <QEvent>
#include <QPushButton>

namespace varnik::IrreversibleConfirmationDialog {

namespace {

void paintRed(QPushButton& button) {
    QPalette palette = button.palette();
    // Contrast 4.9 on the dark button face, 5.2 on the light one.
    const QColor red = palette.color(QPalette::Button).lightness() < 128 ? QColor(0xff, 0x69, 0x61)
                                                                         : QColor(0xc4, 0x2b, 0x1c);
    // The setPalette call below raises a PaletteChange that comes back here through the filter;
    // finding the red already in place ends the loop.
    if (palette.color(QPalette::Active, QPalette::ButtonText) == red)
        return;
    // The disabled group is not set, so a disabled button does not turn red.
    palette.setColor(QPalette::Active, QPalette::ButtonText, red);
    palette.setColor(QPalette::Inactive, QPalette::ButtonText, red);
    button.setPalette(palette);
}

// Follows a change between the light and the dark palette.
class RedText final : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::PaletteChange)
            paintRed(static_cast<QPushButton&>(*watched));
        return false;
    }
};

} // namespace

void showDestructive(QPushButton& button) {
    paintRed(button);
    // The button owns the filter, so both go together.
    button.installEventFilter(new RedText(&button));
}

} // namespace varnik::IrreversibleConfirmationDialog
