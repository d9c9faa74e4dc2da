#pragma once

#include "Features/EntryRows/EntryViewEnvironment.h"
#include "Features/Upcoming/UpcomingController.h"

#include <QHash>
#include <QPointer>
#include <QWidget>

#include <functional>

class QLabel;
class QScrollArea;
class QVBoxLayout;

namespace varnik {

class ContentUnavailableView;
class UpcomingEntryRow;

// The Upcoming pane: every open scheduled todo in its time section, with keyboard selection, inline
// editing, completion kept visible for a moment and undoable deletion.
class UpcomingView : public QWidget {
    Q_OBJECT
public:
    struct Options {
        EntryViewEnvironment environment;
        // Shows the entry in its board (the window coordinator's navigation).
        std::function<void(const QUuid& entryID)> openEntry = [](const QUuid&) {};
    };

    explicit UpcomingView(Options options, QWidget* parent = nullptr);
    ~UpcomingView() override;

    UpcomingController& controller() { return *m_controller; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void rebuild();
    void showContextMenu(const QUuid& id, const QPoint& globalPosition);
    void showErrorIfAny();

    Options m_options;
    UpcomingController* m_controller = nullptr;
    QScrollArea* m_scroll = nullptr;
    QWidget* m_list = nullptr;
    QVBoxLayout* m_listLayout = nullptr;
    ContentUnavailableView* m_empty = nullptr;
    QHash<QUuid, QPointer<UpcomingEntryRow>> m_rows;
    QList<QPointer<QLabel>> m_headers;
    QList<QUuid> m_keyboardIDs;
    static constexpr qsizetype rowPage = 60;
    qsizetype m_rowLimit = rowPage;
    bool m_alertShown = false;
};

} // namespace varnik
