/*
 * Turns colours into their stored text and back, and into plain RGBA. One table ties each semantic
 * colour to its name and light value, so both directions read the same rows. A fixed colour
 * bypasses the table and is written as '#' and eight hex digits, which fromName reads back to an
 * equal value.
 */
#include "RichText/TextColor.h"

#include <array>

namespace varnik {

namespace {

struct SemanticEntry {
    SemanticColor color;
    const char* name;
    Rgba light;
};

constexpr std::array<SemanticEntry, 10> semanticEntries{{
    {SemanticColor::label, "label", {0, 0, 0, 217}},
    {SemanticColor::secondaryLabel, "secondaryLabel", {0, 0, 0, 128}},
    {SemanticColor::quaternaryLabel, "quaternaryLabel", {0, 0, 0, 26}},
    {SemanticColor::separator, "separator", {0, 0, 0, 26}},
    {SemanticColor::systemPurple, "systemPurple", {175, 82, 222, 255}},
    {SemanticColor::systemGreen, "systemGreen", {40, 205, 65, 255}},
    {SemanticColor::systemOrange, "systemOrange", {255, 149, 0, 255}},
    {SemanticColor::systemBlue, "systemBlue", {0, 122, 255, 255}},
    {SemanticColor::systemPink, "systemPink", {255, 45, 85, 255}},
    {SemanticColor::systemRed, "systemRed", {255, 59, 48, 255}},
}};

const SemanticEntry& entryFor(SemanticColor color) {
    for (const auto& entry : semanticEntries) {
        if (entry.color == color)
            return entry;
    }
    // Reached only by a value without a row, which then passes for label; a new SemanticColor
    // needs its row above.
    return semanticEntries.front();
}

} // namespace

Rgba TextColor::approximateRgba() const {
    return m_isSemantic ? entryFor(m_semantic).light : m_rgba;
}

QString TextColor::name() const {
    if (m_isSemantic)
        return QString::fromLatin1(entryFor(m_semantic).name);
    return QStringLiteral("#%1%2%3%4")
        .arg(m_rgba.red, 2, 16, QLatin1Char('0'))
        .arg(m_rgba.green, 2, 16, QLatin1Char('0'))
        .arg(m_rgba.blue, 2, 16, QLatin1Char('0'))
        .arg(m_rgba.alpha, 2, 16, QLatin1Char('0'))
        .toUpper();
}

std::optional<TextColor> TextColor::fromName(const QString& name) {
    for (const auto& entry : semanticEntries) {
        if (name == QLatin1String(entry.name))
            return semantic(entry.color);
    }
    // Alpha is required: "#FF9500" has seven characters and is refused.
    if (name.size() != 9 || !name.startsWith(QLatin1Char('#')))
        return std::nullopt;
    bool ok = false;
    const uint value = name.mid(1).toUInt(&ok, 16);
    if (!ok)
        return std::nullopt;
    // Each cast keeps the low byte of its shift: "#FF950080" gives red 255, green 149, blue 0,
    // alpha 128.
    return rgba(quint8(value >> 24), quint8(value >> 16), quint8(value >> 8), quint8(value));
}

} // namespace varnik
