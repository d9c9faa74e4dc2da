#pragma once

#include "Platform/WidgetHosting/WidgetFamily.h"
#include "VarnikWidget/Plugin/TodoWidgetEntry.h"

#include <QPointer>
#include <QWidget>

#include <vector>

class QVBoxLayout;

namespace varnik {

class TodoWidgetRow;

// The board widget's face for one size: the header with icon, board name and date, then a message, the
// "All done" state or the todo rows. A click outside the rows' buttons asks to open the board.
class TodoWidgetView final : public QWidget {
    Q_OBJECT
public:
    explicit TodoWidgetView(WidgetFamily family, QWidget* parent = nullptr);

    void setEntry(const TodoWidgetEntry& entry);
    // With reduced motion the rows do not move when the list changes and a removed row only fades out.
    void setReduceMotion(bool reduceMotion) { m_reduceMotion = reduceMotion; }
    bool reduceMotion() const { return m_reduceMotion; }
    const TodoWidgetEntry& entry() const { return m_entry; }
    WidgetFamily family() const { return m_family; }

    QSize sizeHint() const override { return WidgetFamilies::size(m_family); }

Q_SIGNALS:
    void completionRequested(const QUuid& todoID);
    void openRequested(const QUrl& link);

protected:
    void changeEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    struct ShownRow {
        QUuid id;
        QRect geometry; // in this view's coordinates
        QPointer<TodoWidgetRow> row;
    };

    void rebuild();
    void animateChange(const std::vector<ShownRow>& before);
    std::vector<ShownRow> shownRows() const;
    QWidget* makeHeader();
    QWidget* makeBody();

    WidgetFamily m_family;
    TodoWidgetEntry m_entry;
    QVBoxLayout* m_layout;
    QWidget* m_content = nullptr;
    QList<TodoWidgetRow*> m_rows; // children of m_content, in list order
    bool m_reduceMotion = false;
    bool m_pressed = false;
};

} // namespace varnik
