#include "Features/EntryRows/TodoScheduleButton.h"

#include "Features/Common/Popover.h"
#include "Features/EntryRows/EntryViewActions.h"
#include "Features/EntryRows/TodoScheduleEditor.h"
#include "Models/Entry.h"
#include "Services/EntryService.h"
#include "Shared/EntryContentLimit.h"
#include "Shared/EntryServiceError.h"

#include <QVBoxLayout>

namespace varnik {

TodoScheduleButton::TodoScheduleButton(Options options, QWidget* parent)
    : IconButton({.iconName = QStringLiteral("calendar"),
                  .title = tr("Schedule"),
                  .toolTip = tr("Schedule…"),
                  .color = QColor(0xff, 0x95, 0x00)},
                 parent)
    , m_options(std::move(options)) {
    connect(this, &QToolButton::clicked, this, &TodoScheduleButton::showEditor);
    setEntry(m_options.entry);
}

TodoScheduleButton::~TodoScheduleButton() {
    // The popover is built on the window rather than on the button, so the button has to end it
    // itself. The QPointer is null if it is already gone, and delete then does nothing.
    delete m_popover;
}

void TodoScheduleButton::setEntry(const BoardEntrySnapshot& entry) {
    m_options.entry = entry;
    setAccessibleName(tr("Schedule %1").arg(EntryContentLimit::preview(entry.content)));
}

bool TodoScheduleButton::isEditorShown() const {
    return m_popover && m_popover->isVisible();
}

void TodoScheduleButton::showEditor() {
    if (isEditorShown())
        return;
    // A closed popover may still be waiting for its deleteLater(), so it is removed before the
    // next one is built.
    delete m_popover;
    m_popover = new Popover(window());
    m_popover->setStaysOpenOnAnchorPress(true);
    auto* layout = new QVBoxLayout(m_popover->content());
    layout->setContentsMargins(0, 0, 0, 0);
    // The callbacks below hold this popover and copies of the environment and id, not members, so
    // they stay usable when the button is gone.
    const QPointer<Popover> popover = m_popover;
    const EntryViewEnvironment environment = m_options.environment;
    const QUuid entryID = m_options.entry.id;
    auto* editor = new TodoScheduleEditor(
        {.environment = environment,
         .original = m_options.entry.schedule,
         .onSave = [environment, entryID](const TodoSchedule& schedule) -> Status {
             if (!EntryViewActions::entry(environment, entryID))
                 return EntryServiceError::invalidSchedule;
             return EntryViewActions::run(environment, entryID, false,
                                          [&](const EntryService& service, Entry& entry) {
                                              return service.updateSchedule(entry, schedule, varnik::now());
                                          });
         },
         .onClose =
             [popover] {
                 if (popover)
                     popover->hide();
             }},
        m_popover);
    layout->addWidget(editor);
    connect(m_popover, &Popover::closed, this, [popover] {
        if (popover)
            popover->deleteLater();
    });
    m_popover->showAt(this);
}

} // namespace varnik
