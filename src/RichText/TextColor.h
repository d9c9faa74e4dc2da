#pragma once

#include <QString>
#include <QtGlobal>

#include <optional>

namespace varnik {

// The desktop's named appearance colours that rich text refers to; the views resolve them for the
// current appearance, so stored text never fixes a light or dark value.
enum class SemanticColor {
    label,
    secondaryLabel,
    quaternaryLabel,
    separator,
    systemPurple,
    systemGreen,
    systemOrange,
    systemBlue,
    systemPink,
    systemRed,
};

struct Rgba {
    quint8 red = 0;
    quint8 green = 0;
    quint8 blue = 0;
    quint8 alpha = 255;
    bool operator==(const Rgba&) const = default;
};

// A colour of rich text: either a semantic name or a fixed RGBA value. A plain value type, usable
// without a GUI application.
class TextColor {
public:
    static TextColor semantic(SemanticColor color) { return TextColor(color); }
    static TextColor rgba(quint8 red, quint8 green, quint8 blue, quint8 alpha = 255) {
        return TextColor(Rgba{red, green, blue, alpha});
    }

    bool isSemantic() const { return m_isSemantic; }
    SemanticColor semanticColor() const { return m_semantic; }
    // The fixed value, or for a semantic colour its value in the light appearance (for RTF readers
    // that know only RGB).
    Rgba approximateRgba() const;

    // "label", "systemBlue", … or "#RRGGBBAA"; the form kept in our stored rich text.
    QString name() const;
    static std::optional<TextColor> fromName(const QString& name);

    bool operator==(const TextColor&) const = default;

private:
    explicit TextColor(SemanticColor color)
        : m_isSemantic(true)
        , m_semantic(color) {}
    explicit TextColor(Rgba value)
        : m_rgba(value) {}

    bool m_isSemantic = false;
    SemanticColor m_semantic = SemanticColor::label;
    Rgba m_rgba;
};

} // namespace varnik
