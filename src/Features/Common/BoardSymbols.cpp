/*
 * Draws bundled SVG symbols in a chosen colour. icon() gives QIcon an engine that holds just a
 * name and a colour and renders through pixmap() when a size is asked for, so one icon serves
 * different sizes and pixel ratios. iconTint() picks the colour: the one its raw value names, or
 * the accent when the value is absent or unknown.
 */
#include "Features/Common/BoardSymbols.h"

#include "Features/Common/SymbolPixmap.h"
#include "Models/BoardIconColor.h"

#include <QFile>
#include <QIconEngine>
#include <QPainter>

#include <algorithm>

namespace varnik {

namespace {

// Draws the bundled symbol at each requested size in the colour, its inner details kept.
class TintedSymbolEngine final : public QIconEngine {
public:
    TintedSymbolEngine(QString name, QColor color)
        : m_name(std::move(name))
        , m_color(std::move(color)) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State) override {
        // The device's ratio is passed on so that the symbol is rendered for scaled screens; 1.0
        // is used when the painter has no device.
        const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
        QColor color = m_color;
        // Scales the colour's own alpha, so one at 0.5 is drawn at 0.2 when disabled.
        if (mode == QIcon::Disabled)
            color.setAlphaF(color.alphaF() * 0.4);
        painter->drawPixmap(
            rect, BoardSymbols::pixmap(m_name, color, std::min(rect.width(), rect.height()), ratio));
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        QPixmap result(size);
        // A new pixmap starts with undefined pixels, which would show around the symbol.
        result.fill(Qt::transparent);
        QPainter painter(&result);
        paint(&painter, QRect(QPoint(0, 0), size), mode, state);
        return result;
    }

    // QIcon asks for a copy when a shared icon is about to change, and the copy belongs to the
    // caller.
    QIconEngine* clone() const override { return new TintedSymbolEngine(m_name, m_color); }

private:
    QString m_name;
    QColor m_color;
};

} // namespace

QIcon BoardSymbols::icon(const QString& name, const QColor& color) {
    return QIcon(new TintedSymbolEngine(name, color));
}

QPixmap BoardSymbols::pixmap(const QString& name, const QColor& color, int size, qreal devicePixelRatio) {
    // A name without a bundled file becomes the grid symbol, so an unknown name still has
    // something to draw.
    const QString known = QFile::exists(QStringLiteral(":/icons/%1.svg").arg(name))
                              ? name
                              : QStringLiteral("square.grid.2x2.fill");
    QPixmap result = SymbolPixmap::make(known, color, std::max(1, size), devicePixelRatio);
    if (result.isNull()) {
        // When rendering fails the caller gets a transparent pixmap instead of a null one: size 20
        // at ratio 1.5 gives 30 pixels, and size 0 gives 1.
        const int pixels = std::max(1, int(size * devicePixelRatio));
        result = QPixmap(pixels, pixels);
        result.fill(Qt::transparent);
        result.setDevicePixelRatio(devicePixelRatio);
    }
    return result;
}

std::optional<QColor> BoardSymbols::iconColor(const QString& rawValue) {
    const auto color = boardIconColorFromRawValue(rawValue);
    if (!color)
        return std::nullopt;
    // This desktop's renderings of the standard colours, then the fixed ones of the colour table.
    switch (*color) {
    case BoardIconColor::blue:
        return QColor(0, 122, 255);
    case BoardIconColor::green:
        return QColor(52, 199, 89);
    case BoardIconColor::orange:
        return QColor(255, 149, 0);
    case BoardIconColor::red:
        return QColor(255, 59, 48);
    case BoardIconColor::purple:
        return QColor(175, 82, 222);
    case BoardIconColor::pink:
        return QColor(255, 45, 85);
    case BoardIconColor::yellow:
        return QColor(255, 204, 0);
    case BoardIconColor::teal:
        return QColor(48, 176, 199);
    case BoardIconColor::gray:
        return QColor(142, 142, 147);
    case BoardIconColor::brown:
        return QColor(162, 132, 94);
    case BoardIconColor::mint:
        return QColor(0, 199, 190);
    case BoardIconColor::cyan:
        return QColor(50, 173, 230);
    case BoardIconColor::indigo:
        return QColor(88, 86, 214);
    case BoardIconColor::coral:
        // These parts run from 0 to 1; this colour is about 255, 115, 89 on the scale used above.
        return QColor::fromRgbF(1.0f, 0.45f, 0.35f);
    case BoardIconColor::lavender:
        return QColor::fromRgbF(0.65f, 0.5f, 0.9f);
    case BoardIconColor::rose:
        return QColor::fromRgbF(0.85f, 0.3f, 0.45f);
    case BoardIconColor::olive:
        return QColor::fromRgbF(0.5f, 0.55f, 0.2f);
    case BoardIconColor::navy:
        return QColor::fromRgbF(0.2f, 0.35f, 0.65f);
    case BoardIconColor::sand:
        return QColor::fromRgbF(0.75f, 0.6f, 0.4f);
    }
    // The switch has no default, so a compiler can warn about a colour without a case; this return
    // serves a value that matches none.
    return std::nullopt;
}

QColor BoardSymbols::iconTint(const std::optional<QString>& iconColorRawValue, const QColor& accent) {
    if (!iconColorRawValue)
        return accent;
    return iconColor(*iconColorRawValue).value_or(accent);
}

} // namespace varnik
