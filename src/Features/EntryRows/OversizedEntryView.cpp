/*
 * Stands in for the editor when an entry's text is too large for it, showing a short preview with
 * ways to copy or export the whole. The snapshot feeds the preview, while copying and exporting
 * look the stored entry up again by its id at the moment of the click. Copying falls back to the
 * snapshot when the entry is gone; exporting then does nothing. The export bytes are fixed before
 * the file dialog opens and written once a path is chosen.
 */
#include "Features/EntryRows/OversizedEntryView.h"

#include "AppState/AppPreferences.h"

#include "Features/Common/AlertDialog.h"
#include "Features/Common/CaptionFont.h"
#include "Features/Common/FileChooserDialog.h"
#include "Features/Common/SymbolPixmap.h"
#include "Features/EntryRows/EntryViewActions.h"
#include "Features/EntryRows/OversizedEntryExport.h"
#include "Models/Entry.h"
#include "Services/UserFacingError.h"
#include "Shared/EntryContentLimit.h"

#include <QClipboard>
#include <QFileDialog>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtMath>

namespace varnik {

OversizedEntryView::OversizedEntryView(Options options, QWidget* parent)
    : QWidget(parent)
    , m_options(std::move(options)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    // Wraps anywhere (an oversized text may be one unbroken run) and shows at most six lines.
    m_preview = new QPlainTextEdit(this);
    m_preview->setReadOnly(true);
    m_preview->setFrameShape(QFrame::NoFrame);
    m_preview->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    m_preview->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_preview->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_preview->setFocusPolicy(Qt::NoFocus);
    m_preview->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // A right click on the text is one on the row that shows it: the row's menu opens, not the text's.
    m_preview->setContextMenuPolicy(Qt::NoContextMenu);
    // Lets the row's own background show through behind the text.
    m_preview->viewport()->setAutoFillBackground(false);
    // The height and baseline sums below count only the frame and the lines, so the document must
    // add no margin of its own.
    m_preview->document()->setDocumentMargin(0);
    showTextSize();
    if (AppPreferences* preferences = m_options.environment.preferences)
        connect(preferences, &AppPreferences::fontSizeChanged, this, &OversizedEntryView::showTextSize);
    layout->addWidget(m_preview);
    auto* note = new QLabel(tr("This entry is too large to edit here. Its full content is preserved."), this);
    note->setTextFormat(Qt::PlainText);
    note->setWordWrap(true);
    note->setForegroundRole(QPalette::PlaceholderText);
    note->setFont(CaptionFont::smaller(note->font(), 1.5));
    layout->addWidget(note);

    auto* buttons = new QHBoxLayout;
    const QColor text = palette().color(QPalette::WindowText);
    auto* copy = new QToolButton(this);
    copy->setAutoRaise(true);
    copy->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    copy->setText(tr("Copy Full Text"));
    copy->setIcon(SymbolPixmap::make(QStringLiteral("doc.on.doc"), text, 14, devicePixelRatioF()));
    connect(copy, &QToolButton::clicked, this, &OversizedEntryView::copyFullText);
    m_export = new QToolButton(this);
    m_export->setAutoRaise(true);
    m_export->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_export->setPopupMode(QToolButton::InstantPopup);
    m_export->setText(tr("Export…"));
    m_export->setIcon(
        SymbolPixmap::make(QStringLiteral("square.and.arrow.up"), text, 14, devicePixelRatioF()));
    // Made empty here; setEntry() fills it, so it has to exist before the call at the end.
    m_export->setMenu(new QMenu(m_export));
    buttons->addWidget(copy);
    buttons->addWidget(m_export);
    buttons->addStretch(1);
    layout->addLayout(buttons);
    // Comes last because it writes to both the preview and the export menu.
    setEntry(m_options.entry);
}

OversizedEntryView::~OversizedEntryView() = default;

QFont OversizedEntryView::previewFont() const {
    QFont font = this->font();
    const auto size = m_options.environment.preferences ? m_options.environment.preferences->fontSize()
                                                        : AppPreferences::FontSize::standard;
    // The preference's enum value is itself the point size. Without preferences the standard size
    // applies.
    font.setPointSize(int(size));
    return font;
}

void OversizedEntryView::showTextSize() {
    const QFont font = previewFont();
    m_preview->setFont(font);
    // Exactly six lines: any height beyond them shows the top of a seventh, cut off. The text view puts its
    // lines a whole pixel apart, the font's spacing rounded up; the font's rounded spacing can be less and
    // would cut the sixth line through.
    m_preview->setFixedHeight(qCeil(QFontMetricsF(font).lineSpacing()) * 6 + 2 * m_preview->frameWidth());
}

// Measured from the top of this widget, where the preview sits without a margin, so a row can line
// its controls up with the text. It rounds the spacing as showTextSize() does: 16.3 becomes 17,
// and half of that is 8.
int OversizedEntryView::firstLineMiddle() const {
    return m_preview->frameWidth() + qCeil(QFontMetricsF(previewFont()).lineSpacing()) / 2;
}

// The baseline lies one ascent below the frame, as the first line starts right at the document's
// top.
int OversizedEntryView::firstBaseline() const {
    return m_preview->frameWidth() + QFontMetrics(previewFont()).ascent();
}

void OversizedEntryView::setEntry(const BoardEntrySnapshot& entry) {
    m_options.entry = entry;
    // The widget holds only this preview, so the full text must never be read back from it.
    m_preview->setPlainText(EntryContentLimit::preview(entry.content));
    QMenu* menu = m_export->menu();
    menu->clear();
    menu->addAction(tr("Export Text…"), this, [this] { exportEntry(false); });
    // Formatted export is offered only if the stored entry has rich text now; a later change shows
    // in the menu only after the next setEntry().
    const Entry* stored = EntryViewActions::entry(m_options.environment, entry.id);
    if (stored && stored->richTextData())
        menu->addAction(tr("Export Formatted Text…"), this, [this] { exportEntry(true); });
}

void OversizedEntryView::copyFullText() {
    const Entry* stored = EntryViewActions::entry(m_options.environment, m_options.entry.id);
    // The stored content may be newer than the snapshot, so it is preferred.
    QGuiApplication::clipboard()->setText(stored ? stored->content() : m_options.entry.content);
}

void OversizedEntryView::exportEntry(bool formatted) {
    const Entry* stored = EntryViewActions::entry(m_options.environment, m_options.entry.id);
    if (!stored)
        return;
    // Taken before the dialog opens, so the file gets the content as it was at the click even if
    // the entry changes while the user picks a place. Empty content gives no bytes, and no dialog
    // appears.
    const auto bytes = OversizedEntryExport::bytes(formatted, stored->content(), stored->richTextData());
    if (!bytes)
        return;
    auto* dialog =
        FileChooserDialog::make(window(), formatted ? tr("Export Formatted Text") : tr("Export Text"));
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setNameFilter(formatted ? tr("Rich Text (*.rtf)") : tr("Plain Text (*.txt)"));
    // Added when the user types a name without an extension: "notes" is saved as "notes.txt" for
    // plain text.
    dialog->setDefaultSuffix(formatted ? QStringLiteral("rtf") : QStringLiteral("txt"));
    dialog->selectFile(OversizedEntryExport::proposedFileName(formatted));
    connect(dialog, &QFileDialog::fileSelected, this,
            [view = QPointer<OversizedEntryView>(this), data = *bytes](const QString& path) {
                const Status written = OversizedEntryExport::write(path, data);
                if (!written && view)
                    AlertDialog::show(view, tr("Unable to Export Entry"),
                                      UserFacingError::message(written.error()));
            });
    // Returns at once; the handler above does the writing later, and a cancelled dialog writes
    // nothing.
    dialog->open();
}

} // namespace varnik
