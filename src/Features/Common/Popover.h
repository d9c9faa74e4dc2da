#pragma once

#include <QFrame>
#include <QPointer>

class QScrollArea;

namespace varnik {

// A small window that floats under a control and closes on a click outside it or on Escape. It lies wholly
// inside the control's window (and its screen): under the control where it fits, else above it, else
// wherever in the window it fits. It opens at its content's size and stays as tall as its content needs at
// that width through every change of the content: a section that opens or a caption that wraps onto another
// line grows it, and nothing inside is squeezed or cut off at its bottom. Content taller than the window
// scrolls inside the popover, which then takes the window's whole height; the wheel scrolls it over any
// control inside, except a focused field or list that steps or scrolls by the wheel itself.
class Popover : public QFrame {
    Q_OBJECT
public:
    explicit Popover(QWidget* parent = nullptr);

    // What the popover shows: give this its layout and widgets.
    QWidget* content() const { return m_content; }
    // Shows the popover at `anchor`; placed again each time its size changes while it shows.
    void showAt(QWidget* anchor);
    // Whether a press on the anchor leaves the popover open (by default it closes, as any press outside it).
    void setStaysOpenOnAnchorPress(bool stays) { m_staysOpenOnAnchorPress = stays; }

Q_SIGNALS:
    // Emitted once each time the popover is hidden, whichever way.
    void closed();

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // Where the popover may lie: its anchor's window on the screen, or the screen without an anchor.
    QRect room() const;
    void place();
    void fitContent();
    // Whether the wheel over `widget`, inside the content, is the control's own rather than the popover's.
    bool keepsWheel(const QWidget& widget) const;

    QPointer<QWidget> m_anchor;
    QScrollArea* m_scroll = nullptr;
    QWidget* m_content = nullptr;
    bool m_staysOpenOnAnchorPress = false;
};

} // namespace varnik
