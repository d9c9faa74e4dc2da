#pragma once

#include <QWidget>

#include <functional>
#include <optional>

namespace varnik {

// The icon colour picker: a header with the board's icon in its tint, then a grid of twenty swatches,
// "Default" first. A click reports the colour's stored name, or none for Default.
class BoardIconColorView final : public QWidget {
    Q_OBJECT
public:
    struct Options {
        std::optional<QString> iconColor; // what the board stores
        QString iconSystemName;
        std::function<void(std::optional<QString>)> onSelect = [](std::optional<QString>) {};
    };

    explicit BoardIconColorView(Options options, QWidget* parent = nullptr);

    // The board changed (a choice made here or elsewhere).
    void setBoard(const std::optional<QString>& iconColor, const QString& iconSystemName);

private:
    void rebuild();

    Options m_options;
};

} // namespace varnik
