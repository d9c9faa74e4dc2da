#include "Features/EntryRows/ReminderDateTimeField.h"

#include "Features/Common/DateTexts.h"
#include "Features/Common/RefusedTextLook.h"
#include "Features/EntryRows/ReminderDateTimeText.h"

#include <QCalendarWidget>
#include <QCoreApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSignalBlocker>

namespace varnik {

ReminderDateTimeField::ReminderDateTimeField(QWidget* parent)
    : QDateTimeEdit(parent) {
    setDisplayFormat(DateTexts::dateTimeFieldFormat());
    setCalendarPopup(true);
    // The value changes when the typing is done, never at each key, so that the editor's redrawing does
    // not write over a half-typed text.
    setKeyboardTracking(false);
    lineEdit()->installEventFilter(this);
    connect(lineEdit(), &QLineEdit::textChanged, this,
            [this](const QString& text) { setValid(typed(text).has_value()); });
    // A moment given by any way shows in place of the text, refused or not: the field holds it again.
    connect(this, &QDateTimeEdit::dateTimeChanged, this,
            [this] { setValid(typed(lineEdit()->text()).has_value()); });
    // A day picked in the calendar is the field's answer even when it is the day the field held.
    for (const auto picked : {&QCalendarWidget::clicked, &QCalendarWidget::activated})
        connect(calendarWidget(), picked, this, [this] { dropTypedText(); });
}

bool ReminderDateTimeField::isTyping() const {
    return lineEdit()->isModified();
}

std::optional<QDateTime> ReminderDateTimeField::typed(const QString& text) const {
    return ReminderDateTimeText::parse(text, dateTime(), DateTexts::dateFieldFormat(),
                                       DateTexts::timeFieldFormat());
}

QValidator::State ReminderDateTimeField::validate(QString& input, int& position) const {
    // Any text may stand while it is typed; only a moment is taken.
    Q_UNUSED(position);
    return typed(input) ? QValidator::Acceptable : QValidator::Intermediate;
}

void ReminderDateTimeField::fixup(QString& input) const {
    // Refused text is never guessed into some other moment.
    Q_UNUSED(input);
}

QDateTime ReminderDateTimeField::dateTimeFromText(const QString& text) const {
    return typed(text).value_or(dateTime());
}

bool ReminderDateTimeField::takeTypedText() {
    if (!isTyping())
        return m_valid;
    const auto moment = typed(lineEdit()->text());
    if (!moment)
        return false;
    lineEdit()->setModified(false);
    // Also when the moment is the one already held: the text then shows it in the field's form again.
    setDateTime(*moment);
    setValid(true);
    return true;
}

void ReminderDateTimeField::dropTypedText() {
    m_timeTyping.end();
    if (!isTyping() && m_valid)
        return;
    lineEdit()->setText(textFromDateTime(dateTime()));
    lineEdit()->setModified(false);
    setValid(true);
}

void ReminderDateTimeField::keyPressEvent(QKeyEvent* event) {
    // A digit at a caret in the text as it stands starts typing the time alone.
    const bool startsTime = !isTyping() && !lineEdit()->hasSelectedText() && event->text().size() == 1 &&
                            event->text().front().isDigit() && TimeTyping::isTypingKey(*event);
    if (m_timeTyping.isRunning() || startsTime) {
        const auto typed = m_timeTyping.take(*event, [this] {
            return TypedTime::Options{
                .from = dateTime().time(),
                .twelveHour = TypedTime::isTwelveHour(displayFormat()),
            };
        });
        if (typed) {
            setDateTime(QDateTime(dateTime().date(), *typed));
            setValid(!m_timeTyping.refusedLastKey());
            event->accept();
            return;
        }
    }
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Refused text is kept as typed, with the refusal shown, and the key goes no further (it would
        // save the editor); taken text lets the key go on to the editor.
        if (takeTypedText()) {
            selectAll();
            event->ignore();
        } else {
            event->accept();
        }
        return;
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
        // Stepping the part under the cursor, as date fields do.
        QDateTimeEdit::keyPressEvent(event);
        return;
    default:
        break;
    }
    // Everything else edits the text as typed. The date field's own handling would jump to the next part at
    // a space or a comma, and its reaction to each change of the text would put the value's text back over
    // a half-typed one; the text is read when the typing is done (takeTypedText).
    const QString before = lineEdit()->text();
    {
        const QSignalBlocker quiet(lineEdit());
        QAbstractSpinBox::keyPressEvent(event);
    }
    if (lineEdit()->text() == before)
        return;
    lineEdit()->setModified(true);
    const auto moment = typed(lineEdit()->text());
    setValid(moment.has_value());
    if (moment)
        Q_EMIT typedMomentChanged(*moment);
}

bool ReminderDateTimeField::eventFilter(QObject* watched, QEvent* event) {
    // A click places the caret in the text, not in the field.
    if (watched == lineEdit() && event->type() == QEvent::MouseButtonPress)
        m_timeTyping.end();
    return QDateTimeEdit::eventFilter(watched, event);
}

void ReminderDateTimeField::focusInEvent(QFocusEvent* event) {
    m_timeTyping.end();
    QDateTimeEdit::focusInEvent(event);
}

void ReminderDateTimeField::focusOutEvent(QFocusEvent* event) {
    m_timeTyping.end();
    if (takeTypedText()) {
        QDateTimeEdit::focusOutEvent(event);
        return;
    }
    // Refused text stays as typed, in red: the spin box's own handling would put the value's text back.
    QCoreApplication::sendEvent(lineEdit(), event);
    QWidget::focusOutEvent(event);
}

bool ReminderDateTimeField::focusNextPrevChild(bool next) {
    // Typed text is taken, as on Return, and Tab then leaves the field as it does a text field; the field's
    // own Tab steps through the parts of a date and time that was not typed.
    const bool typing = isTyping();
    if (!takeTypedText() || typing)
        return QWidget::focusNextPrevChild(next);
    return QDateTimeEdit::focusNextPrevChild(next);
}

void ReminderDateTimeField::setValid(bool valid) {
    if (m_valid == valid)
        return;
    m_valid = valid;
    RefusedTextLook::show(*lineEdit(), !valid);
    Q_EMIT typedTextValidityChanged(valid);
}

} // namespace varnik
