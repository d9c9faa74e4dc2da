#pragma once

#include <QWidget>

namespace varnik {

// The settings window (648 × 585 by default). Its panes come with the settings views.
class SettingsWindow final : public QWidget {
    Q_OBJECT
public:
    static constexpr QSize defaultSize{648, 585};

    explicit SettingsWindow(bool hasStore, QWidget* parent = nullptr);
};

} // namespace varnik
