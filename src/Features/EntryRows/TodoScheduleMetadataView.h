#pragma once

#include "Shared/TodoSchedule.h"

#include <QWidget>

class QBoxLayout;
class QLabel;

namespace varnik {

class WrappedTextView;

// The one-line summary of a todo's schedule under its text; in a row too narrow for one line the reminder
// goes under the due date. It follows the application's schedule clock: at midnight and at due instants the
// line is drawn again.
class TodoScheduleMetadataView : public QWidget {
    Q_OBJECT
public:
    struct Options {
        TodoSchedule schedule;
        bool completed = false;
    };

    explicit TodoScheduleMetadataView(Options options, QWidget* parent = nullptr);

    void setSchedule(const TodoSchedule& schedule, bool completed);
    // The visible texts, joined (for checks and the accessible description).
    QString text() const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void render();
    void arrangeParts();

    Options m_options;
    QLabel* m_calendar = nullptr;
    WrappedTextView* m_due = nullptr;
    QLabel* m_bell = nullptr;
    WrappedTextView* m_reminder = nullptr;
    QBoxLayout* m_layout = nullptr;
    QWidget* m_duePart = nullptr;
    QWidget* m_reminderPart = nullptr;
};

} // namespace varnik
