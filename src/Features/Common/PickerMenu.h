#pragma once

#include <QComboBox>

namespace varnik {

// A picker shown as a menu: a combo box whose open list takes the keys typed into it. The toolkit's list
// closes (and chooses, on Return) while the key is still being checked for shortcuts, so the key press
// itself then reached the control under the list: Escape in the list inside a popover or a panel closed that
// too, and Return saved it. Here the list acts on the key press, and takes it.
class PickerMenu final : public QComboBox {
    Q_OBJECT
public:
    explicit PickerMenu(QWidget* parent = nullptr);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool m_handing = false;
};

} // namespace varnik
