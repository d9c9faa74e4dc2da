#pragma once

#include "Features/Common/TimeTyping.h"

#include <QTimeEdit>

namespace varnik {

// A field of hours and minutes in the user's clock. Besides the arrow keys and a double-clicked part, a time
// is typed as a person writes it: wherever the caret stands, or with the whole field selected, the digits
// fill the hours, then the minutes; with the minutes selected they fill the minutes alone. The value follows
// each key. A click, a moved caret or leaving the field ends the typing, and the next digit starts again at
// the hours. A key with no place in the time ("pm" after "13:00") is left out and the field shows it refused
// (`typedTextIsValid()` false) until a key is taken again or its time changes by any other way.
class TimeField : public QTimeEdit {
    Q_OBJECT
public:
    explicit TimeField(QWidget* parent = nullptr);

    bool typedTextIsValid() const { return m_valid; }

Q_SIGNALS:
    void typedTextValidityChanged(bool valid);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void setValid(bool valid);

    TimeTyping m_typing;
    bool m_valid = true;
};

} // namespace varnik
