#pragma once

#include <QFrame>
#include <QPointer>

namespace varnik {

// A small window that floats under a control and closes on a click outside it or on Escape. It opens at its
// content's size and stays as tall as its content needs at that width through every change of the content:
// a section that opens or a caption that wraps onto another line grows it, and nothing inside is squeezed or
// cut off at its bottom.
class Popover : public QFrame {
    Q_OBJECT
public:
    explicit Popover(QWidget* parent = nullptr);

    // Shows the popover under `anchor` (above it when there is no room below), kept on its screen; placed
    // again each time its size changes while it shows.
    void showAt(QWidget* anchor);
    // Whether a press on the anchor leaves the popover open (by default it closes, as any press outside it).
    void setStaysOpenOnAnchorPress(bool stays) { m_staysOpenOnAnchorPress = stays; }

Q_SIGNALS:
    // Emitted once each time the popover is hidden, whichever way.
    void closed();

protected:
    bool event(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void place();
    void fitContent();

    QPointer<QWidget> m_anchor;
    bool m_staysOpenOnAnchorPress = false;
};

} // namespace varnik
