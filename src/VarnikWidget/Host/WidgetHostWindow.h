#pragma once

#include "Platform/WidgetHosting/WidgetFamily.h"

#include <QPoint>
#include <QWidget>

#include <optional>

class QMenu;

namespace varnik {

// One widget on the desktop: a frameless window kept below the others that holds the plug-in's face.
// Dragging moves it; its context menu adds, edits and removes widgets.
class WidgetHostWindow final : public QWidget {
    Q_OBJECT
public:
    WidgetHostWindow(QString instanceID, WidgetFamily family, QWidget* face);

    const QString& instanceID() const { return m_instanceID; }
    WidgetFamily family() const { return m_family; }
    QWidget* face() const { return m_face; }

    // The window flags for this desktop session: keep-below (and no taskbar entry) on X11, an ordinary
    // frameless window on Wayland, whose compositors place and stack windows themselves.
    static Qt::WindowFlags flagsFor(const QString& platformName);

    // Puts the window at `position` and keeps it there while the window manager takes it in: it stands
    // there once shown, and `moved` reports only where it goes afterwards.
    void place(QPoint position);

Q_SIGNALS:
    void addRequested(varnik::WidgetFamily family);
    void editRequested(const QString& instanceID);
    void removeRequested(const QString& instanceID);
    void moved(const QString& instanceID, const QPoint& position);
    // A press or the keyboard focus reached the window: the window manager may have raised it over the
    // widgets placed after it.
    void mayHaveBeenRaised(const QString& instanceID);

protected:
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QMenu* makeMenu();

    QString m_instanceID;
    WidgetFamily m_family;
    QWidget* m_face;
    std::optional<QPoint> m_pressPosition;
    QPoint m_pressWindowPosition;
    bool m_dragging = false;
    std::optional<QPoint> m_place;
    // Shown on the screen since it was last shown: moves now are the window manager's or the person's.
    bool m_settled = false;
};

} // namespace varnik
