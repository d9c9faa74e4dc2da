#pragma once

#include "AppState/QuickEntryControl.h"
#include "Features/QuickEntry/QuickEntryKeptDraft.h"
#include "Features/QuickEntry/QuickEntryPanel.h"
#include "Features/QuickEntry/QuickEntryPreferences.h"
#include "Features/QuickEntry/QuickEntryView.h"

#include <QObject>
#include <QPointer>

#include <chrono>
#include <memory>

namespace varnik {

class AppPreferences;
class QuickEntryState;
class StoreHub;

// Owns the Quick Entry draft and its panel: builds the panel once (kept hidden between showings, so a
// showing is instant), places it centred on the screen under the pointer at its design size, gives its
// input the keyboard, and hides it again, emptying the draft. Made once at start-up when the store opened.
class QuickEntryWindow final : public QObject, public QuickEntryControl {
    Q_OBJECT
public:
    // A draft kept when the application last quit (at `keptDraftPath`) comes back and the panel opens
    // with it once the event loop runs.
    QuickEntryWindow(StoreHub& store, AppPreferences& preferences, QObject* parent = nullptr,
                     const QString& keptDraftPath = QuickEntryKeptDraft::defaultPath());
    ~QuickEntryWindow() override;

    // The draft's view of the application's preferences.
    static QuickEntryPreferences preferencesOf(AppPreferences& preferences);

    QuickEntryState& state() { return *m_state; }
    // None until the panel was first built.
    QuickEntryPanel* panel() const { return m_panel; }
    QuickEntryView* view() const { return m_view; }
    // Builds the panel now when it does not exist yet (it stays hidden).
    void buildPanel();
    void focusInput();

    QString draftContent() const override;
    bool saveDraft() override;
    void show() override;
    void hide() override;
    bool isAttachingFiles() const override;
    bool keepDraftForNextStart() override;

private:
    // After the main window's first paint, so building the panel never delays it.
    static constexpr std::chrono::milliseconds panelBuildDelay{1000};

    void place();

    StoreHub& m_store;
    AppPreferences& m_preferences;
    std::unique_ptr<QuickEntryState> m_state;
    QPointer<QuickEntryPanel> m_panel;
    QPointer<QuickEntryView> m_view;
    QString m_keptDraftPath;
    // The draft restored at start still has its files, to be removed once it is saved or cancelled.
    bool m_keptDraftOnDisk = false;
};

} // namespace varnik
