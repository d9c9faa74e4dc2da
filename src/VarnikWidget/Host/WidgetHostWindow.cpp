#include "VarnikWidget/Host/WidgetHostWindow.h"

#include "Shared/Translate.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QMenu>
#include <QMouseEvent>
#include <QVBoxLayout>
#include <QWindow>

namespace varnik {

WidgetHostWindow::WidgetHostWindow(QString instanceID, WidgetFamily family, QWidget* face)
    : QWidget(nullptr, flagsFor(QGuiApplication::platformName()))
    , m_instanceID(std::move(instanceID))
    , m_family(family)
    , m_face(face) {
    setAttribute(Qt::WA_DeleteOnClose, false);
    setWindowTitle(tr("Varnik Board Todos"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    face->setParent(this);
    layout->addWidget(face);
    setFixedSize(WidgetFamilies::size(family));
    // Presses anywhere on the face may start a move; the face itself only sees clicks.
    const auto children = face->findChildren<QWidget*>();
    face->installEventFilter(this);
    for (QWidget* child : children)
        child->installEventFilter(this);
}

Qt::WindowFlags WidgetHostWindow::flagsFor(const QString& platformName) {
    if (platformName.startsWith(QLatin1String("wayland")))
        return Qt::Window | Qt::FramelessWindowHint;
    return Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnBottomHint;
}

void WidgetHostWindow::place(QPoint position) {
    m_place = position;
    move(position);
}

void WidgetHostWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (QWindow* handle = windowHandle()) {
        handle->removeEventFilter(this);
        handle->installEventFilter(this);
    }
}

void WidgetHostWindow::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    m_settled = false;
}

bool WidgetHostWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == windowHandle()) {
        // While an X11 window manager takes the window into its frame, the toolkit may read the frame's
        // place before the frame has moved (its corner) and no later report corrects it. Once the window is
        // on the screen it is put where it was placed again, which the window manager then confirms.
        if (event->type() == QEvent::Expose && !m_settled && windowHandle()->isExposed()) {
            m_settled = true;
            if (m_place && pos() != *m_place)
                move(*m_place);
        }
        // Any button: window managers raise the window they pass a press to.
        if (event->type() == QEvent::MouseButtonPress)
            Q_EMIT mayHaveBeenRaised(m_instanceID);
        return QWidget::eventFilter(watched, event);
    }
    switch (event->type()) {
    case QEvent::ChildAdded: {
        // Rows come and go with each entry: watch new ones too.
        auto* child = static_cast<QChildEvent*>(event)->child();
        if (child->isWidgetType())
            child->installEventFilter(this);
        break;
    }
    case QEvent::MouseButtonPress: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton) {
            m_pressPosition = mouse->globalPosition().toPoint();
            m_pressWindowPosition = pos();
            m_dragging = false;
        }
        break;
    }
    case QEvent::MouseMove: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (!m_pressPosition || !(mouse->buttons() & Qt::LeftButton))
            break;
        const QPoint delta = mouse->globalPosition().toPoint() - *m_pressPosition;
        if (!m_dragging && delta.manhattanLength() >= QApplication::startDragDistance()) {
            m_dragging = true;
            // The window manager moves the window where it can; otherwise it follows the pointer here.
            if (windowHandle() && windowHandle()->startSystemMove()) {
                m_pressPosition.reset();
                return true;
            }
        }
        if (m_dragging) {
            move(m_pressWindowPosition + delta);
            return true;
        }
        break;
    }
    case QEvent::MouseButtonRelease: {
        const bool dragged = m_dragging;
        m_pressPosition.reset();
        m_dragging = false;
        // A drag is no click: the face does not open its link.
        if (dragged)
            return true;
        break;
    }
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

QMenu* WidgetHostWindow::makeMenu() {
    auto* menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    QMenu* add = menu->addMenu(tr("Add Widget"));
    for (const WidgetFamily family : WidgetFamilies::all()) {
        connect(add->addAction(WidgetFamilies::displayName(family)), &QAction::triggered, this,
                [this, family] { Q_EMIT addRequested(family); });
    }
    connect(menu->addAction(tr("Edit Widget…")), &QAction::triggered, this,
            [this] { Q_EMIT editRequested(m_instanceID); });
    menu->addSeparator();
    connect(menu->addAction(tr("Remove Widget")), &QAction::triggered, this,
            [this] { Q_EMIT removeRequested(m_instanceID); });
    return menu;
}

void WidgetHostWindow::contextMenuEvent(QContextMenuEvent* event) {
    makeMenu()->popup(event->globalPos());
    event->accept();
}

void WidgetHostWindow::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        Q_EMIT mayHaveBeenRaised(m_instanceID);
}

void WidgetHostWindow::moveEvent(QMoveEvent* event) {
    QWidget::moveEvent(event);
    // Until the window is on the screen its position is the one it was placed at, whatever is reported.
    // Standing where it was placed is no move of the person's: a place moved onto a smaller screen is not
    // recorded over the saved one.
    if (m_settled && pos() != m_place) {
        m_place = pos();
        Q_EMIT moved(m_instanceID, pos());
    }
}

} // namespace varnik
