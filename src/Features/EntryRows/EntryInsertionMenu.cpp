/*
 * Draws a small plus button and turns what is picked in its menu into an entry type with an
 * optional rich text action for the owner's callback. The menu object is made on first show and
 * filled on first open, then refilled when the text colour differs from the one its symbols were
 * drawn in. Fixed choices report straight away; a custom table size goes through a popover that
 * reports by the same path. The owner hears when that popover opens and closes, so it can tell a
 * focus change caused by it from the end of editing.
 */
#include "Features/EntryRows/EntryInsertionMenu.h"

#include "Features/Common/BoardSymbols.h"
#include "Features/Common/SymbolPixmap.h"
#include "Features/EntryRows/TableSizePopover.h"
#include "RichText/HeadingLevel.h"

#include <QMenu>
#include <QPainter>
#include <QPainterPath>

namespace varnik {

EntryInsertionMenu::EntryInsertionMenu(Options options, QWidget* parent)
    : QToolButton(parent)
    , m_options(std::move(options)) {
    setAccessibleName(m_options.accessibilityTitle);
    setPopupMode(QToolButton::InstantPopup);
    setAutoRaise(true);
    setFocusPolicy(Qt::NoFocus);
    setFixedSize(22, 22);
    // No style sheet for the menu arrow: paintEvent draws the button whole, and a style sheet per row costs
    // every row its own style. The menu is made when the button is first shown (a row shows it only while
    // hovered or selected), its items when the menu first opens, not for every row built.
}

void EntryInsertionMenu::showEvent(QShowEvent* event) {
    // Show events come again each time the button reappears; the check keeps a single menu and a
    // single connection.
    if (!menu()) {
        auto* menu = new QMenu(this);
        connect(menu, &QMenu::aboutToShow, this, [this, menu] {
            // Filled again when the appearance changed since, so the symbols take the text colour.
            if (menu->isEmpty() || m_symbolColor != menu->palette().color(QPalette::WindowText))
                fill(*menu);
        });
        setMenu(menu);
    }
    QToolButton::showEvent(event);
}

void EntryInsertionMenu::fill(QMenu& menu) {
    // Clearing the menu removes a submenu's action but not the submenu, which is a child widget of
    // the menu. Without this loop each refill would leave another table submenu behind.
    for (QAction* action : menu.actions()) {
        if (QMenu* submenu = action->menu())
            submenu->deleteLater();
    }
    menu.clear();
    // Set before the first symbol is made, since the lambda below reads the member.
    m_symbolColor = menu.palette().color(QPalette::WindowText);
    const auto symbol = [this](const char* name) {
        return BoardSymbols::icon(QString::fromLatin1(name), m_symbolColor);
    };
    menu.addAction(symbol("text.alignleft"), tr("Text"), this,
                   [this] { choose(EntryType::text, std::nullopt); });
    menu.addAction(symbol("checkmark.circle"), tr("Todo"), this,
                   [this] { choose(EntryType::todo, std::nullopt); });
    for (HeadingLevel level : allHeadingLevels)
        menu.addAction(symbol("textformat.size"), title(level), this,
                       [this, level] { choose(EntryType::text, RichTextAction::heading(level)); });
    menu.addAction(symbol("chevron.left.forwardslash.chevron.right"), tr("Code Block"), this,
                   [this] { choose(EntryType::text, RichTextAction::codeBlock()); });
    QMenu* tables = menu.addMenu(symbol("tablecells"), tr("Table"));
    tables->addAction(tr("2 × 2"), this, [this] { choose(EntryType::text, RichTextAction::table(2, 2)); });
    tables->addAction(tr("3 × 3"), this, [this] { choose(EntryType::text, RichTextAction::table(3, 3)); });
    // The label names columns first, but the action takes rows first: 4 columns × 3 rows is
    // table(3, 4).
    tables->addAction(tr("4 columns × 3 rows"), this,
                      [this] { choose(EntryType::text, RichTextAction::table(3, 4)); });
    // Queued, so the popover opens from the event loop after the menu has finished handling the
    // click.
    tables->addAction(tr("Custom Size…"), this, &EntryInsertionMenu::showTableSize, Qt::QueuedConnection);
}

EntryInsertionMenu::~EntryInsertionMenu() {
    // The popover is given the window, not this button, so it is deleted here. The QPointer is
    // already null if the window destroyed it earlier.
    delete m_tableSize;
}

void EntryInsertionMenu::choose(EntryType type, std::optional<RichTextAction> action) {
    if (m_options.onChoose)
        m_options.onChoose(type, action);
}

void EntryInsertionMenu::presentationChanged(bool shown) {
    if (m_options.onPresentationChange)
        m_options.onPresentationChange(shown);
}

void EntryInsertionMenu::showTableSize() {
    // The queued call may arrive after the button was disabled, and one popover at a time is
    // enough.
    if (!isEnabled() || m_tableSize)
        return;
    // Announced before the popover appears, because showing it can take the focus from the owner's
    // editor.
    presentationChanged(true);
    m_tableSize =
        new TableSizePopover({.initial = m_lastTableSize,
                              .onInsert =
                                  [this](TableSizeChoice size) {
                                      choose(EntryType::text, RichTextAction::table(size.rows, size.columns));
                                  }},
                             window());
    connect(m_tableSize, &Popover::closed, this, [this] {
        if (!m_tableSize)
            return;
        // The numbers last entered come back the next time, while this menu lives.
        m_lastTableSize = m_tableSize->choice();
        // Deleted later because the popover is still emitting its signal. The pointer is cleared
        // before the owner is told, so a callback finds no popover open.
        m_tableSize->deleteLater();
        m_tableSize = nullptr;
        presentationChanged(false);
    });
    m_tableSize->showAt(this);
}

void EntryInsertionMenu::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    if (m_options.drawsHoverFill && isEnabled() && underMouse()) {
        painter.setRenderHint(QPainter::Antialiasing);
        QColor fill = palette().color(QPalette::WindowText);
        fill.setAlphaF(0.08f);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()), 5, 5);
        painter.fillPath(shape, fill);
    }
    QColor accent = palette().color(QPalette::Highlight);
    if (!isEnabled())
        accent.setAlphaF(0.4);
    // A 14 pixel symbol in the 22 pixel button leaves (22 - 14) / 2 = 4 on each side.
    painter.drawPixmap(QRect(4, 4, 14, 14),
                       SymbolPixmap::make(QStringLiteral("plus"), accent, 14, devicePixelRatioF()));
}

} // namespace varnik
