#pragma once

#include <QHBoxLayout>

#include <functional>

namespace varnik {

// A horizontal box layout that tells its owner each time it has placed its items, so the owner can line
// some of them up on a point that only the placed items give (the middle of a wrapped text).
class PlacingBoxLayout : public QHBoxLayout {
public:
    using QHBoxLayout::QHBoxLayout;

    std::function<void()> placed;

    void setGeometry(const QRect& rect) override {
        QHBoxLayout::setGeometry(rect);
        if (placed)
            placed();
    }
};

} // namespace varnik
