#pragma once

#include <QElapsedTimer>
#include <QEventLoop>
#include <QObject>

#include <functional>
#include <optional>

class QWidget;

namespace varnik::bench {

// Runs the event loop until a paint of `widget` or a widget inside it for which `done` holds; the loop ends
// on the turn after that paint, so the frame is complete. Answers the milliseconds from `clock`'s start to
// then.
class PaintedFrame final : public QObject {
public:
    PaintedFrame(QWidget& widget, const QElapsedTimer& clock, std::function<bool()> done);
    ~PaintedFrame() override;

    std::optional<double> wait(int timeoutMs = 20'000);
    // The frame on screen already shows what was waited for: done now.
    void finishNow();

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget& m_widget;
    const QElapsedTimer& m_clock;
    std::function<bool()> m_done;
    std::optional<double> m_paintedAt;
    QEventLoop m_loop;
};

// Lets the event loop run for `ms`, so a view settles (or a typist's pause passes).
void runFor(int ms);

} // namespace varnik::bench
