#pragma once

#include "Platform/WidgetHosting/WidgetFamily.h"
#include "Shared/Timestamp.h"
#include "VarnikWidget/Plugin/TodoDueBadge.h"
#include "VarnikWidget/Plugin/WidgetTodoItem.h"

#include <QWidget>

#include <optional>

namespace varnik {

class TodoCompletionButton;

// One todo on the widget: the completion button, the text on one line and the due badge.
class TodoWidgetRow final : public QWidget {
    Q_OBJECT
public:
    TodoWidgetRow(const WidgetTodoItem& item, WidgetFamily family, Timestamp entryDate,
                  QWidget* parent = nullptr);

    const QUuid& todoID() const { return m_item.id; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return {10, sizeHint().height()}; }

Q_SIGNALS:
    void completionRequested(const QUuid& todoID);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QRect badgeRect() const;

    WidgetTodoItem m_item;
    std::optional<TodoDueBadge> m_badge;
    int m_verticalPadding;
    TodoCompletionButton* m_button;
};

} // namespace varnik
