#include "Features/QuickEntry/QuickEntryWindow.h"

#include "AppState/AppPreferences.h"
#include "AppState/BoardPreferences.h"
#include "AppState/StoreHub.h"
#include "Features/Common/KeyboardHold.h"
#include "Features/QuickEntry/QuickEntryKeptDraft.h"
#include "Features/QuickEntry/QuickEntryLogging.h"
#include "Features/QuickEntry/QuickEntryPanel.h"
#include "Features/QuickEntry/QuickEntryPlacement.h"
#include "Features/QuickEntry/QuickEntryState.h"
#include "Features/QuickEntry/QuickEntryTextView.h"
#include "Features/QuickEntry/QuickEntryView.h"

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

namespace varnik {

QuickEntryPreferences QuickEntryWindow::preferencesOf(AppPreferences& preferences) {
    QPointer<AppPreferences> guarded(&preferences);
    return QuickEntryPreferences{
        .defaultType = [guarded] { return guarded ? guarded->quickEntryDefaultType() : EntryType::todo; },
        .setLastBoardID =
            [guarded](const std::optional<QUuid>& id) {
                if (guarded)
                    guarded->setQuickEntryDefaultBoardID(id);
            },
        .lastBoardID =
            [guarded] { return guarded ? guarded->quickEntryDefaultBoardID() : std::optional<QUuid>(); },
        .destination = [guarded](const std::vector<QuickEntryBoard>& boards) -> std::optional<QUuid> {
            if (!guarded)
                return std::nullopt;
            std::vector<BoardPreferences::Candidate> candidates;
            for (const QuickEntryBoard& board : boards)
                candidates.push_back({board.id, false, board.systemIdentifier});
            return BoardPreferences::idOf(guarded->quickEntryBoard(candidates));
        }};
}

QuickEntryWindow::QuickEntryWindow(StoreHub& store, AppPreferences& preferences, QObject* parent,
                                   const QString& keptDraftPath)
    : QObject(parent)
    , m_store(store)
    , m_preferences(preferences)
    , m_state(std::make_unique<QuickEntryState>([&store] { return store.contextPointer(); },
                                                preferencesOf(preferences)))
    , m_keptDraftPath(keptDraftPath) {
    // After another process changed the store the draft works on the new context.
    connect(&store, &StoreHub::contextReplaced, this, [this] { m_state->prepare(); });
    if (QuickEntryKeptDraft::restore(*m_state, m_keptDraftPath)) {
        qCInfo(logQuickEntryWindow) << "Restored the Quick Entry draft kept at quit";
        // Its files stay until the draft is saved or cancelled (which empties it), so a crash or a kill
        // before the person decides loses nothing.
        m_keptDraftOnDisk = true;
        connect(m_state.get(), &QuickEntryState::changed, this, [this] {
            if (!m_keptDraftOnDisk || m_state->wasKeptAtQuit())
                return;
            m_keptDraftOnDisk = false;
            QuickEntryKeptDraft::discard(m_keptDraftPath);
        });
        QTimer::singleShot(0, this, &QuickEntryWindow::show);
    }
    // Built once start-up has settled and then kept hidden, so even the first showing only maps the
    // window; a showing before then builds it on the spot.
    QTimer::singleShot(panelBuildDelay, this, &QuickEntryWindow::buildPanel);
}

QuickEntryWindow::~QuickEntryWindow() {
    if (m_panel)
        delete m_panel.data();
}

void QuickEntryWindow::buildPanel() {
    if (m_panel)
        return;
    auto* panel = new QuickEntryPanel;
    panel->resize(QuickEntryPlacement::designSize);
    QPointer<QuickEntryWindow> self(this);
    panel->onSave = [self] {
        if (self && self->m_state->save())
            self->hide();
    };
    panel->onCancel = [self] {
        if (self)
            self->hide();
    };
    panel->onType = [self](EntryType type) {
        if (!self)
            return;
        self->m_state->setEntryType(type);
        self->focusInput();
    };
    auto* view = new QuickEntryView(
        *m_state, m_store,
        EntryViewEnvironment{.contextSource = [store = &m_store] { return store->contextPointer(); },
                             .preferences = &m_preferences},
        QuickEntryView::Callbacks{.onSave = panel->onSave,
                                  .onCancel = panel->onCancel,
                                  .onFocusInput =
                                      [self] {
                                          if (self)
                                              self->focusInput();
                                      }},
        panel);
    panel->isComposing = [view = QPointer<QuickEntryView>(view)] {
        return view && view->input().hasMarkedText();
    };
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(view);
    m_panel = panel;
    m_view = view;
    // The native window exists before the first showing, so showing only maps it.
    panel->winId();
}

void QuickEntryWindow::place() {
    const QList<QScreen*> screens = QGuiApplication::screens();
    QList<QRect> geometries;
    std::optional<qsizetype> primary;
    for (QScreen* screen : screens) {
        if (screen == QGuiApplication::primaryScreen())
            primary = geometries.size();
        geometries.append(screen->geometry());
    }
    const auto index = QuickEntryPlacement::screenIndex(geometries, QCursor::pos(), primary);
    if (!index) {
        qCWarning(logQuickEntryWindow) << "No screen available for Quick Entry";
        return;
    }
    m_panel->setGeometry(QuickEntryPlacement::frame(screens[*index]->availableGeometry()));
}

void QuickEntryWindow::show() {
    m_state->prepare();
    buildPanel();
    place();
    m_panel->show();
    m_panel->bringForward();
    focusInput();
    // The window manager may give the focus only once the panel is mapped; the keys typed meanwhile go to
    // the input then.
    QTimer::singleShot(0, this, [this, hold = KeyboardHold(m_panel->windowHandle())] {
        if (m_panel && m_panel->isActiveWindow())
            focusInput();
    });
}

void QuickEntryWindow::hide() {
    if (m_panel)
        m_panel->hide();
    m_state->reset();
    if (m_view)
        m_view->input().clearAll();
}

void QuickEntryWindow::focusInput() {
    if (!m_view || !m_panel || !m_panel->isVisible())
        return;
    // The panel is a window of its own: once a dialog of it (the file chooser) closes, the window manager
    // may give the keyboard to another window of the application, and a focus set inside the panel would
    // not bring it back.
    if (!m_panel->isActiveWindow()) {
        m_panel->raise();
        m_panel->activateWindow();
    }
    m_view->input().setFocus(Qt::OtherFocusReason);
}

QString QuickEntryWindow::draftContent() const {
    return m_state->content();
}

bool QuickEntryWindow::isAttachingFiles() const {
    return m_state->isAttachingFiles();
}

bool QuickEntryWindow::keepDraftForNextStart() {
    // Files still being read would be lost: the person decides once they are in.
    if (m_state->isAttachingFiles())
        return false;
    const Status kept = QuickEntryKeptDraft::keep(*m_state, m_keptDraftPath);
    // The files now hold this draft for the next start, whatever becomes of it here.
    if (kept)
        m_keptDraftOnDisk = false;
    if (!kept)
        qCWarning(logQuickEntryWindow).noquote()
            << QStringLiteral("Could not keep the Quick Entry draft: %1 (%2)")
                   .arg(kept.error().domain())
                   .arg(kept.error().code());
    return kept.ok();
}

bool QuickEntryWindow::saveDraft() {
    return m_state->save();
}

} // namespace varnik
