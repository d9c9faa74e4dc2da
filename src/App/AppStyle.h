#pragma once

#include <QProxyStyle>

namespace varnik {

// Fusion with check boxes that stay visible in the dark palette: Fusion outlines a box with a shade darker
// than the window, which disappears on a dark one.
class AppStyle final : public QProxyStyle {
public:
    AppStyle();

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget = nullptr) const override;
    int styleHint(StyleHint hint, const QStyleOption* option = nullptr, const QWidget* widget = nullptr,
                  QStyleHintReturn* returnData = nullptr) const override;
};

} // namespace varnik
