#pragma once

#include <QWidget>

namespace varnik {

// A small indeterminate progress bar with its label ("Working…", "Backing up…"), for work under way.
class SettingsBusyView final : public QWidget {
    Q_OBJECT
public:
    explicit SettingsBusyView(const QString& label, QWidget* parent = nullptr);

    // Room after the label for a control of the caller's (a Cancel button).
    void addControl(QWidget* control);
};

} // namespace varnik
