#pragma once

#include <QWidget>

#include <functional>

class QLabel;
class QPushButton;

namespace varnik {

// The row above a board's entries: Select All or Deselect All, the count of checked entries, and the bulk
// actions Complete Todos and Delete. In a narrow board (the Desktop Board) it keeps to its width: the
// count's leading room gives way first, then the two actions show their symbols alone.
class BoardSelectionToolbar final : public QWidget {
    Q_OBJECT
public:
    struct Values {
        bool allSelected = false;
        bool canSelect = false; // nothing edited and some active entry
        int checkedCount = 0;
        bool canComplete = false;
        bool canDelete = false;
        friend bool operator==(const Values&, const Values&) = default;
    };

    explicit BoardSelectionToolbar(QWidget* parent = nullptr);

    std::function<void()> onSelectAll = [] {};
    std::function<void()> onDeselectAll = [] {};
    std::function<void()> onComplete = [] {};
    std::function<void()> onDelete = [] {};

    void setValues(const Values& values);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void fitToWidth();

    Values m_values;
    QPushButton* m_selectAll = nullptr;
    QLabel* m_count = nullptr;
    QPushButton* m_complete = nullptr;
    QPushButton* m_delete = nullptr;
};

} // namespace varnik
