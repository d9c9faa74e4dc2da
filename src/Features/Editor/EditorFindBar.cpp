/*
 * Connects a query field and step buttons to an EditorFindState and paints its matches into the
 * text view. Typing runs refresh(), which searches the document anew, while buttons and keys run
 * step(), which only moves among the matches already found. Both end in showMatches(), which
 * redraws the highlights and the count and, after a step, moves the caret. The ranges belong to
 * the text last searched, so after an edit refresh() has to come before step() or currentMatch().
 */
#include "Features/Editor/EditorFindBar.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTextEdit>
#include <QToolButton>

namespace varnik {

namespace {

bool isStepKey(const QKeyEvent& key) {
    return key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter || key.key() == Qt::Key_F3;
}

// Keys the bar answers itself, kept from the window's shortcuts while its field has focus.
bool isOwnKey(const QKeyEvent& key) {
    // The modifiers are compared whole, so Ctrl+Shift+F is not taken from the window.
    return isStepKey(key) || key.key() == Qt::Key_Escape ||
           (key.key() == Qt::Key_F && key.modifiers() == Qt::ControlModifier);
}

} // namespace

EditorFindBar::EditorFindBar(QTextEdit& text, QWidget* parent)
    : QWidget(parent)
    , m_text(text) {
    setObjectName(QStringLiteral("editorFindBar"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    m_field = new QLineEdit(this);
    m_field->setPlaceholderText(tr("Find"));
    m_field->setAccessibleName(tr("Find"));
    m_field->setClearButtonEnabled(true);
    // The filter sees the field's keys before the field does, which lets Return and Escape act on
    // the bar.
    m_field->installEventFilter(this);
    connect(m_field, &QLineEdit::textChanged, this, [this] { refresh(); });
    m_count = new QLabel(this);
    m_count->setTextFormat(Qt::PlainText);
    m_count->setForegroundRole(QPalette::PlaceholderText);
    const auto button = [this](const QString& text, const QString& tip, auto action) {
        auto* made = new QToolButton(this);
        made->setAutoRaise(true);
        // Without a focus policy a click leaves the focus in the field, so typing can go on after
        // a step.
        made->setFocusPolicy(Qt::NoFocus);
        made->setText(text);
        made->setToolTip(tip);
        made->setAccessibleName(tip);
        connect(made, &QToolButton::clicked, this, action);
        return made;
    };
    layout->addWidget(m_field, 1);
    layout->addWidget(m_count);
    layout->addWidget(button(QStringLiteral("‹"), tr("Previous"), [this] { step(-1); }));
    layout->addWidget(button(QStringLiteral("›"), tr("Next"), [this] { step(1); }));
    // The lambda looks up onClose at the time of the click, so a handler assigned after
    // construction is the one called.
    layout->addWidget(button(tr("Done"), tr("Done"), [this] { onClose(); }));
}

void EditorFindBar::begin(const QString& query) {
    // A different text makes the field emit textChanged, which runs refresh(). An empty query
    // leaves the previous one in the field, selected.
    if (!query.isEmpty() && query != m_field->text())
        m_field->setText(query);
    m_field->selectAll();
    m_field->setFocus(Qt::ShortcutFocusReason);
}

void EditorFindBar::refresh() {
    // isHidden() tells of the bar's own state: a bar inside a parent that is not shown yet still
    // searches.
    if (isHidden())
        return;
    // Document positions: the raw text holds one character for each of them, tables' included.
    m_find.update(m_text.document()->toRawText(), m_field->text(), m_text.textCursor().selectionStart());
    // The caret stays where it is while the query is typed, so each longer query is searched from
    // the same place.
    showMatches(false);
}

void EditorFindBar::step(int step) {
    if (step > 0)
        m_find.next();
    else
        m_find.previous();
    showMatches(true);
}

std::optional<TextRange> EditorFindBar::currentMatch() const {
    const std::optional<qsizetype> current = m_find.current();
    if (!current)
        return std::nullopt;
    return m_find.ranges().at(*current);
}

void EditorFindBar::clearMatches() {
    m_text.setExtraSelections({});
}

void EditorFindBar::showMatches(bool moveCaret) {
    // The palette's base colour decides between the two highlight shades, and is read at each
    // redraw.
    const bool dark = palette().color(QPalette::Base).lightness() < 128;
    const std::optional<qsizetype> current = m_find.current();
    QList<QTextEdit::ExtraSelection> selections;
    selections.reserve(m_find.ranges().size());
    for (qsizetype index = 0; index < m_find.ranges().size(); ++index) {
        const TextRange range = m_find.ranges().at(index);
        QTextEdit::ExtraSelection selection;
        selection.cursor = QTextCursor(m_text.document());
        selection.cursor.setPosition(int(range.location));
        selection.cursor.setPosition(int(rangeEnd(range)), QTextCursor::KeepAnchor);
        // `current` is an optional: without a value it equals no index. The current match gets
        // black text because its yellow is the same on light and dark palettes.
        if (index == current) {
            selection.format.setBackground(QColor(255, 204, 0));
            selection.format.setForeground(QColor(Qt::black));
        } else {
            selection.format.setBackground(dark ? QColor(115, 92, 20) : QColor(255, 238, 153));
        }
        selections.append(selection);
    }
    // This replaces the view's whole list of extra selections, so earlier highlights go with it
    // and an empty list clears them. The document itself is not changed.
    m_text.setExtraSelections(selections);
    m_count->setText(m_find.countText());
    if (moveCaret && current) {
        // The caret is put at the start of the match with nothing selected. A later refresh()
        // searches from there and finds the same match current: for a match at 12, the first
        // location at or after 12 is 12.
        QTextCursor caret(m_text.document());
        caret.setPosition(int(m_find.ranges().at(*current).location));
        m_text.setTextCursor(caret);
    }
    onMatchesShown();
}

bool EditorFindBar::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_field) {
        // Accepting the override makes Qt deliver the key as an ordinary key press, handled below,
        // instead of triggering a shortcut.
        if (event->type() == QEvent::ShortcutOverride && isOwnKey(*static_cast<QKeyEvent*>(event))) {
            event->accept();
            return true;
        }
        if (event->type() == QEvent::KeyPress) {
            const auto& key = *static_cast<QKeyEvent*>(event);
            if (isStepKey(key)) {
                step(key.modifiers() & Qt::ShiftModifier ? -1 : 1);
                return true;
            }
            if (key.key() == Qt::Key_Escape) {
                onClose();
                return true;
            }
            if (key.key() == Qt::Key_F && key.modifiers() == Qt::ControlModifier) {
                m_field->selectAll();
                return true;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace varnik
