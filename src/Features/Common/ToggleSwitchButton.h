#pragma once

#include <QAbstractButton>

namespace varnik {

// A small on/off switch. The text is its accessible name; it is not drawn.
class ToggleSwitchButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit ToggleSwitchButton(const QString& accessibleName, QWidget* parent = nullptr);

    QSize sizeHint() const override;

    struct Colors {
        QColor track;
        QColor knob;
    };
    // The track stands out from `background` and the knob from the track (3:1 or more), on and off, in
    // any palette.
    static Colors colors(const QPalette& palette, const QColor& background, bool checked);

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace varnik
