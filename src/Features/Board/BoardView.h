#pragma once

#include "Features/Board/BoardContentView.h"

#include <QPointer>

#include <QWidget>
#include <functional>

#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace varnik {

class Board;
class BoardAppearancePopover;
class BoardService;
class EditorCommitView;

// A board's page: the header (icon and colour, the name renamed in place, the options menu with Archive or
// Restore Board and Delete), the "Archived board" note, and the board's entry list. Every change goes
// through a board service on the interface context; failures show in one alert.
class BoardView final : public QWidget {
    Q_OBJECT
public:
    using Options = BoardContentView::Options;

    explicit BoardView(Options options, QWidget* parent = nullptr);
    ~BoardView() override;

    BoardContentView& content() { return *m_content; }
    bool isRenaming() const { return m_isRenaming; }
    // Shows the name field holding the current name (after the open editors allowed leaving).
    void beginRenaming();
    // Saves a changed name; an unchanged one just ends renaming. A failed save keeps the field open.
    void finishRenaming();
    void cancelRenaming();
    // Opens the icon and colour popover below the icon button.
    void chooseAppearance();
    void setArchived(bool archived);
    // Asks before deleting the board and its entries.
    void confirmDelete();

protected:
    void changeEvent(QEvent* event) override;

private:
    struct Values {
        QString name;
        bool isArchived = false;
        bool isProtected = false; // the Inbox and other default boards
        std::optional<QString> icon;
        std::optional<QString> iconColor;
        QString iconSystemName;
        bool exists = false;
        friend bool operator==(const Values&, const Values&) = default;
    };

    Values read() const;
    void refresh();
    // The board's symbol, the options button's and the archive item's, in the palette's colours.
    void showIcons();
    bool commitEditors() const;
    // Runs a change on the shown board; entryUnavailable when it is gone.
    Status withBoard(const std::function<Status(const BoardService&, Board&)>& change) const;
    void report(const Status& status);
    void setIcon(const std::optional<QString>& icon);
    void setIconColor(const std::optional<QString>& color);
    void deleteBoard();

    Options m_options;
    Values m_values;
    bool m_isRenaming = false;
    bool m_isShowingError = false;
    QToolButton* m_iconButton = nullptr;
    QPushButton* m_nameButton = nullptr;
    QLineEdit* m_nameField = nullptr;
    EditorCommitView* m_nameCommit = nullptr;
    QToolButton* m_optionsButton = nullptr;
    QAction* m_archiveAction = nullptr;
    QWidget* m_archivedNoteRow = nullptr;
    QLabel* m_archivedNote = nullptr;
    BoardContentView* m_content = nullptr;
    QPointer<BoardAppearancePopover> m_popover;
};

} // namespace varnik
