#pragma once

#include <QWidget>

#include <functional>

class QBoxLayout;
class QLabel;
class QPushButton;

namespace varnik {

class QuickEntryState;

// The last row of the Quick Entry panel: the key hints for the draft's type, Cancel, and Add (whose
// title says whether several todos will be created). Too narrow for one row, the hints stand above the
// buttons.
class QuickEntryFooter final : public QWidget {
    Q_OBJECT
public:
    QuickEntryFooter(QuickEntryState& state, std::function<void()> onSave, std::function<void()> onCancel,
                     QWidget* parent = nullptr);

    void refresh();
    QPushButton& addButton() { return *m_add; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void arrange();

    QuickEntryState& m_state;
    QBoxLayout* m_layout = nullptr;
    QWidget* m_hints = nullptr;
    QWidget* m_actions = nullptr;
    QLabel* m_firstHint = nullptr;
    QLabel* m_secondHint = nullptr;
    QPushButton* m_add = nullptr;
};

} // namespace varnik
