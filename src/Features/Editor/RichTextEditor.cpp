#include "Features/Editor/RichTextEditor.h"

#include <QEvent>
#include <QKeyEvent>
#include <QTextCursor>
#include <QTextEdit>
#include <QTimer>
#include <QVBoxLayout>

namespace varnik {

// A plain-text editor with the full interface; formatting arrives with the document bridge.
RichTextEditor::RichTextEditor(Options options, QWidget* parent)
    : QWidget(parent)
    , m_options(std::move(options)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_textView = new QTextEdit(this);
    m_textView->setAcceptRichText(false);
    m_textView->setPlaceholderText(m_options.placeholder);
    m_textView->document()->setDocumentMargin(m_options.textContainerInset.left());
    m_textView->installEventFilter(this);
    layout->addWidget(m_textView);
    connect(m_textView, &QTextEdit::textChanged, this, [this] {
        if (!m_settingText && m_options.onTextChange)
            m_options.onTextChange(text());
    });
}

RichTextEditor::~RichTextEditor() = default;

AttributedString RichTextEditor::text() const {
    return AttributedString(m_textView->toPlainText());
}

void RichTextEditor::setText(const AttributedString& text) {
    if (text.string() == m_textView->toPlainText())
        return;
    m_settingText = true;
    m_textView->setPlainText(text.string());
    m_textView->document()->clearUndoRedoStacks();
    m_settingText = false;
}

bool RichTextEditor::isFocused() const {
    return m_isFocused;
}

void RichTextEditor::setFocused(bool focused) {
    if (focused)
        QTimer::singleShot(0, m_textView, [view = m_textView] { view->setFocus(Qt::OtherFocusReason); });
    else if (m_textView->hasFocus())
        m_textView->clearFocus();
}

void RichTextEditor::apply(const RichTextCommand& command) {
    if (m_lastCommandID == command.id)
        return;
    m_lastCommandID = command.id;
}

QTextEdit& RichTextEditor::textView() {
    return *m_textView;
}

bool RichTextEditor::eventFilter(QObject* watched, QEvent* event) {
    if (watched != m_textView)
        return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::FocusIn:
        m_isFocused = true;
        Q_EMIT focusedChanged(true);
        break;
    case QEvent::FocusOut:
        m_isFocused = false;
        Q_EMIT focusedChanged(false);
        if (m_options.onEditingEnded)
            m_options.onEditingEnded();
        break;
    case QEvent::KeyPress: {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Escape) {
            if (m_options.onEscape)
                m_options.onEscape();
            else
                m_textView->clearFocus();
            return true;
        }
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && m_options.onSubmit &&
            key->modifiers() == Qt::NoModifier) {
            const QString whole = m_textView->toPlainText();
            const int caret = m_textView->textCursor().selectionStart();
            const int end = m_textView->textCursor().selectionEnd();
            m_options.onSubmit(AttributedString(whole.left(caret)), AttributedString(whole.mid(end)));
            return true;
        }
        break;
    }
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace varnik
