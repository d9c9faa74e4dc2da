#pragma once

#include "Features/Common/Popover.h"

#include <functional>
#include <optional>

class QToolButton;

namespace varnik {

class BoardIconColorView;

// The board header's popover: the "Change Icon" menu above the icon colour picker. It stays open after a
// choice and follows the board through setBoard().
class BoardAppearancePopover final : public Popover {
    Q_OBJECT
public:
    struct Options {
        std::function<void(std::optional<QString>)> onSelectIcon = [](std::optional<QString>) {};
        std::function<void(std::optional<QString>)> onSelectColor = [](std::optional<QString>) {};
    };

    explicit BoardAppearancePopover(Options options, QWidget* parent = nullptr);

    void setBoard(const std::optional<QString>& icon, const std::optional<QString>& iconColor,
                  const QString& iconSystemName);
    // Opens below `anchor` (above it, or shifted, where the screen ends).
    void popup(QWidget& anchor);

private:
    Options m_options;
    QToolButton* m_iconButton = nullptr;
    BoardIconColorView* m_colors = nullptr;
};

} // namespace varnik
