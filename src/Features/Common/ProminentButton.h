#pragma once

#include <QPushButton>

namespace varnik {

// A push button in the bordered prominent style: its title in the highlighted text colour on a rounded fill
// of the accent colour, paler while it cannot be pressed and darker while pressed. It reads the palette when
// it paints, so it follows a switch between light and dark.
class ProminentButton final : public QPushButton {
    Q_OBJECT
public:
    using QPushButton::QPushButton;

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace varnik
