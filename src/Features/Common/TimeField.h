#pragma once

#include "Features/Common/TimeTyping.h"

#include <QTimeEdit>

namespace varnik {

// A field of hours and minutes in the user's clock. Besides the arrow keys and a double-clicked part, a time
// is typed as a person writes it: wherever the caret stands, or with the whole field selected, the digits
// fill the hours, then the minutes; with the minutes selected they fill the minutes alone. The value follows
// each key. A click, a moved caret or leaving the field ends the typing, and the next digit starts again at
// the hours.
class TimeField : public QTimeEdit {
    Q_OBJECT
public:
    explicit TimeField(QWidget* parent = nullptr);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    TimeTyping m_typing;
};

} // namespace varnik
