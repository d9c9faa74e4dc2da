#pragma once

#include "Platform/WidgetHosting/WidgetFamily.h"
#include "VarnikWidget/Plugin/TodoWidgetEntry.h"

#include <QWidget>

class QVBoxLayout;

namespace varnik {

// The board widget's face for one size: the header with icon, board name and date, then a message, the
// "All done" state or the todo rows. A click outside the rows' buttons asks to open the board.
class TodoWidgetView final : public QWidget {
    Q_OBJECT
public:
    explicit TodoWidgetView(WidgetFamily family, QWidget* parent = nullptr);

    void setEntry(const TodoWidgetEntry& entry);
    const TodoWidgetEntry& entry() const { return m_entry; }
    WidgetFamily family() const { return m_family; }

    QSize sizeHint() const override { return WidgetFamilies::size(m_family); }

Q_SIGNALS:
    void completionRequested(const QUuid& todoID);
    void openRequested(const QUrl& link);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void rebuild();
    QWidget* makeHeader();
    QWidget* makeBody();

    WidgetFamily m_family;
    TodoWidgetEntry m_entry;
    QVBoxLayout* m_layout;
    QWidget* m_content = nullptr;
    bool m_pressed = false;
};

} // namespace varnik
