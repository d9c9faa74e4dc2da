#include "Features/Editor/EditorFindBar.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

namespace varnik {

namespace {

bool isStepKey(const QKeyEvent& key) {
    return key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter || key.key() == Qt::Key_F3;
}

// Keys the bar answers itself, kept from the window's shortcuts while its field has focus.
bool isOwnKey(const QKeyEvent& key) {
    return isStepKey(key) || key.key() == Qt::Key_Escape ||
           (key.key() == Qt::Key_F && key.modifiers() == Qt::ControlModifier);
}

} // namespace

EditorFindBar::EditorFindBar(QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("editorFindBar"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    m_field = new QLineEdit(this);
    m_field->setPlaceholderText(tr("Find"));
    m_field->setAccessibleName(tr("Find"));
    m_field->setClearButtonEnabled(true);
    m_field->installEventFilter(this);
    connect(m_field, &QLineEdit::textChanged, this, [this](const QString& text) { onQueryChange(text); });
    m_count = new QLabel(this);
    m_count->setTextFormat(Qt::PlainText);
    m_count->setForegroundRole(QPalette::PlaceholderText);
    const auto button = [this](const QString& text, const QString& tip, auto action) {
        auto* made = new QToolButton(this);
        made->setAutoRaise(true);
        made->setFocusPolicy(Qt::NoFocus);
        made->setText(text);
        made->setToolTip(tip);
        made->setAccessibleName(tip);
        connect(made, &QToolButton::clicked, this, action);
        return made;
    };
    layout->addWidget(m_field, 1);
    layout->addWidget(m_count);
    layout->addWidget(button(QStringLiteral("‹"), tr("Previous"), [this] { onStep(true); }));
    layout->addWidget(button(QStringLiteral("›"), tr("Next"), [this] { onStep(false); }));
    layout->addWidget(button(tr("Done"), tr("Done"), [this] { onClose(); }));
}

void EditorFindBar::begin(const QString& query) {
    if (!query.isEmpty() && query != m_field->text())
        m_field->setText(query);
    m_field->selectAll();
    m_field->setFocus(Qt::ShortcutFocusReason);
}

void EditorFindBar::setCountText(const QString& text) {
    m_count->setText(text);
}

bool EditorFindBar::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_field) {
        if (event->type() == QEvent::ShortcutOverride && isOwnKey(*static_cast<QKeyEvent*>(event))) {
            event->accept();
            return true;
        }
        if (event->type() == QEvent::KeyPress) {
            const auto& key = *static_cast<QKeyEvent*>(event);
            if (isStepKey(key)) {
                onStep(key.modifiers() & Qt::ShiftModifier);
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
