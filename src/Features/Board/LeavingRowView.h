#pragma once

#include <QPixmap>
#include <QVariantAnimation>
#include <QWidget>

#include <functional>

namespace varnik {

// The picture of a row that has left its list, shown where the row was while it goes: in the lists' motion,
// it fades, shrinks to 0.97 of its size towards its leading edge, and gives its height back to
// the list. When the desktop asks for less motion (as it is when the row starts leaving) it only fades, in
// place, and gives its height back at the end. Takes no clicks; deletes itself when done.
class LeavingRowView final : public QWidget {
    Q_OBJECT
public:
    // Takes the picture of `row` as it is now; `row` itself can go at once.
    LeavingRowView(QWidget& row, QWidget* parent);

    // Called at every step of the animation, and once more when it ends.
    std::function<void()> onStep = [] {};

    void start();
    // The height the row still takes in the list.
    int occupiedHeight() const;
    bool isFinished() const { return m_finished; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    static constexpr double finalScale = 0.97;

    QPixmap m_picture;
    QVariantAnimation m_animation;
    int m_fullHeight = 0;
    bool m_reduced = false;
    bool m_finished = false;
};

} // namespace varnik
