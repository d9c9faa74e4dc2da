/*
 * Lets the user pick files and attaches them to one entry in the background. A click opens a
 * chooser, whose accepted URLs go to attach(), the same path a caller can use directly.
 * m_attaching and the disabled button keep a second run from starting until the first one's result
 * has arrived, which ends with attachingFinished().
 */
#include "Features/EntryRows/EntryAttachmentButton.h"

#include "Features/Common/AlertDialog.h"
#include "Features/Common/FileChooserDialog.h"
#include "Features/EntryRows/EntryViewActions.h"
#include "Services/UserFacingError.h"
#include "Shared/AttachmentError.h"
#include "Shared/EntryContentLimit.h"

#include <QFileDialog>
#include <QFutureWatcher>

namespace varnik {

EntryAttachmentButton::EntryAttachmentButton(Options options, QWidget* parent)
    : IconButton({.iconName = QStringLiteral("paperclip"),
                  .title = tr("Attach Files…"),
                  .toolTip = tr("Attach files here or drop them onto the entry. Up to 3 files, 10 MB each.")},
                 parent)
    , m_options(std::move(options)) {
    connect(this, &QToolButton::clicked, this, &EntryAttachmentButton::choose);
    setEntry(m_options.entry);
}

EntryAttachmentButton::~EntryAttachmentButton() = default;

void EntryAttachmentButton::setEntry(const BoardEntrySnapshot& entry) {
    m_options.entry = entry;
    setAccessibleName(tr("Attach files to %1").arg(EntryContentLimit::preview(entry.content)));
}

void EntryAttachmentButton::choose() {
    // m_dialog is a QPointer, so it turns null once the chooser is destroyed; until then another
    // choose() does nothing.
    if (m_attaching || m_dialog)
        return;
    m_dialog = FileChooserDialog::make(window(), tr("Attach Files"));
    m_dialog->setFileMode(QFileDialog::ExistingFiles);
    m_dialog->setAcceptMode(QFileDialog::AcceptOpen);
    // Qt's own chooser (used where the desktop offers none) reports files, not URLs: read the choice on
    // accept.
    connect(m_dialog, &QDialog::accepted, this, [this, dialog = m_dialog] {
        if (dialog)
            attach(dialog->selectedUrls());
    });
    m_dialog->open();
}

void EntryAttachmentButton::setAttaching(bool attaching) {
    m_attaching = attaching;
    setEnabled(!attaching);
}

void EntryAttachmentButton::attach(const QList<QUrl>& urls) {
    // A call ignored here emits no attachingFinished(), so a caller must not wait for it.
    if (m_attaching || urls.isEmpty())
        return;
    setAttaching(true);
    auto* watcher = new QFutureWatcher<Status>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher] {
        watcher->deleteLater();
        // A cancelled future can finish without a result, and result() must not be called then; it
        // is reported as a cancellation instead.
        const Status status = watcher->future().resultCount() > 0 ? watcher->future().result()
                                                                  : Status(CancellationError::cancelled);
        setAttaching(false);
        if (!status)
            AlertDialog::show(this, tr("Unable to Attach Files"), UserFacingError::message(status.error()));
        Q_EMIT attachingFinished();
    });
    // Set after connecting, so that a future that is already finished is still noticed.
    watcher->setFuture(EntryViewActions::attachFiles(m_options.environment, m_options.entry.id, urls));
}

} // namespace varnik
