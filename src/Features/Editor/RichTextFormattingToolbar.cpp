/*
 * Shows a row of small buttons and reports each choice through two callbacks, one for formatting
 * actions and one for the link button. It keeps no record of the text or selection, so the
 * receiver decides what an action applies to. Plain buttons report on click, while the code and
 * list buttons open menus whose entries report. The constructor builds everything, and the order
 * in which it creates the buttons is their order on screen. The widget paints its own rounded
 * background behind them.
 */
#include "Features/Editor/RichTextFormattingToolbar.h"

#include "Features/Editor/ListFormatting.h"

#include "RichText/CodeSyntax.h"
#include "Shared/Translate.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QIcon>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>

namespace varnik {

namespace {

// The label is only a glyph or two, so the title serves as both tooltip and accessible name. The
// parent owns the button, and the constructor later finds it among the parent's children to lay it
// out.
QToolButton* formattingButton(QWidget* parent, const QString& title, const QString& label,
                              const QFont& font) {
    auto* button = new QToolButton(parent);
    button->setText(label);
    button->setFont(font);
    button->setToolTip(title);
    button->setAccessibleName(title);
    button->setAutoRaise(true);
    // A click must not take keyboard focus from the text being edited; the toolbar itself refuses
    // focus for the same reason.
    button->setFocusPolicy(Qt::NoFocus);
    button->setFixedSize(28, 28);
    return button;
}

} // namespace

RichTextFormattingToolbar::RichTextFormattingToolbar(std::function<void(const RichTextAction&)> onAction,
                                                     std::function<void()> onLink, QWidget* parent)
    : QWidget(parent)
    , m_onAction(std::move(onAction))
    , m_onLink(std::move(onLink)) {
    setFocusPolicy(Qt::NoFocus);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->setSpacing(2);
    // Builds a click handler for one kind. The inner lambda copies the pointer and the kind, so it
    // stays valid after this local helper is gone; an empty callback makes the click do nothing.
    const auto send = [this](RichTextAction::Kind kind) {
        return [this, kind] {
            if (m_onAction)
                m_onAction(RichTextAction{.kind = kind});
        };
    };
    // Each style starts from its own copy of the base font, so that a button's letter shows only
    // the style it applies.
    QFont base = font();
    QFont bold = base;
    bold.setBold(true);
    QFont italic = base;
    italic.setItalic(true);
    QFont underline = base;
    underline.setUnderline(true);
    QFont strike = base;
    strike.setStrikeOut(true);
    connect(formattingButton(this, varnik::tr("Bold"), QStringLiteral("B"), bold), &QToolButton::clicked,
            this, send(RichTextAction::Kind::bold));
    connect(formattingButton(this, varnik::tr("Italic"), QStringLiteral("I"), italic), &QToolButton::clicked,
            this, send(RichTextAction::Kind::italic));
    connect(formattingButton(this, varnik::tr("Underline"), QStringLiteral("U"), underline),
            &QToolButton::clicked, this, send(RichTextAction::Kind::underline));
    connect(formattingButton(this, varnik::tr("Strikethrough"), QStringLiteral("S"), strike),
            &QToolButton::clicked, this, send(RichTextAction::Kind::strikethrough));

    auto* code = formattingButton(this, varnik::tr("Inline Code"), QStringLiteral("</>"), base);
    // A click opens the menu at once, so the button has no click handler of its own and the plain
    // toggle is the menu's first entry.
    code->setPopupMode(QToolButton::InstantPopup);
    code->setStyleSheet(QStringLiteral("QToolButton::menu-indicator { image: none; width: 0px; }"));
    // The button is made the menu's parent because setting a menu on a tool button does not
    // transfer ownership.
    auto* menu = new QMenu(code);
    connect(menu->addAction(varnik::tr("Inline Code")), &QAction::triggered, this,
            send(RichTextAction::Kind::code));
    QMenu* languages = menu->addMenu(varnik::tr("Language"));
    for (const auto& language : CodeSyntax::languages()) {
        const QString id = language.id;
        // A single "&" in a menu text marks a shortcut letter and would not be shown, so it is
        // doubled: "A&B" is passed as "A&&B". The action sends the id, which this leaves
        // untouched.
        connect(languages->addAction(QString(language.name).replace(u'&', QStringLiteral("&&"))),
                &QAction::triggered, this, [this, id] {
                    if (m_onAction)
                        m_onAction(
                            RichTextAction{.kind = RichTextAction::Kind::codeLanguage, .language = id});
                });
    }
    connect(menu->addAction(varnik::tr("Code Block")), &QAction::triggered, this, [this] {
        if (m_onAction)
            m_onAction(RichTextAction::codeBlock());
    });
    code->setMenu(menu);

    auto* divider = new QFrame(this);
    divider->setFrameShape(QFrame::VLine);
    divider->setFixedHeight(18);
    // The desktop's link icon when its theme has one; a plain arrow otherwise (emoji fonts are not a given).
    auto* link = formattingButton(this, varnik::tr("Insert Link"), QStringLiteral("\u2197"), base);
    // A tool button shows its icon in place of its text by default, so the arrow appears only when
    // no icon is set.
    if (const QIcon icon = QIcon::fromTheme(QStringLiteral("insert-link")); !icon.isNull())
        link->setIcon(icon);
    connect(link, &QToolButton::clicked, this, [this] {
        if (m_onLink)
            m_onLink();
    });
    // The list panel: the marker the selected lines start with, or none.
    auto* lists = formattingButton(this, varnik::tr("Lists…"), QStringLiteral("\u2022\u2261"), base);
    lists->setPopupMode(QToolButton::InstantPopup);
    lists->setStyleSheet(QStringLiteral("QToolButton::menu-indicator { image: none; width: 0px; }"));
    auto* listPanel = new QMenu(lists);
    listPanel->setObjectName(QStringLiteral("listPanel"));
    for (const ListMarker marker : ListFormatting::panelMarkers()) {
        // The title previews the list by joining the marker's text for items 1, 2 and 3. Only the
        // third is trimmed, so any space ending the first two still separates them.
        const QString title = marker == ListMarker::none
                                  ? varnik::tr("No List")
                                  : ListFormatting::markerText(marker, 1) +
                                        ListFormatting::markerText(marker, 2) +
                                        ListFormatting::markerText(marker, 3).trimmed();
        connect(listPanel->addAction(title), &QAction::triggered, this, [this, marker] {
            if (m_onAction)
                m_onAction(RichTextAction::lists(marker));
        });
    }
    lists->setMenu(listPanel);

    // Direct children come in creation order, so a button created earlier stands further left. The
    // divider is a frame, not a tool button, and is left out here.
    for (QWidget* child : findChildren<QToolButton*>(Qt::FindDirectChildrenOnly))
        layout->addWidget(child);
    // Index 5 counts the buttons before it: four styles and code take 0 to 4, so the divider lands
    // between code and link. A button added or removed ahead of the link needs this number
    // changed.
    layout->insertWidget(5, divider);
}

void RichTextFormattingToolbar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    // The half-pixel inset centres the one-pixel outline on whole pixels and keeps it inside the
    // widget: at height 40 the path runs from 0.5 to 39.5 and the stroke covers 0 to 40.
    shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
    // Over the editor's own background the panel stands out: raised in the dark appearance, outlined in
    // the text colour in both.
    const QColor window = palette().color(QPalette::Window);
    // Lightness runs from 0 to 255, so below 128 counts as dark. The factor 160 raises the
    // colour's brightness by 1.6, for example from 40 to 64.
    painter.fillPath(shape, window.lightness() < 128 ? window.lighter(160) : window);
    QColor outline = palette().color(QPalette::WindowText);
    outline.setAlphaF(0.2);
    painter.setPen(QPen(outline, 1));
    painter.drawPath(shape);
}

} // namespace varnik
