#pragma once

#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTest>
#include <QWindow>

namespace varnik::test {

// A vertical scroll bar pressed with the mouse as a person does: its handle dragged, or its track clicked.
namespace ScrollBarPress {

// Where the bar's `part` (the handle or the track) stands in the bar.
inline QRect partOf(const QScrollBar& bar, QStyle::SubControl part) {
    QStyleOptionSlider option;
    option.initFrom(&bar);
    option.orientation = Qt::Vertical;
    option.minimum = bar.minimum();
    option.maximum = bar.maximum();
    option.sliderPosition = bar.sliderPosition();
    option.sliderValue = bar.value();
    option.singleStep = bar.singleStep();
    option.pageStep = bar.pageStep();
    option.subControls = QStyle::SC_All;
    return bar.style()->subControlRect(QStyle::CC_ScrollBar, &option, part, &bar);
}

// Through the bar's window, as the system delivers a press: the window hands it to the widget under it.
inline QPoint inWindow(const QScrollBar& bar, QPoint at) {
    return bar.mapTo(bar.window(), at);
}

// The handle pressed at its middle, dragged down by `distance` in steps of 10 px and let go.
inline void dragHandle(QScrollBar& bar, int distance = 40) {
    QWindow* window = bar.window()->windowHandle();
    const QPoint from = inWindow(bar, partOf(bar, QStyle::SC_ScrollBarSlider).center());
    QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, from);
    for (int moved = 10; moved <= distance; moved += 10)
        QTest::mouseMove(window, from + QPoint(0, moved));
    QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, from + QPoint(0, distance));
}

// A click in the track halfway between the handle and the track's end.
inline void clickTrackBelowHandle(QScrollBar& bar) {
    const QRect handle = partOf(bar, QStyle::SC_ScrollBarSlider);
    const QRect track = partOf(bar, QStyle::SC_ScrollBarGroove);
    QTest::mouseClick(bar.window()->windowHandle(), Qt::LeftButton, Qt::NoModifier,
                      inWindow(bar, QPoint(track.center().x(), (handle.bottom() + track.bottom()) / 2)));
}

} // namespace ScrollBarPress

} // namespace varnik::test
