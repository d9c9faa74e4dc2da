/*
 * Shows attachments as a row of chips in a scroll area without visible bars. setAttachments()
 * compares the ids with those last shown and, when they differ, builds a whole new content widget
 * and swaps it in. A remove button only passes its attachment's id to the callback; the chip
 * disappears when setAttachments() is next called with a list that lacks it.
 */
#include "Features/QuickEntry/QuickEntryAttachmentStripView.h"

#include "Features/Common/IconButton.h"
#include "Features/Common/PlainTextMarkup.h"
#include "Features/Common/SymbolView.h"
#include "Shared/Translate.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>

namespace varnik {

QuickEntryAttachmentStripView::QuickEntryAttachmentStripView(std::function<void(const QUuid&)> onRemove,
                                                             QWidget* parent)
    : QScrollArea(parent)
    , m_onRemove(std::move(onRemove)) {
    setObjectName(QStringLiteral("quick-entry-attachments"));
    setFrameShape(QFrame::NoFrame);
    // The strip is exactly as high as its chips, so a visible horizontal bar would take room from
    // them.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setWidgetResizable(true);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    viewport()->setAutoFillBackground(false);
}

void QuickEntryAttachmentStripView::setAttachments(const QList<EntryAttachment>& attachments) {
    QList<QUuid> ids;
    for (const EntryAttachment& attachment : attachments)
        ids.append(attachment.id);
    // Ids and their order are all that counts: a reordered list rebuilds the chips, a new filename
    // under the same id does not.
    if (ids == m_shown)
        return;
    m_shown = ids;
    auto* content = new QWidget;
    auto* layout = new QHBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    for (const EntryAttachment& attachment : attachments) {
        auto* chip = new QFrame(content);
        chip->setObjectName(QStringLiteral("quick-entry-chip"));
        // The id selector keeps the background and rounding on the chip's frame; a bare
        // declaration would reach its child widgets too.
        chip->setStyleSheet(QStringLiteral("#quick-entry-chip { background: rgba(128,128,128,0.15); "
                                           "border-radius: 8px; }"));
        auto* row = new QHBoxLayout(chip);
        row->setContentsMargins(10, 7, 10, 7);
        row->setSpacing(6);
        auto* symbol =
            new SymbolView({.name = QStringLiteral("doc"), .colorRole = QPalette::PlaceholderText}, chip);
        auto* name = new QLabel(chip);
        name->setTextFormat(Qt::PlainText);
        // Cutting the middle at 180 pixels keeps the start and the extension readable; the tool
        // tip has the full name.
        name->setText(QFontMetrics(name->font()).elidedText(attachment.filename, Qt::ElideMiddle, 180));
        // Tool tips read text that looks like markup as markup: a file's name is escaped to show as written.
        name->setToolTip(PlainTextMarkup::escaped(attachment.filename));
        auto* remove =
            new IconButton({.iconName = QStringLiteral("xmark.circle.fill"),
                            .title = tr("Remove attachment ") + attachment.filename,
                            .toolTip = PlainTextMarkup::escaped(tr("Remove ") + attachment.filename),
                            .colorRole = QPalette::PlaceholderText},
                           chip);
        // The id is captured by value, since attachment refers into the caller's list, which may
        // be gone by the click.
        connect(remove, &QToolButton::clicked, this, [this, id = attachment.id] { m_onRemove(id); });
        row->addWidget(symbol);
        row->addWidget(name);
        row->addWidget(remove);
        layout->addWidget(chip);
    }
    layout->addStretch(1);
    // This call may come from a click on a chip inside the old content, so that widget must
    // survive until the event loop runs again. setWidget() alone would delete it at once.
    if (QWidget* old = takeWidget())
        old->deleteLater();
    setWidget(content);
    // The scroll area fills its widget with the window's colour: the strip shows the card under it instead.
    content->setAutoFillBackground(false);
    // An empty list leaves only the stretch, so the strip shrinks to no height.
    setFixedHeight(content->sizeHint().height());
}

} // namespace varnik
