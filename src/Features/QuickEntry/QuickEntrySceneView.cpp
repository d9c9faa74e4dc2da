/*
 * Fills the window's state with a fixed sample draft, lets the event loop bring the panel up to
 * date and grabs the panel as a pixmap. For the schedule scene it then opens the toolbar's popover
 * and paints it over that image.
 */
#include "Features/QuickEntry/QuickEntrySceneView.h"

#include "Features/QuickEntry/QuickEntryState.h"
#include "Features/QuickEntry/QuickEntryToolbar.h"
#include "Features/QuickEntry/QuickEntryWindow.h"
#include "Shared/Timestamp.h"

#include <QCoreApplication>
#include <QPainter>
#include <QTimeZone>

namespace varnik::QuickEntrySceneView {

namespace {

// Handling one event can post others, such as a layout followed by a repaint, so the queue is
// processed several times.
void settle() {
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}

} // namespace

QPixmap draw(QuickEntryWindow& window, const QString& scene) {
    if (scene != QLatin1String("todo") && scene != QLatin1String("text") &&
        scene != QLatin1String("schedule"))
        return {};
    window.show();
    QuickEntryState& state = window.state();
    const QTimeZone zone = QTimeZone::systemTimeZone();
    if (scene == QLatin1String("text")) {
        state.setEntryType(EntryType::text);
        state.setContent(QStringLiteral("Notes from the planning meeting\nShip the beta on Friday; "
                                        "Mara owns the release notes."));
        state.setAttachments(
            {EntryAttachment{QUuid::createUuid(), QStringLiteral("meeting-agenda.pdf"),
                             QByteArray(2048, 'x')},
             EntryAttachment{QUuid::createUuid(),
                             QStringLiteral("a-rather-long-file-name-for-the-budget-2027.xlsx"),
                             QByteArray(4096, 'x')}});
    } else {
        state.setEntryType(EntryType::todo);
        state.setContent(QStringLiteral("Buy oat milk\nCall the bank about the new card"));
        const Timestamp tomorrow = now() + 86'400;
        // The due day is the local calendar day 24 hours from now, and the reminder comes 25 hours
        // from now.
        state.setSchedule(
            TodoSchedule{.dueDay = TodoSchedule::day(tomorrow, zone), .reminderDate = tomorrow + 3'600});
    }
    settle();
    QPixmap image = window.panel()->grab();
    if (scene == QLatin1String("schedule")) {
        QuickEntryToolbar& toolbar = window.view()->toolbar();
        toolbar.showSchedule();
        settle();
        if (QWidget* popover = toolbar.schedulePopover()) {
            // The popover is a window of its own, so the panel's grab does not include it. Its
            // screen position is mapped into the panel's coordinates, and whatever falls outside
            // the panel's image is cut off.
            QPainter painter(&image);
            painter.drawPixmap(window.panel()->mapFromGlobal(popover->pos()), popover->grab());
        }
    }
    return image;
}

} // namespace varnik::QuickEntrySceneView
