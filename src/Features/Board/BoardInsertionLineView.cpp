/*
 * Offers two ways to start an entry that end in the same onChoose callback: the menu passes the
 * chosen type and action, the prompt passes a text entry with no action. The rest keeps the line
 * in step with its surroundings: font size, width and palette changes each have a handler that
 * adjusts the prompt or the left margin.
 */
#include "Features/Board/BoardInsertionLineView.h"

#include "Features/Board/InsertionPromptButton.h"
#include "Features/EntryRows/EntryInsertionMenu.h"

#include <QEvent>
#include <QHBoxLayout>

#include <algorithm>

namespace varnik {

namespace {

// Lined up with the rows' content: check box and handle stand before the menu.
constexpr int rowIndent = 6 + 22 + 6 + 22 + 6;

} // namespace

BoardInsertionLineView::BoardInsertionLineView(Options options, QWidget* parent)
    : QWidget(parent)
    , m_options(std::move(options)) {
    setObjectName(QStringLiteral("boardInsertionLine"));
    auto* layout = new QHBoxLayout(this);
    const int inset = m_options.spacing == AppPreferences::BoardSpacing::comfortable ? 10 : 6;
    layout->setContentsMargins(rowIndent, inset, 6, inset);
    layout->setSpacing(6);
    auto* menu = new EntryInsertionMenu(
        EntryInsertionMenu::Options{.onChoose =
                                        [this](EntryType type, std::optional<RichTextAction> action) {
                                            if (m_options.onChoose)
                                                m_options.onChoose(type, action);
                                        },
                                    .accessibilityTitle = tr("Choose entry type")},
        this);
    menu->setObjectName(QStringLiteral("insertionLineMenu"));
    m_menu = menu;
    // Neither the menu nor the prompt takes the keyboard focus, so the click itself leaves it
    // where it was.
    menu->setFocusPolicy(Qt::NoFocus);
    layout->addWidget(menu, 0, Qt::AlignTop);
    auto* prompt = new InsertionPromptButton(tr("Write, or type / for commands…"), this);
    prompt->setObjectName(QStringLiteral("newTextPrompt"));
    prompt->setAccessibleName(tr("New text entry"));
    prompt->setFocusPolicy(Qt::NoFocus);
    prompt->setCursor(Qt::IBeamCursor);
    m_prompt = prompt;
    mutePrompt();
    connect(prompt, &QAbstractButton::clicked, this, [this] {
        if (m_options.onChoose)
            m_options.onChoose(EntryType::text, std::nullopt);
    });
    layout->addWidget(prompt, 1);
    // Comes after both m_menu and m_prompt are set, since it goes on to updateIndent, which
    // measures the two.
    applyFontSize();
    if (m_options.preferences)
        connect(m_options.preferences, &AppPreferences::fontSizeChanged, this,
                &BoardInsertionLineView::applyFontSize);
}

void BoardInsertionLineView::applyFontSize() {
    QFont font = m_prompt->font();
    // The enum's value is itself the size in points.
    font.setPointSize(
        int(m_options.preferences ? m_options.preferences->fontSize() : AppPreferences::FontSize::standard));
    m_prompt->setFont(font);
    // A larger font widens the prompt's minimum, which can leave less room for the indent without
    // any resize.
    updateIndent();
}

void BoardInsertionLineView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    updateIndent();
}

void BoardInsertionLineView::updateIndent() {
    QLayout* line = layout();
    const QMargins margins = line->contentsMargins();
    const int needed =
        margins.right() + m_menu->sizeHint().width() + line->spacing() + m_prompt->minimumSizeHint().width();
    // The indent is whatever width is left over, from 0 up to rowIndent, which is 62. With 260
    // needed, a width of 400 leaves 140 and gives 62, 300 gives 40, and 200 gives 0.
    const int indent = std::clamp(width() - needed, 0, rowIndent);
    if (margins.left() != indent)
        line->setContentsMargins(indent, margins.top(), margins.right(), margins.bottom());
}

void BoardInsertionLineView::mutePrompt() {
    QPalette muted = m_prompt->palette();
    // The colour is read from this widget's palette and set on the prompt's alone, so the change
    // does not come back to this view's changeEvent.
    muted.setColor(QPalette::ButtonText, palette().color(QPalette::PlaceholderText));
    m_prompt->setPalette(muted);
}

void BoardInsertionLineView::changeEvent(QEvent* event) {
    // The prompt's colour is the placeholder colour of the palette in use: a switch to dark changes it.
    if (event->type() == QEvent::PaletteChange)
        mutePrompt();
    QWidget::changeEvent(event);
}

} // namespace varnik
