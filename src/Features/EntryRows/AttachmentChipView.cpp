/*
 * Draws one attachment as a rounded chip and turns mouse, menu and drag events on it into signals.
 * It changes no attachment itself: two callbacks in its options decide about drops and carry them
 * out, and the other requests leave as signals. A left press is remembered and ends either as a
 * drag, once the pointer has moved far enough, or as a click on release. Each resize decides anew
 * whether name and size stand side by side. The drop indicator is set from outside, and drag
 * events only ask for one.
 */
#include "Features/EntryRows/AttachmentChipView.h"

#include "Features/Common/BoardSymbols.h"
#include "Features/Common/FileSizeText.h"
#include "Features/Common/PlainTextMarkup.h"
#include "Features/Common/SymbolPixmap.h"

#include <QApplication>
#include <QBoxLayout>
#include <QContextMenuEvent>
#include <QDrag>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QMimeData>
#include <QMimeDatabase>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>

namespace varnik {

namespace {

// Goes by the extension alone, so the file need not exist. It tries the type's own icon, then its
// generic one, then plain text; the result is still null when the theme has none of them, which
// drawPictures() handles.
QIcon fileIcon(const QString& filename) {
    const QMimeType type = QMimeDatabase().mimeTypeForFile(filename, QMimeDatabase::MatchExtension);
    QIcon icon = QIcon::fromTheme(type.iconName());
    if (icon.isNull())
        icon = QIcon::fromTheme(type.genericIconName());
    if (icon.isNull())
        icon = QIcon::fromTheme(QStringLiteral("text-x-generic"));
    return icon;
}

// A label that shortens its text in the middle to the width it gets.
class MiddleElidedLabel : public QLabel {
public:
    MiddleElidedLabel(QString text, QWidget* parent)
        : QLabel(parent)
        , m_full(std::move(text)) {
        setTextFormat(Qt::PlainText);
        // With the width hint ignored, a long name cannot force the chip wider; the layout gives
        // the label what is left, down to the minimum of 20.
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        setMinimumWidth(20);
        QLabel::setText(m_full);
    }

protected:
    void resizeEvent(QResizeEvent* event) override {
        // Shortened from the full text each time, not from what is shown, so the name comes back
        // when the label widens again.
        QLabel::setText(fontMetrics().elidedText(m_full, Qt::ElideMiddle, width()));
        QLabel::resizeEvent(event);
    }

private:
    QString m_full;
};

} // namespace

AttachmentChipView::AttachmentChipView(Options options, QWidget* parent)
    : QWidget(parent)
    , m_options(std::move(options)) {
    setAcceptDrops(true);
    setMaximumWidth(360);
    // Qt shows a tool tip that looks like markup as rich text, so the file name is escaped first.
    setToolTip(PlainTextMarkup::escaped(
        tr("Open a copy of %1, or drag to reorder attachments or move to another entry.")
            .arg(m_options.filename)));
    setAccessibleName(m_options.filename);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(9, 5, 3, 5);
    layout->setSpacing(7);
    auto* icon = new QLabel(this);
    icon->setObjectName(QStringLiteral("attachmentIcon"));
    icon->setFixedSize(18, 18);
    m_icon = icon;
    auto* name = new MiddleElidedLabel(m_options.filename, this);
    QFont medium = name->font();
    medium.setWeight(QFont::Medium);
    name->setFont(medium);
    auto* size = new QLabel(FileSizeText::of(m_options.size), this);
    size->setForegroundRole(QPalette::PlaceholderText);
    // Never narrower than its text; below the name it may widen with it.
    size->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Preferred);
    auto* arrow = new QLabel(this);
    arrow->setObjectName(QStringLiteral("attachmentOpenArrow"));
    m_arrow = arrow;
    auto* remove = new QToolButton(this);
    remove->setObjectName(QStringLiteral("attachmentRemove"));
    remove->setAutoRaise(true);
    remove->setFixedSize(24, 24);
    m_remove = remove;
    // Needs m_icon, m_arrow and m_remove, so it comes after all three are set.
    drawPictures();
    remove->setToolTip(PlainTextMarkup::escaped(tr("Remove %1").arg(m_options.filename)));
    remove->setAccessibleName(tr("Remove attachment %1").arg(m_options.filename));
    connect(remove, &QToolButton::clicked, this, [this] { Q_EMIT removeRequested(m_options.id); });
    // The labels let the mouse through, so a press on the name or icon reaches the chip and can
    // become a click or a drag. The remove button is left out and keeps its own clicks.
    for (QLabel* label : {icon, static_cast<QLabel*>(name), size, arrow})
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_name = name;
    m_size = size;
    m_texts = new QBoxLayout(QBoxLayout::LeftToRight);
    m_texts->setSpacing(layout->spacing());
    m_texts->addWidget(name, 1);
    m_texts->addWidget(size);
    layout->addWidget(icon);
    layout->addLayout(m_texts, 1);
    layout->addWidget(arrow);
    layout->addWidget(remove);
}

bool AttachmentChipView::stacksTexts(int width) const {
    // Beside its size the name keeps what the icon, the arrow and the remove button leave; where that is
    // too little for a short name, the size goes below the name and shows whole, and the name takes the row.
    const auto* row = layout();
    const QMargins margins = row->contentsMargins();
    // The single spacing added here is the gap between name and size; the loop adds one more for
    // each widget of the row. The nested text layout is no widget and is passed over.
    int around = margins.left() + margins.right() + row->spacing();
    for (int i = 0; i < row->count(); ++i) {
        if (const QWidget* widget = row->itemAt(i)->widget())
            around += widget->sizeHint().width() + row->spacing();
    }
    const QFontMetrics metrics = m_name->fontMetrics();
    const int besideSize = width - around - m_size->sizeHint().width();
    // A name needs its full width or 12 average characters, whichever is less. Say around is 91,
    // the size takes 50, the name is 100 wide and a character 7: a chip of 200 leaves 59, less
    // than 84, and stacks, while one of 240 leaves 99 and does not.
    return besideSize <
           std::min(metrics.horizontalAdvance(m_options.filename), 12 * metrics.averageCharWidth());
}

void AttachmentChipView::setChipWidth(int width) {
    setFixedWidth(width);
    // A hidden widget gets its resize event only when it is shown, so the texts are arranged here
    // without waiting for it.
    arrangeTexts();
}

void AttachmentChipView::arrangeTexts() {
    const auto direction = stacksTexts(width()) ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight;
    // Only a real change touches the layout: setting the spacing invalidates it, and this also
    // runs on each resize. Stacked texts have no gap, and side by side they use the row's spacing
    // again.
    if (m_texts->direction() != direction) {
        m_texts->setDirection(direction);
        m_texts->setSpacing(direction == QBoxLayout::TopToBottom ? 0 : layout()->spacing());
    }
}

void AttachmentChipView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    arrangeTexts();
}

void AttachmentChipView::drawPictures() {
    const QColor secondary = palette().color(QPalette::PlaceholderText);
    const QIcon themed = fileIcon(m_options.filename);
    // Without any themed icon the app's own document symbol stands in, drawn for the screen's
    // pixel ratio like the arrow and the cross.
    m_icon->setPixmap(themed.isNull()
                          ? SymbolPixmap::make(QStringLiteral("doc"), secondary, 18, devicePixelRatioF())
                          : themed.pixmap(18, 18));
    m_arrow->setPixmap(
        SymbolPixmap::make(QStringLiteral("arrow.up.right"), secondary, 9, devicePixelRatioF()));
    m_remove->setIcon(SymbolPixmap::make(QStringLiteral("xmark"), secondary, 10, devicePixelRatioF()));
}

void AttachmentChipView::changeEvent(QEvent* event) {
    // The pictures are drawn in the palette's colours: drawn again when the appearance changes.
    if (event->type() == QEvent::PaletteChange)
        drawPictures();
    QWidget::changeEvent(event);
}

void AttachmentChipView::setDropIndicator(std::optional<EntryPlacement> placement) {
    if (m_indicator == placement)
        return;
    m_indicator = placement;
    update();
}

void AttachmentChipView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor text = palette().color(QPalette::WindowText);
    QPainterPath shape;
    // Inset by half a pixel so that the border's pen, 1 wide and centred on the path, fills whole
    // pixels and is not cut off at the edge.
    shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
    QColor wash = text;
    wash.setAlphaF(m_hovered ? 0.08 : 0.035);
    painter.fillPath(shape, wash);
    QColor border = text;
    border.setAlphaF(0.08);
    painter.setPen(QPen(border, 1));
    painter.drawPath(shape);
    if (m_indicator) {
        // The bar is 2 wide and lies inside the chip: in a chip of 200 it covers 198 to 200 for
        // after and 0 to 2 for before.
        const double x = *m_indicator == EntryPlacement::after ? width() - 2 : 0;
        QPainterPath bar;
        bar.addRoundedRect(QRectF(x, 0, 2, height()), 1, 1);
        painter.fillPath(bar, palette().color(QPalette::Highlight));
    }
}

void AttachmentChipView::enterEvent(QEnterEvent* event) {
    m_hovered = true;
    update();
    QWidget::enterEvent(event);
}

void AttachmentChipView::leaveEvent(QEvent* event) {
    m_hovered = false;
    update();
    QWidget::leaveEvent(event);
}

void AttachmentChipView::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton)
        m_pressPosition = event->position().toPoint();
    QWidget::mousePressEvent(event);
}

void AttachmentChipView::mouseMoveEvent(QMouseEvent* event) {
    if (!m_pressPosition || !(event->buttons() & Qt::LeftButton))
        return;
    // Small movements still count as a click: with a start distance of 10, moving by 4 and 3 makes
    // 7 and starts no drag.
    if ((event->position().toPoint() - *m_pressPosition).manhattanLength() <
        QApplication::startDragDistance())
        return;
    // Forgotten before the signal goes out, so further moves do not ask for a second drag and the
    // release does not also open the attachment.
    m_pressPosition.reset();
    Q_EMIT dragRequested(m_options.id);
}

void AttachmentChipView::mouseReleaseEvent(QMouseEvent* event) {
    // A click needs a press that has not become a drag and a release inside the chip, so moving
    // off the chip before letting go cancels it.
    const bool clicked =
        m_pressPosition && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    m_pressPosition.reset();
    if (clicked)
        Q_EMIT openRequested(m_options.id);
}

void AttachmentChipView::contextMenuEvent(QContextMenuEvent* event) {
    auto* menu = new QMenu(this);
    // popup() returns at once, so the menu lives on the heap and deletes itself when it closes.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    const QUuid id = m_options.id;
    const QColor symbolColor = menu->palette().color(QPalette::WindowText);
    // Capturing by reference is fine for this helper, which runs only while the menu is built. The
    // handlers outlive this call, so they hold their own copy of the id.
    const auto add = [&](const char* symbol, const QString& title, const QColor& color, auto&& act) {
        QAction* action = menu->addAction(BoardSymbols::icon(QString::fromLatin1(symbol), color), title, this,
                                          std::forward<decltype(act)>(act));
        // Overrides a platform setting that hides icons in menus.
        action->setIconVisibleInMenu(true);
    };
    add("arrow.up.forward.app", tr("Open"), symbolColor, [this, id] { Q_EMIT openRequested(id); });
    add("square.and.arrow.down", tr("Save As…"), symbolColor, [this, id] { Q_EMIT saveAsRequested(id); });
    menu->addSeparator();
    if (m_options.canMoveEarlier)
        add("arrow.left", tr("Move Earlier"), symbolColor, [this, id] { Q_EMIT moveRequested(id, -1); });
    if (m_options.canMoveLater)
        add("arrow.right", tr("Move Later"), symbolColor, [this, id] { Q_EMIT moveRequested(id, +1); });
    // Destructive, in the red the other menus' delete items carry.
    add("trash", tr("Remove Attachment"), QColor(255, 59, 48), [this, id] { Q_EMIT removeRequested(id); });
    menu->popup(event->globalPos());
}

// Made afresh for each drag event, so the current width and the strip's current answer count.
// Without an acceptsDrops callback the chip takes no drops.
AttachmentDropTarget AttachmentChipView::dropTarget() const {
    return {.targetID = m_options.id,
            .width = double(width()),
            .isEnabled = m_options.acceptsDrops && m_options.acceptsDrops()};
}

void AttachmentChipView::dragEnterEvent(QDragEnterEvent* event) {
    // The same decision as for a move: Qt sends move events only to a widget that accepted the
    // enter event.
    dragMoveEvent(event);
}

void AttachmentChipView::dragMoveEvent(QDragMoveEvent* event) {
    const AttachmentDropTarget target = dropTarget();
    const auto operation = target.operation(*event->mimeData());
    if (operation == AttachmentDropTarget::Operation::forbidden) {
        event->ignore();
        return;
    }
    // Either source reporting the left button as held is enough. If neither does, the request
    // carries no indicator, which takes a shown one away.
    Q_EMIT dropIndicatorRequested(
        target.indicator(event->position().x(), event->buttons().testFlag(Qt::LeftButton) ||
                                                    QApplication::mouseButtons().testFlag(Qt::LeftButton)));
    event->setDropAction(operation == AttachmentDropTarget::Operation::move ? Qt::MoveAction
                                                                            : Qt::CopyAction);
    event->accept();
}

void AttachmentChipView::dragLeaveEvent(QDragLeaveEvent* event) {
    Q_EMIT dragLeft(m_options.id);
    QWidget::dragLeaveEvent(event);
}

void AttachmentChipView::dropEvent(QDropEvent* event) {
    const AttachmentDropTarget target = dropTarget();
    // Cleared before anything is decided, so refused drops lose the indicator too; a drop is not
    // followed by a leave event.
    Q_EMIT dropIndicatorRequested(std::nullopt);
    const auto operation = target.operation(*event->mimeData());
    if (operation == AttachmentDropTarget::Operation::forbidden) {
        event->ignore();
        return;
    }
    // The action is reported only once the callback has taken the files. With no callback, or when
    // it returns false, the event is ignored and the drag's source sees that nothing was dropped.
    if (m_options.drop &&
        m_options.drop(*event->mimeData(), m_options.id, target.placement(event->position().x()))) {
        event->setDropAction(operation == AttachmentDropTarget::Operation::move ? Qt::MoveAction
                                                                                : Qt::CopyAction);
        event->accept();
    } else {
        event->ignore();
    }
}

} // namespace varnik
