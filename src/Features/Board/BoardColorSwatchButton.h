#pragma once

#include <QAbstractButton>
#include <QColor>

namespace varnik {

// One 30-point swatch of the icon colour picker: a tinted rounded square, with a check mark while it is
// the board's colour (the Default swatch shows a half-filled circle otherwise).
class BoardColorSwatchButton final : public QAbstractButton {
    Q_OBJECT
public:
    struct Options {
        QColor color; // invalid for Default: the text colour
        bool isDefault = false;
        bool isSelected = false;
        QString title;
    };

    explicit BoardColorSwatchButton(Options options, QWidget* parent = nullptr);

    QSize sizeHint() const override { return {30, 30}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Options m_options;
};

} // namespace varnik
