#include "Features/Common/FocuslessScrollBar.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QMouseEvent>
#include <QPointer>
#include <QScrollBar>
#include <QWindow>

#include <utility>

namespace varnik::FocuslessScrollBar {

namespace {

// Qt hands the focus to the nearest parent taking clicks (a list's pane) before a press reaches the bar
// or any filter on it: the focus is noted as the window receives the press and handed back as the bar
// does, so an open editor keeps the keys and goes on.
class PressKeepsFocus final : public QObject {
public:
    static void install() { static const QPointer<PressKeepsFocus> installed = new PressKeepsFocus(qApp); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::MouseButtonPress)
            return false;
        if (watched->isWindowType()) {
            const auto* press = static_cast<const QMouseEvent*>(event);
            QWidget* target = widgetUnder(*static_cast<QWindow*>(watched), press->position().toPoint());
            const bool kept = isScrollBar(target) && target->focusPolicy() == Qt::NoFocus;
            m_bar = kept ? target : nullptr;
            m_focused = kept ? QApplication::focusWidget() : nullptr;
            return false;
        }
        if (m_bar && watched == m_bar) {
            const QPointer<QWidget> focused = std::exchange(m_focused, nullptr);
            m_bar = nullptr;
            if (focused && QApplication::focusWidget() != focused &&
                focused->window() == static_cast<QWidget*>(watched)->window())
                focused->setFocus(Qt::OtherFocusReason);
        }
        return false;
    }

private:
    static QWidget* widgetUnder(const QWindow& window, QPoint at) {
        for (QWidget* shown : QApplication::topLevelWidgets()) {
            if (shown->windowHandle() == &window)
                return shown->childAt(at);
        }
        return nullptr;
    }

    explicit PressKeepsFocus(QObject* parent)
        : QObject(parent) {
        qApp->installEventFilter(this);
    }

    QPointer<QWidget> m_bar;
    QPointer<QWidget> m_focused;
};

} // namespace

void keepAway(QAbstractScrollArea& area) {
    area.verticalScrollBar()->setFocusPolicy(Qt::NoFocus);
    area.horizontalScrollBar()->setFocusPolicy(Qt::NoFocus);
    // A press that no child takes gives the focus to the nearest parent taking clicks, which for a press on
    // a scroll bar is the area itself.
    area.setFocusPolicy((area.focusPolicy() & Qt::TabFocus) ? Qt::TabFocus : Qt::NoFocus);
    PressKeepsFocus::install();
}

bool isScrollBar(const QWidget* widget) {
    return qobject_cast<const QScrollBar*>(widget) != nullptr;
}

} // namespace varnik::FocuslessScrollBar
