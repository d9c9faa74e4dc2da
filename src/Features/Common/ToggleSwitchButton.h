#pragma once

#include <QAbstractButton>

namespace varnik {

// A small on/off switch. The text is its accessible name; it is not drawn.
class ToggleSwitchButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit ToggleSwitchButton(const QString& accessibleName, QWidget* parent = nullptr);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace varnik
