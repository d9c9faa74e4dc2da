#pragma once

#include "Shared/TodoSchedule.h"

#include <QWidget>

class QLabel;

namespace varnik {

// The one-line summary of a todo's schedule under its text. It follows the application's schedule
// clock: at midnight and at due instants the line is drawn again.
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

private:
    void render();

    Options m_options;
    QLabel* m_calendar = nullptr;
    QLabel* m_due = nullptr;
    QLabel* m_bell = nullptr;
    QLabel* m_reminder = nullptr;
};

} // namespace varnik
