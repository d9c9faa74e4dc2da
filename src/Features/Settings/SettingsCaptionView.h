#pragma once

#include <QLabel>

#include <optional>

namespace varnik {

// A caption of a settings form: small, secondary, wrapped plain text.
class SettingsCaptionView final : public QLabel {
    Q_OBJECT
public:
    explicit SettingsCaptionView(const QString& text = {}, QWidget* parent = nullptr);

    // Shows the text, or hides the caption when there is none.
    void showText(const std::optional<QString>& text);
};

} // namespace varnik
