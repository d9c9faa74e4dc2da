#pragma once

#include "Features/EntryRows/EntryViewEnvironment.h"
#include "Features/QuickEntry/QuickEntryBoard.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <vector>

class QComboBox;
class QFileDialog;
class QLabel;
class QToolButton;

namespace varnik {

class QuickEntryState;

// The first row of the Quick Entry card: the destination board, the schedule (todo) or the text style
// (text), and the attach button with its file chooser. Everything chosen here stays in the draft.
class QuickEntryToolbar final : public QWidget {
    Q_OBJECT
public:
    QuickEntryToolbar(QuickEntryState& state, EntryViewEnvironment environment,
                      std::function<void()> onFocusInput, QWidget* parent = nullptr);
    ~QuickEntryToolbar() override;

    void setBoards(const std::vector<QuickEntryBoard>& activeBoards);
    // Follows the draft: which controls show, their state and tooltips.
    void refresh();

    bool isShowingSchedule() const { return m_schedulePopover != nullptr; }
    void showSchedule();
    void closeSchedule();
    QWidget* schedulePopover() const { return m_schedulePopover; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void chooseFiles();

    QuickEntryState& m_state;
    EntryViewEnvironment m_environment;
    std::function<void()> m_onFocusInput;
    std::vector<QuickEntryBoard> m_boards;
    QLabel* m_traySymbol = nullptr;
    QComboBox* m_boardPicker = nullptr;
    QToolButton* m_scheduleButton = nullptr;
    QLabel* m_styleLabel = nullptr;
    QComboBox* m_stylePicker = nullptr;
    QToolButton* m_attachButton = nullptr;
    QPointer<QWidget> m_schedulePopover;
    QPointer<QFileDialog> m_fileDialog;
    bool m_updating = false;
};

} // namespace varnik
