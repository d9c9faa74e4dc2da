/*
 * Shows one entry's attachments as a grid of chips and carries out what the chips ask for.
 * setEntry() leads to reload(), which decodes the stored bytes into m_attachments and rebuilds the
 * chips unless the bytes are unchanged; layoutChips() then places them for the current width.
 * Moves, removals and drops go to the entry through EntryViewActions and leave m_attachments
 * alone, so the chips follow with the next setEntry(). Two flags guard the longer steps:
 * m_isDragging postpones reloads while a drag's nested event loop runs, and m_isDropping refuses
 * further drops until the current one has finished.
 */
#include "Features/EntryRows/EntryAttachmentsView.h"

#include "Features/Common/AlertDialog.h"
#include "Features/Common/CaptionFont.h"
#include "Features/Common/FileChooserDialog.h"
#include "Features/Common/SymbolPixmap.h"
#include "Features/EntryRows/AttachmentChipView.h"
#include "Features/EntryRows/AttachmentOpening.h"
#include "Features/EntryRows/AttachmentStripLayout.h"
#include "Features/EntryRows/EntryFileDrop.h"
#include "Features/EntryRows/EntryViewActions.h"
#include "Features/EntryRows/WidgetVisibility.h"
#include "Models/Entry.h"
#include "Services/EntryService.h"
#include "Services/UserFacingError.h"
#include "Shared/AttachmentError.h"
#include "Shared/FileSafety.h"

#include <QDesktopServices>
#include <QDrag>
#include <QFileDialog>
#include <QFutureWatcher>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMimeData>
#include <QPointer>
#include <QResizeEvent>
#include <QVBoxLayout>

namespace varnik {

namespace {

// The desktop's opener refused the file.
enum class OpenerError { refused = 256 };

} // namespace

// Supplies the domain and text for OpenerError::refused, which openCopy() hands to showError() as
// an Error.
template <> struct ErrorTraits<OpenerError> {
    static QString domain() { return QStringLiteral("Opener"); }
    static QString description(OpenerError) { return QStringLiteral("The file could not be opened."); }
};

// Builds the warning, the grid and the caption once; reload() later only switches which of them
// are visible.
EntryAttachmentsView::EntryAttachmentsView(Options options, QWidget* parent)
    : QWidget(parent)
    , m_options(std::move(options)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(5);
    m_unreadable = new QWidget(this);
    auto* unreadable = new QHBoxLayout(m_unreadable);
    unreadable->setContentsMargins(0, 0, 0, 0);
    auto* warning = new QLabel(m_unreadable);
    warning->setPixmap(SymbolPixmap::make(QStringLiteral("exclamationmark.triangle"),
                                          palette().color(QPalette::PlaceholderText), 12,
                                          devicePixelRatioF()));
    auto* unreadableText = new QLabel(tr("Attachments could not be read."), m_unreadable);
    unreadableText->setTextFormat(Qt::PlainText);
    unreadableText->setForegroundRole(QPalette::PlaceholderText);
    unreadable->addWidget(warning);
    unreadable->addWidget(unreadableText, 1);
    layout->addWidget(m_unreadable);
    m_grid = new QWidget(this);
    m_gridLayout = new QGridLayout(m_grid);
    m_gridLayout->setContentsMargins(0, 0, 0, 0);
    m_gridLayout->setSpacing(int(AttachmentStripLayout::spacing));
    m_gridLayout->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    layout->addWidget(m_grid);
    m_caption = new QLabel(tr("Up to 3 files per entry · 10 MB per file"), this);
    m_caption->setTextFormat(Qt::PlainText);
    m_caption->setWordWrap(true); // a narrow row (the Desktop Board's) shows it on two lines
    m_caption->setForegroundRole(QPalette::PlaceholderText);
    m_caption->setFont(CaptionFont::smaller(m_caption->font(), 2));
    layout->addWidget(m_caption);
    // Comes last because reload() uses every widget made above.
    setEntry(m_options.entry);
}

EntryAttachmentsView::~EntryAttachmentsView() = default;

void EntryAttachmentsView::setEntry(const BoardEntrySnapshot& entry) {
    m_options.entry = entry;
    // Chips stay as they are while one of them is being dragged: the drag loop runs inside it.
    if (m_isDragging) {
        // The new entry is already stored, so however many updates arrive during a drag,
        // startDrag() needs just one reload afterwards.
        m_reloadAfterDrag = true;
        return;
    }
    reload();
}

void EntryAttachmentsView::reload() {
    const Entry* stored = EntryViewActions::entry(m_options.environment, m_options.entry.id);
    // An entry that is not found is treated like one without attachments, which hides the strip.
    std::optional<QByteArray> data = stored ? stored->attachmentData() : std::nullopt;
    // m_loaded is needed for the first call: m_storedData starts as none, which equals the data of
    // an entry without attachments, and returning then would leave the strip's visibility unset.
    if (m_loaded && data == m_storedData)
        return;
    m_loaded = true;
    m_storedData = std::move(data);
    if (!m_storedData) {
        // An empty list, not none: none in m_attachments means that the stored data could not be
        // decoded.
        m_attachments = QList<EntryAttachment>();
    } else {
        auto decoded = EntryAttachment::decode(m_storedData);
        m_attachments = decoded ? std::optional(*decoded) : std::nullopt;
    }
    // Three outcomes: without data the whole strip is hidden, with readable data the grid and
    // caption show, and with unreadable data only the warning does.
    WidgetVisibility::set(*this, m_storedData.has_value());
    WidgetVisibility::set(*m_unreadable, !m_attachments);
    WidgetVisibility::set(*m_grid, m_attachments.has_value());
    WidgetVisibility::set(*m_caption, m_attachments.has_value());
    rebuildChips();
}

void EntryAttachmentsView::rebuildChips() {
    // Deleted later rather than at once, since a signal of one of these chips may still be running
    // further up the stack.
    for (AttachmentChipView* chip : std::as_const(m_chips))
        chip->deleteLater();
    m_chips.clear();
    m_dropIndicator.reset();
    if (!m_attachments)
        return;
    const qsizetype count = m_attachments->size();
    for (qsizetype index = 0; index < count; ++index) {
        const EntryAttachment& attachment = m_attachments->at(index);
        auto* chip = new AttachmentChipView(
            {.acceptsDrops = [this] { return acceptsDrops(); },
             .drop =
                 [this](const QMimeData& mime, const QUuid& relativeTo, EntryPlacement placement) {
                     return dropAttachments(mime, relativeTo, placement);
                 },
             .id = attachment.id,
             .filename = attachment.filename,
             .size = attachment.data.size(),
             .canMoveEarlier = index > 0,
             .canMoveLater = index + 1 < count},
            m_grid);
        connect(chip, &AttachmentChipView::openRequested, this, &EntryAttachmentsView::openAttachment);
        connect(chip, &AttachmentChipView::saveAsRequested, this, &EntryAttachmentsView::saveAttachmentAs);
        connect(chip, &AttachmentChipView::moveRequested, this, &EntryAttachmentsView::moveAttachment);
        connect(chip, &AttachmentChipView::removeRequested, this, &EntryAttachmentsView::removeAttachment);
        connect(chip, &AttachmentChipView::dragRequested, this, &EntryAttachmentsView::startDrag);
        connect(chip, &AttachmentChipView::dropIndicatorRequested, this,
                &EntryAttachmentsView::setDropIndicator);
        connect(chip, &AttachmentChipView::dragLeft, this, &EntryAttachmentsView::clearDropIndicator);
        m_chips.append(chip);
    }
    layoutChips();
}

int EntryAttachmentsView::columnCount() const {
    return m_columns;
}

int EntryAttachmentsView::gridWidth(int width) const {
    // The rows indent the strip with contents margins: the chips fit in what is left.
    const QMargins margins = contentsMargins();
    // Margins wider than the strip give 0 rather than a negative width, and forWidth() then raises
    // that to 1.
    return std::max(0, width - margins.left() - margins.right());
}

void EntryAttachmentsView::layoutChips() {
    const auto layout = AttachmentStripLayout::forWidth(gridWidth(width()));
    m_columns = layout.columns;
    m_columnWidth = layout.columnWidth;
    // All chips leave the grid before any is placed again, because a new column count changes the
    // cells of those after the first row.
    for (AttachmentChipView* chip : std::as_const(m_chips))
        m_gridLayout->removeWidget(chip);
    for (qsizetype index = 0; index < m_chips.size(); ++index) {
        AttachmentChipView* chip = m_chips.at(index);
        chip->setChipWidth(int(layout.columnWidth));
        // Fills row by row: with 2 columns, index 2 lands in row 1, column 0. m_columns is at
        // least 1, so the division is valid.
        m_gridLayout->addWidget(chip, int(index / m_columns), int(index % m_columns));
        // Qt keeps a child hidden when it is created under a parent that is already visible, so a
        // new chip has to be shown explicitly.
        WidgetVisibility::set(*chip, true);
    }
}

void EntryAttachmentsView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    relayoutIfNeeded();
}

// Changing the contents margins alters the room for the chips without resizing the widget, so
// resizeEvent() alone would miss it.
void EntryAttachmentsView::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::ContentsRectChange)
        relayoutIfNeeded();
}

// Skips the work when the result is the same: every width from 725 to 1089 gives 2 columns of 360,
// whereas below 360 each pixel changes the chip width.
void EntryAttachmentsView::relayoutIfNeeded() {
    const auto layout = AttachmentStripLayout::forWidth(gridWidth(width()));
    if (layout.columns != m_columns || layout.columnWidth != m_columnWidth)
        layoutChips();
}

// The pointer leads into m_attachments and is valid only until the next reload(); whatever is
// needed after that must be copied. Returns null for an unknown id or an unreadable list.
const EntryAttachment* EntryAttachmentsView::attachment(const QUuid& id) const {
    if (!m_attachments)
        return nullptr;
    for (const EntryAttachment& candidate : *m_attachments) {
        if (candidate.id == id)
            return &candidate;
    }
    return nullptr;
}

void EntryAttachmentsView::showError(const Error& error) {
    AlertDialog::show(this, tr("Unable to Update Attachment"), UserFacingError::message(error));
}

// Opens a plain document directly and puts an alert in front of anything that mayRunCode()
// reports. An id that is no longer in the list is ignored.
void EntryAttachmentsView::openAttachment(const QUuid& id) {
    const EntryAttachment* found = attachment(id);
    if (!found)
        return;
    if (!AttachmentOpening::mayRunCode(found->filename, found->data)) {
        openCopy(*found);
        return;
    }
    // Programs, scripts and launchers could run what arrived in a backup: ask first.
    const EntryAttachment copy = *found;
    // The buttons may be pressed after a reload or after the strip is gone. Open uses the copied
    // attachment, the one the alert named, while Save As looks the id up again and does nothing if
    // it has been removed.
    const QPointer<EntryAttachmentsView> strip(this);
    AlertDialog::show(
        this, tr("Open “%1”?").arg(copy.filename),
        tr("This file can run a program on this computer. Open it only if you trust where it came from, or "
           "save "
           "a copy instead."),
        {{.title = tr("Cancel"), .role = AlertDialog::Button::Role::cancel},
         {.title = tr("Save As…"),
          .action =
              [strip, id] {
                  if (strip)
                      strip->saveAttachmentAs(id);
              }},
         {.title = tr("Open"), .role = AlertDialog::Button::Role::destructive, .action = [strip, copy] {
              if (strip)
                  strip->openCopy(copy);
          }}});
}

// Programs get a temporary file, so edits made there do not reach the stored attachment.
void EntryAttachmentsView::openCopy(const EntryAttachment& attachment) {
    const auto url = attachment.temporaryCopy();
    if (!url) {
        showError(url.error());
        return;
    }
    // True means only that the desktop took the request; a program that fails later is not
    // reported here.
    if (!QDesktopServices::openUrl(*url))
        showError(OpenerError::refused);
}

void EntryAttachmentsView::saveAttachmentAs(const QUuid& id) {
    const EntryAttachment* found = attachment(id);
    if (!found)
        return;
    auto* dialog = FileChooserDialog::make(window(), tr("Save As"));
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->selectFile(found->filename);
    // The data is captured when the chooser opens, so a removal or reload while the user picks a
    // path does not change what is written.
    connect(dialog, &QFileDialog::fileSelected, this,
            [strip = QPointer<EntryAttachmentsView>(this), data = found->data](const QString& path) {
                // An ordinary document, never executable whatever it holds.
                const Status written = FileSafety::writeFileAtomically(path, data, 0644);
                if (!written && strip)
                    strip->showError(written.error());
            });
    dialog->open();
}

// Moves the attachment past the neighbour `by` places away. In A, B, C, moving B by -1 takes A as
// the anchor and places B before it; by 1 takes C and places B after it.
void EntryAttachmentsView::moveAttachment(const QUuid& id, int by) {
    if (!m_attachments)
        return;
    qsizetype index = -1;
    for (qsizetype i = 0; i < m_attachments->size(); ++i) {
        if (m_attachments->at(i).id == id) {
            index = i;
            break;
        }
    }
    const qsizetype anchor = index + by;
    // The index needs its own check: for an unknown id it is -1, and moving by 1 would make the
    // anchor 0, which looks valid. Moves past either end are ignored.
    if (index < 0 || anchor < 0 || anchor >= m_attachments->size())
        return;
    // Both ids are held by value, so they outlast a reload that replaces m_attachments during the
    // change.
    const QUuid anchorID = m_attachments->at(anchor).id;
    const QUuid entryID = m_options.entry.id;
    const Status status = EntryViewActions::run(
        m_options.environment, entryID, true, [&](const EntryService& service, Entry& entry) {
            // The entry is both source and target here; dropAttachments() makes the same call with
            // a source that may be another entry.
            return service.moveAttachment(id, entryID, entry, anchorID,
                                          by < 0 ? EntryPlacement::before : EntryPlacement::after,
                                          varnik::now());
        });
    if (!status)
        showError(status.error());
}

void EntryAttachmentsView::removeAttachment(const QUuid& id) {
    const Status status = EntryViewActions::run(m_options.environment, m_options.entry.id, true,
                                                [&](const EntryService& service, Entry& entry) {
                                                    return service.removeAttachment(id, entry, varnik::now());
                                                });
    if (!status)
        showError(status.error());
}

// Runs one drag from start to end and returns only when it is over. The copy's URLs are registered
// by EntryFileDrop::startDrag() and must be given back through dragEnded().
void EntryAttachmentsView::startDrag(const QUuid& id) {
    const EntryAttachment* found = attachment(id);
    if (!found || m_isDragging)
        return;
    auto mime = EntryFileDrop::startDrag(*found, m_options.entry.id);
    if (!mime) {
        showError(mime.error());
        return;
    }
    // Read before the drag takes over the mime data, which may no longer exist when exec()
    // returns.
    const QList<QUrl> urls = (*mime)->urls();
    auto* drag = new QDrag(this);
    drag->setMimeData(mime->release());
    // Set before exec(), whose event loop can deliver a setEntry() that would otherwise delete the
    // chip being dragged.
    m_isDragging = true;
    const QPointer<EntryAttachmentsView> strip(this);
    // Whatever another program answers (a file manager may report a move), the attachment stays: only
    // a drop inside this application moves it, through the entry service.
    (void)drag->exec(Qt::CopyAction | Qt::MoveAction, Qt::CopyAction);
    // Comes before the check of the strip, so the pending copy is forgotten even if the strip was
    // destroyed during the drag. Left registered, it would still count as a drag under way.
    EntryFileDrop::dragEnded(urls);
    // No member may be touched past this point if the strip went away in the nested loop.
    if (!strip)
        return;
    m_isDragging = false;
    // Reads and clears the flag in one step, so the next drag starts without a postponed reload.
    if (std::exchange(m_reloadAfterDrag, false))
        reload();
}

bool EntryAttachmentsView::acceptsDrops() const {
    return isEnabled() && !m_isDropping;
}

// Passes the indicator to all chips, so the one that matches shows it and the others drop theirs;
// none clears every chip.
void EntryAttachmentsView::setDropIndicator(std::optional<AttachmentDropIndicator> indicator) {
    m_dropIndicator = indicator;
    for (AttachmentChipView* chip : std::as_const(m_chips)) {
        chip->setDropIndicator(indicator && indicator->id == chip->attachmentID()
                                   ? std::optional(indicator->placement)
                                   : std::nullopt);
    }
}

void EntryAttachmentsView::clearDropIndicator(const QUuid& id) {
    if (m_dropIndicator && m_dropIndicator->id == id)
        setDropIndicator(std::nullopt);
}

// Checks the URLs, then tries them as a move of an attachment, and attaches them as new files only
// if they are not one. Once work has begun the result is true, even when it fails: the error is
// shown here. A refused drop returns false and emits no dropFinished().
bool EntryAttachmentsView::dropAttachments(const QMimeData& mime, const QUuid& relativeTo,
                                           EntryPlacement placement) {
    if (!acceptsDrops() || mime.urls().isEmpty())
        return false;
    // From here on each way out has to call finish(), or the strip would go on refusing drops.
    m_isDropping = true;
    // Captured by value in the watcher's handler too, as it outlives this call. The flag is
    // cleared before an error is shown or dropFinished() is emitted, so a listener can drop again
    // at once.
    const auto finish = [this](const Status& status) {
        setDropIndicator(std::nullopt);
        m_isDropping = false;
        if (!status)
            showError(status.error());
        Q_EMIT dropFinished();
    };
    const auto urls = EntryFileDrop::loadURLs(mime, EntryAttachment::maximumCount);
    if (!urls) {
        finish(urls.error());
        return true;
    }
    // Asked before attaching: one of our own drags also carries an ordinary file URL and would
    // otherwise be added as a second copy.
    const auto moved = EntryFileDrop::move(*urls, mime);
    if (!moved) {
        finish(moved.error());
        return true;
    }
    if (const auto payload = *moved) {
        const Status status = EntryViewActions::run(
            m_options.environment, m_options.entry.id, true, [&](const EntryService& service, Entry& entry) {
                // The payload names the entry the drag came from, so this covers both reordering
                // within the strip and moving from another entry.
                return service.moveAttachment(payload->attachmentID, payload->entryID, entry, relativeTo,
                                              placement, varnik::now());
            });
        finish(status);
        return true;
    }
    // Attaching goes on after this returns, with m_isDropping still set. The strip is the
    // connection's context, so finish() is not called once the strip is destroyed.
    auto* watcher = new QFutureWatcher<Status>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [watcher, finish] {
        watcher->deleteLater();
        // Without a result the future was cancelled, and finish() gets that as its status.
        finish(watcher->future().resultCount() > 0 ? watcher->future().result()
                                                   : Status(CancellationError::cancelled));
    });
    watcher->setFuture(EntryViewActions::attachFiles(m_options.environment, m_options.entry.id, *urls));
    return true;
}

} // namespace varnik
