#pragma once

#include "AppState/BoardPreferences.h"
#include "Models/EntryType.h"
#include "Platform/UndoManager.h"

#include <QPointer>
#include <QUuid>
#include <QWidget>

#include <optional>
#include <vector>

class QMenu;
class QLabel;
class QToolButton;

namespace varnik {

class AppPreferences;
class WindowNavigator;
class StoreHub;

// The content of the Desktop Board window: a slim header with the board selector and the window menu,
// and below it the chosen board's entries. The board is the Desktop Board preference resolved against the
// active boards; when that board is archived or deleted elsewhere the fallback board takes its place and
// is stored as the choice.
class DesktopBoardView final : public QWidget {
    Q_OBJECT
public:
    struct ShownBoard {
        QUuid id;
        QString name;
        bool isSystem = false;
        std::optional<QString> systemIdentifier;
    };

    DesktopBoardView(StoreHub& store, AppPreferences& preferences, WindowNavigator& windows,
                     QWidget* parent = nullptr);
    ~DesktopBoardView() override;

    const std::vector<ShownBoard>& activeBoards() const { return m_boards; }
    std::optional<QUuid> shownBoardID() const;
    QMenu& boardMenu() { return *m_boardMenu; }
    QMenu& windowMenu() { return *m_windowMenu; }
    QWidget* content() const { return m_content; }

    // The selector's choice: ignored while an editor of this window cannot be left.
    void choose(const QUuid& boardID);
    void archiveShownBoard();
    // The application's New Todo and New Text while this window is in front: the shown board's composer.
    void createEntry(EntryType type);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void reload();
    void rebuildBoardMenu();
    // The selector's name ends in "…" where the header has no room for all of it.
    void fitSelector();
    void showContent();
    void showError(const QString& message);

    StoreHub& m_store;
    UndoManager m_undo; // the window's: Ctrl+Z brings back what was deleted here
    AppPreferences& m_preferences;
    WindowNavigator& m_windows;
    std::vector<ShownBoard> m_boards;
    std::optional<ShownBoard> m_shown;
    QToolButton* m_selector = nullptr;
    QWidget* m_header = nullptr;
    QMenu* m_boardMenu = nullptr;
    QMenu* m_windowMenu = nullptr;
    QWidget* m_contentHost = nullptr;
    QPointer<QWidget> m_content;
    QLabel* m_empty = nullptr;
    std::optional<QUuid> m_contentKey; // the board whose content is shown
};

} // namespace varnik
