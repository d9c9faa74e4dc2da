#pragma once

#include <QMenu>

#include <functional>
#include <optional>

namespace varnik {

// Every board icon by its title, then "Reset Icon"; a choice reports the icon's stored name, or none to
// reset. Storing it is the caller's business.
class BoardIconMenu final : public QMenu {
    Q_OBJECT
public:
    // `currentIcon`: what the board stores (Reset Icon is offered only when it stores something).
    BoardIconMenu(const std::optional<QString>& currentIcon,
                  std::function<void(std::optional<QString>)> onSelect, QWidget* parent = nullptr);
};

} // namespace varnik
