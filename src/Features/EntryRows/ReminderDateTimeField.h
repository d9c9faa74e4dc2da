#pragma once

#include "Features/Common/TimeTyping.h"

#include <QDateTimeEdit>

namespace varnik {

// The reminder's date and time field. Besides stepping a part with the arrow keys, a date and time can be
// typed whole in the locale's form, or a time or a date alone; what is typed is taken on Return, on Tab
// and when the field is left. Digits typed after a click or Home, before any other typing, fill the time's
// hours, then its minutes, on the day shown. Text that names no moment is refused: `typedTextIsValid()` turns
// false while it stands, and it stays in place, unsaved, whichever way the field is left, until the field
// is given a moment by any way (a day picked in its calendar, stepping, the editor). While typed text names
// a moment, `typedMomentChanged` tells it at each key, before it is taken.
class ReminderDateTimeField final : public QDateTimeEdit {
    Q_OBJECT
public:
    explicit ReminderDateTimeField(QWidget* parent = nullptr);

    bool typedTextIsValid() const { return m_valid; }
    // The person is typing: the text is theirs, not the value's.
    bool isTyping() const;
    // Takes the typed text as the value, as Return does; false when it names no moment (it then stays).
    bool takeTypedText();
    // Shows the field's moment again in place of typed text, refused or not.
    void dropTypedText();

Q_SIGNALS:
    void typedTextValidityChanged(bool valid);
    void typedMomentChanged(const QDateTime& moment);

protected:
    QValidator::State validate(QString& input, int& position) const override;
    void fixup(QString& input) const override;
    QDateTime dateTimeFromText(const QString& text) const override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    bool focusNextPrevChild(bool next) override;

private:
    std::optional<QDateTime> typed(const QString& text) const;
    void setValid(bool valid);

    bool m_valid = true;
    TimeTyping m_timeTyping;
};

} // namespace varnik
