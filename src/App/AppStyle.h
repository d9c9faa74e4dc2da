#pragma once

#include <QProxyStyle>

namespace varnik {

// Fusion with controls that stay visible in both palettes: Fusion outlines check boxes, text fields, spin
// boxes and combo boxes with a shade darker than the window, which disappears on a dark one and
// is faint on a light one. Their outlines here keep a contrast of 3:1 with the window. A check box without a
// label stands in the middle of its frame, as the rows' selection boxes are placed.
class AppStyle final : public QProxyStyle {
public:
    AppStyle();

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget = nullptr) const override;
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                            const QWidget* widget = nullptr) const override;
    QRect subElementRect(SubElement element, const QStyleOption* option,
                         const QWidget* widget = nullptr) const override;
    int styleHint(StyleHint hint, const QStyleOption* option = nullptr, const QWidget* widget = nullptr,
                  QStyleHintReturn* returnData = nullptr) const override;
};

} // namespace varnik
