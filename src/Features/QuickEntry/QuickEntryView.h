#pragma once

#include "Features/EntryRows/EntryViewEnvironment.h"
#include "Features/QuickEntry/QuickEntryBoard.h"

#include <QWidget>

#include <functional>
#include <vector>

class QLabel;
class QButtonGroup;

namespace varnik {

class AppPreferences;
class QuickEntryAttachmentStripView;
class QuickEntryFooter;
class QuickEntryState;
class QuickEntryTextView;
class QuickEntryToolbar;
class StoreHub;

// The content of the Quick Entry panel: the header with the type switch, the card (toolbar, input with
// its placeholder, schedule summary, attachments), the conflict, progress and error lines and the footer.
// It reads and writes the draft only; the host saves, cancels and focuses through the callbacks.
class QuickEntryView final : public QWidget {
    Q_OBJECT
public:
    struct Callbacks {
        std::function<void()> onSave = [] {};
        std::function<void()> onCancel = [] {};
        std::function<void()> onFocusInput = [] {};
    };

    QuickEntryView(QuickEntryState& state, StoreHub& store, EntryViewEnvironment environment,
                   Callbacks callbacks, QWidget* parent = nullptr);
    ~QuickEntryView() override;

    QuickEntryTextView& input() { return *m_input; }
    QuickEntryToolbar& toolbar() { return *m_toolbar; }
    QuickEntryFooter& footer() { return *m_footer; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void refresh();
    void reloadBoards();

    QuickEntryState& m_state;
    StoreHub& m_store;
    AppPreferences* m_preferences = nullptr;
    Callbacks m_callbacks;
    std::vector<QuickEntryBoard> m_activeBoards;
    bool m_boardsLoaded = false;
    QButtonGroup* m_typeSwitch = nullptr;
    QuickEntryToolbar* m_toolbar = nullptr;
    QuickEntryTextView* m_input = nullptr;
    QLabel* m_placeholder = nullptr;
    QWidget* m_scheduleRow = nullptr;
    QLabel* m_scheduleSummary = nullptr;
    QuickEntryAttachmentStripView* m_attachments = nullptr;
    QWidget* m_conflictLine = nullptr;
    QLabel* m_progressLine = nullptr;
    QLabel* m_keptLine = nullptr;
    QWidget* m_errorLine = nullptr;
    QLabel* m_errorText = nullptr;
    QuickEntryFooter* m_footer = nullptr;
    int m_lastType = -1;
    int m_lastHeading = -1;
};

} // namespace varnik
