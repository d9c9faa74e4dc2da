#pragma once

#include <QList>
#include <QObject>
#include <QPointer>

class QWidget;

namespace varnik {

// Keeps the hover look of widgets true to the pointer across menus and modal dialogs. While a popup or a
// modal dialog has the pointer, the toolkit tells the widgets under the pointer neither that it left them
// nor, once the popup closed, that it moved on elsewhere: a row keeps its handle, a sidebar row its grey
// fill, until the pointer enters it again. So the widgets under the pointer are remembered when a popup or
// a modal dialog opens; once none is open, each of them the pointer is no longer over is told it left,
// then and at the pointer's first move (after which the toolkit follows the pointer again).
// One per application, installed on it.
class HoverRepair final : public QObject {
    Q_OBJECT
public:
    explicit HoverRepair(QObject* parent = nullptr);
    ~HoverRepair() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    static bool takesThePointer(const QWidget& window);
    void rememberUnderPointer();
    // Tells each remembered widget not under `global` (a position on the screen) that the pointer left.
    void settle(const QPoint& global);

    QList<QPointer<QWidget>> m_remembered;
    bool m_awaitsMove = false;
};

} // namespace varnik
