#include "Features/Common/TimeField.h"

#include "Features/Common/DateTexts.h"
#include "Features/Common/RefusedTextLook.h"

#include <QKeyEvent>
#include <QLineEdit>

namespace varnik {

TimeField::TimeField(QWidget* parent)
    : QTimeEdit(parent) {
    // Hours as every time label writes them: 12- or 24-hour by the locale.
    setDisplayFormat(DateTexts::timeFieldFormat());
    lineEdit()->installEventFilter(this);
    // A time set by any way (stepping, the editor) is a time the field holds.
    connect(this, &QTimeEdit::timeChanged, this, [this] { setValid(true); });
}

void TimeField::keyPressEvent(QKeyEvent* event) {
    const auto typed = m_typing.take(*event, [this] {
        const bool minutesAlone = currentSection() == MinuteSection && lineEdit()->hasSelectedText() &&
                                  lineEdit()->selectedText() == sectionText(MinuteSection);
        return TypedTime::Options{
            .from = time(),
            .start = minutesAlone ? TypedTime::Start::minutes : TypedTime::Start::hours,
            .twelveHour = TypedTime::isTwelveHour(displayFormat()),
        };
    });
    if (!typed) {
        // Arrows, Home, Return, Tab, shortcuts: what they always do.
        QTimeEdit::keyPressEvent(event);
        return;
    }
    // The field's own handling of a typed character would put it into the text.
    setTime(*typed);
    setValid(!m_typing.refusedLastKey());
    lineEdit()->deselect();
    setCurrentSection(m_typing.isInMinutes() ? MinuteSection : HourSection);
    event->accept();
}

bool TimeField::eventFilter(QObject* watched, QEvent* event) {
    // A click places the caret in the text, not in the field.
    if (watched == lineEdit() && event->type() == QEvent::MouseButtonPress)
        m_typing.end();
    return QTimeEdit::eventFilter(watched, event);
}

void TimeField::focusInEvent(QFocusEvent* event) {
    m_typing.end();
    QTimeEdit::focusInEvent(event);
}

void TimeField::focusOutEvent(QFocusEvent* event) {
    m_typing.end();
    QTimeEdit::focusOutEvent(event);
}

void TimeField::setValid(bool valid) {
    if (m_valid == valid)
        return;
    m_valid = valid;
    RefusedTextLook::show(*lineEdit(), !valid);
    Q_EMIT typedTextValidityChanged(valid);
}

} // namespace varnik
