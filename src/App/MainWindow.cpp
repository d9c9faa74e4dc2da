/*
 * Builds the main window and keeps its menus in step with the text that has the focus. The
 * constructor picks the central widget first and then builds menus and toolbar, because Find
 * starts enabled only when there is content. Focus, clipboard and text signals lead to
 * updateEditCommands(), which asks EditCommands what the current target allows and then refreshes
 * Undo and Redo. Those two act on the focused text's own history when it has one, otherwise on the
 * window's UndoManager. Keys that the menu took but a text should handle go back to it through
 * sendKey().
 */
#include "App/MainWindow.h"

#include "App/AppCommands.h"
#include "App/AppWindowCoordinator.h"
#include "App/ContentView.h"
#include "App/EditCommands.h"
#include "App/MainWindowContent.h"
#include "App/MenuBarFocus.h"
#include "AppState/AppPreferences.h"
#include "AppState/StoreHub.h"
#include "Features/Common/AlertDialog.h"
#include "Features/Common/ContentUnavailableView.h"
#include "Features/Common/DataUnavailableText.h"
#include "Shared/Translate.h"

#include "VarnikConfig.h"

#include <QActionGroup>
#include <QApplication>
#include <QClipboard>
#include <QIcon>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QToolBar>
#include <QToolButton>

namespace varnik {

MainWindow::MainWindow(Services services, QWidget* parent)
    : QMainWindow(parent)
    , m_services(std::move(services)) {
    setObjectName(QStringLiteral("main"));
    setWindowTitle(QStringLiteral("Varnik"));
    // Closing deletes the window, so it has to live on the heap, and a pointer kept to it is
    // invalid after the close.
    setAttribute(Qt::WA_DeleteOnClose);
    resize(defaultSize);
    if (m_services.store.hasStore()) {
        m_content = new MainWindowContent(m_services.store, m_services.windows, m_services.preferences, this);
        setCentralWidget(m_content);
    } else {
        auto* unavailable = new ContentUnavailableView(
            QStringLiteral("externaldrive.badge.exclamationmark"), tr("Data unavailable"),
            DataUnavailableText::description(m_services.store.unavailableReason()), this);
        unavailable->setObjectName(QStringLiteral("dataUnavailable"));
        unavailable->setMinimumSize(640, 420);
        setCentralWidget(unavailable);
    }
    // The menus come before the first updateUndoCommands(), which uses the Undo and Redo actions
    // and the MenuBarFocus that buildMenus() creates.
    buildMenus();
    buildToolbar();
    connect(&m_undo, &UndoManager::changed, this, &MainWindow::updateUndoCommands);
    updateUndoCommands();
}

// Does nothing when the content is already there or the store is still missing, so repeated calls
// do not build a second content widget.
void MainWindow::showStore() {
    if (m_content || !m_services.store.hasStore())
        return;
    m_content = new MainWindowContent(m_services.store, m_services.windows, m_services.preferences, this);
    setCentralWidget(m_content); // the "Data unavailable" view goes with it
    // buildMenus() left Find disabled because there was no content to search at that time.
    command(QStringLiteral("find"))->setEnabled(true);
}

MainWindow::~MainWindow() {
    // The window closes while it goes and moves the focus: the edit commands it would update are gone then.
    disconnect(qApp, &QApplication::focusChanged, this, nullptr);
    // The clipboard belongs to the application and outlives the window, so its changes must not
    // reach updateEditCommands() during the teardown either.
    disconnect(QGuiApplication::clipboard(), nullptr, this, nullptr);
    // Child widgets are deleted in the base class destructor, after this class's members are gone.
    // A text that still signalled then would make updateEditCommands() read a destroyed
    // m_editCommands.
    for (const QMetaObject::Connection& connection : m_focusWatch)
        disconnect(connection);
}

bool MainWindow::event(QEvent* event) {
    // Registered when shown and each time it becomes the active window.
    if (event->type() == QEvent::Show || event->type() == QEvent::WindowActivate)
        m_services.windows.registerWindow(this, AppWindowKind::main);
    return QMainWindow::event(event);
}

// The window's own actions are found first, by object name, through its menus and toolbar; a name
// not found there is looked up among the application's commands.
QAction* MainWindow::command(const QString& name) const {
    if (QAction* own = findChild<QAction*>(name))
        return own;
    return m_services.commands.command(name);
}

// The object name is the key that command() searches for, so it must stay unique in the window.
// The shortcut works while this window is the active one, which lets another window use the same
// keys.
QAction* MainWindow::addCommand(QMenu* menu, const QString& name, const QString& title, QKeySequence shortcut,
                                std::function<void()> run) {
    QAction* action = menu->addAction(title);
    action->setObjectName(name);
    action->setShortcut(shortcut);
    action->setShortcutContext(Qt::WindowShortcut);
    connect(action, &QAction::triggered, this, [run = std::move(run)] { run(); });
    return action;
}

void MainWindow::buildMenus() {
    const bool hasStore = m_content != nullptr;

    AppCommands& commands = m_services.commands;
    QMenu* file = menuBar()->addMenu(tr("&File"));
    // Adding an existing action does not hand it over to the menu: the shared commands stay with
    // their owner and can appear in other windows too.
    file->addAction(commands.command(QStringLiteral("newTodo")));
    file->addAction(commands.command(QStringLiteral("newText")));
    file->addAction(commands.command(QStringLiteral("quickEntry")));
    file->addSeparator();
    file->addAction(commands.command(QStringLiteral("settings")));
    file->addSeparator();
    file->addAction(commands.command(QStringLiteral("closeWindow")));
    file->addAction(commands.command(QStringLiteral("quit")));

    QMenu* edit = menuBar()->addMenu(tr("&Edit"));
    m_undoAction = addCommand(edit, QStringLiteral("undo"), tr("Undo"), QKeySequence(Qt::CTRL | Qt::Key_Z),
                              [this] { undo(false); });
    m_redoAction = addCommand(edit, QStringLiteral("redo"), tr("Redo"),
                              QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), [this] { undo(true); });
    edit->addSeparator();
    // The target is looked up when the command runs, not when the menu is built. The states are
    // read again afterwards, since a cut or copy can change what the next command may do.
    const auto addEditCommand = [&](const QString& name, const QString& title, QKeySequence::StandardKey keys,
                                    EditCommands::Command command) {
        QAction* action = addCommand(edit, name, title, QKeySequence(keys), [this, command] {
            EditCommands::perform(command, editTarget());
            updateEditCommands();
        });
        m_editCommands.push_back({action, command});
    };
    addEditCommand(QStringLiteral("cut"), tr("Cut"), QKeySequence::Cut, EditCommands::Command::cut);
    addEditCommand(QStringLiteral("copy"), tr("Copy"), QKeySequence::Copy, EditCommands::Command::copy);
    addEditCommand(QStringLiteral("paste"), tr("Paste"), QKeySequence::Paste, EditCommands::Command::paste);
    addEditCommand(QStringLiteral("selectAll"), tr("Select All"), QKeySequence::SelectAll,
                   EditCommands::Command::selectAll);
    // Must exist before the updateEditCommands() call below, because editTarget() goes through it.
    // The menu bar is its parent and deletes it.
    m_menuBarFocus = new MenuBarFocus(*menuBar());
    connect(edit, &QMenu::aboutToShow, this, &MainWindow::updateEditCommands);
    connect(qApp, &QApplication::focusChanged, this, &MainWindow::watchFocus);
    connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, this, &MainWindow::updateEditCommands);
    updateEditCommands();
    edit->addSeparator();
    QAction* findCommand = addCommand(edit, QStringLiteral("find"), tr("Find…"),
                                      QKeySequence(Qt::CTRL | Qt::Key_F), [this] { find(); });
    findCommand->setEnabled(hasStore);

    QMenu* view = menuBar()->addMenu(tr("&View"));
    // The exclusive or flips just the full screen bit and keeps the others. A maximized window
    // goes from 0x2 to 0x6, and the next press brings it back to 0x2, still maximized.
    QAction* fullScreen =
        addCommand(view, QStringLiteral("fullScreen"), tr("Full Screen"), QKeySequence(Qt::Key_F11),
                   [this] { setWindowState(windowState() ^ Qt::WindowFullScreen); });
    fullScreen->setCheckable(true);

    QMenu* window = menuBar()->addMenu(tr("&Window"));
    window->addAction(commands.command(QStringLiteral("minimize")));
    window->addSeparator();
    window->addAction(commands.command(QStringLiteral("showDesktopBoard")));

    // The help group holds no help of its own; About lives here, where this desktop looks for it.
    QMenu* help = menuBar()->addMenu(tr("&Help"));
    QAction* about = addCommand(help, QStringLiteral("about"), tr("About %1").arg(QStringLiteral("Varnik")),
                                {}, [this] { showAbout(); });
    about->setMenuRole(QAction::AboutRole);
}

void MainWindow::buildToolbar() {
    QToolBar* toolbar = addToolBar(tr("Toolbar"));
    toolbar->setObjectName(QStringLiteral("mainToolbar"));
    toolbar->setMovable(false);
    toolbar->setFloatable(false);
    toolbar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // The empty widget takes up the free width and so pushes the pickers and the settings button
    // to the far end of the toolbar.
    auto* spacer = new QWidget(toolbar);
    spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    toolbar->addWidget(spacer);

    AppPreferences& preferences = m_services.preferences;
    // Makes a button that opens its menu at once when pressed, and returns the still empty menu
    // for the caller to fill. The button owns the menu, and the toolbar owns the button.
    const auto addPicker = [&](const QString& name, const QString& title) {
        auto* button = new QToolButton(toolbar);
        button->setObjectName(name);
        button->setText(title);
        button->setToolTip(title);
        button->setPopupMode(QToolButton::InstantPopup);
        auto* menu = new QMenu(button);
        button->setMenu(menu);
        toolbar->addWidget(button);
        return menu;
    };

    QMenu* sizes = addPicker(QStringLiteral("fontSizePicker"), tr("Font Size"));
    auto* sizeGroup = new QActionGroup(sizes);
    for (const AppPreferences::FontSize size : AppPreferences::allFontSizes()) {
        QAction* choice = sizes->addAction(tr("%1 pt").arg(int(size)));
        choice->setCheckable(true);
        choice->setChecked(size == preferences.fontSize());
        sizeGroup->addAction(choice);
        // The link runs both ways: a choice writes the preference, and the preference's signal
        // sets the check marks, also after a change made elsewhere. Setting a check mark does not
        // emit triggered, so this cannot loop. The lambda refers to the preferences object itself,
        // which must outlive the window.
        connect(choice, &QAction::triggered, this, [&preferences, size] { preferences.setFontSize(size); });
        connect(&preferences, &AppPreferences::fontSizeChanged, choice,
                [choice, size](AppPreferences::FontSize now) { choice->setChecked(now == size); });
    }

    QMenu* appearances = addPicker(QStringLiteral("appearancePicker"), tr("Appearance"));
    auto* appearanceGroup = new QActionGroup(appearances);
    const std::pair<AppPreferences::Appearance, QString> choices[] = {
        {AppPreferences::Appearance::system, tr("System")},
        {AppPreferences::Appearance::light, tr("Light")},
        {AppPreferences::Appearance::dark, tr("Dark")}};
    for (const auto& [appearance, title] : choices) {
        QAction* choice = appearances->addAction(title);
        choice->setCheckable(true);
        choice->setChecked(appearance == preferences.appearance());
        appearanceGroup->addAction(choice);
        connect(choice, &QAction::triggered, this,
                [&preferences, appearance] { preferences.setAppearance(appearance); });
        connect(
            &preferences, &AppPreferences::appearanceChanged, choice,
            [choice, appearance](AppPreferences::Appearance now) { choice->setChecked(now == appearance); });
    }

    QAction* settings = toolbar->addAction(QIcon(QStringLiteral(":/icons/gearshape.svg")), tr("Settings…"));
    // Named differently from the shared command, so that command("settings") does not find this
    // button's action instead.
    settings->setObjectName(QStringLiteral("toolbarSettings"));
    settings->setToolTip(tr("Settings…"));
    connect(settings, &QAction::triggered, m_services.commands.command(QStringLiteral("settings")),
            &QAction::trigger);
}

void MainWindow::updateUndoCommands() {
    // A focused text answers Ctrl+Z itself, with its own history: the items say and do what the keys do.
    if (const auto text = EditCommands::textUndo(editTarget())) {
        m_undoAction->setText(tr("Undo"));
        m_undoAction->setEnabled(text->canUndo);
        m_redoAction->setText(tr("Redo"));
        m_redoAction->setEnabled(text->canRedo);
        return;
    }
    // Action names come from the services' fixed texts; && keeps an ampersand from becoming a mnemonic.
    const auto named = [](const QString& verb, const QString& name) {
        // An action named "Cut & Paste" becomes "Undo Cut && Paste", which the menu shows with a
        // single ampersand. The name is copied first because replace() changes the string it is
        // called on. An empty name leaves the bare verb.
        return name.isEmpty() ? verb
                              : verb + QLatin1Char(' ') + QString(name).replace(u'&', QStringLiteral("&&"));
    };
    m_undoAction->setText(named(tr("Undo"), m_undo.undoActionName()));
    m_undoAction->setEnabled(m_undo.canUndo());
    m_redoAction->setText(named(tr("Redo"), m_undo.redoActionName()));
    m_redoAction->setEnabled(m_undo.canRedo());
}

void MainWindow::undo(bool redo) {
    QWidget* target = editTarget();
    if (EditCommands::textUndo(target)) {
        // The text's own keys: an editor also recolours and publishes what its undo brings back.
        sendKey(redo ? m_redoAction : m_undoAction, target,
                redo ? QKeyCombination(Qt::ControlModifier | Qt::ShiftModifier, Qt::Key_Z)
                     : QKeyCombination(Qt::ControlModifier, Qt::Key_Z));
        // sendKey() puts back the enabled state from before the key, which may be out of date:
        // after the last undo step the text has nothing left to undo, yet the command would stay
        // enabled.
        updateEditCommands();
        return;
    }
    redo ? m_undo.redo() : m_undo.undo();
}

void MainWindow::sendKey(QAction* command, QWidget* target, QKeyCombination key) {
    // A key sent by hand is first offered to the shortcuts: with the command enabled it would come straight
    // back here, again and again. Disabled meanwhile, the key reaches the widget itself.
    const bool wasEnabled = command->isEnabled();
    command->setEnabled(false);
    QKeyEvent press(QEvent::KeyPress, key.key(), key.keyboardModifiers());
    QKeyEvent release(QEvent::KeyRelease, key.key(), key.keyboardModifiers());
    // sendEvent() returns only after the event is handled, so the events may live on the stack and
    // the command stays disabled for the whole time the widget works on the key.
    QCoreApplication::sendEvent(target, &press);
    QCoreApplication::sendEvent(target, &release);
    command->setEnabled(wasEnabled);
}

// While the menu bar or one of its menus holds the keyboard, this is still the widget that had the
// focus before, so opening the Edit menu does not switch its commands off. It is null when no
// widget of this window qualifies.
QWidget* MainWindow::editTarget() const {
    return m_menuBarFocus->target();
}

void MainWindow::watchFocus() {
    // The text commands follow the focused text's selection, contents and history as they change.
    for (const QMetaObject::Connection& connection : m_focusWatch)
        disconnect(connection);
    m_focusWatch.clear();
    // Asks for the edit target rather than the newly focused widget, which may be the menu bar
    // while the commands still concern the text behind it.
    QWidget* focused = editTarget();
    // Makes one connection for each signal passed in and remembers it, so that the next focus
    // change can undo exactly these.
    const auto watch = [&](auto* widget, auto... signals) {
        (m_focusWatch.push_back(connect(widget, signals, this, &MainWindow::updateEditCommands)), ...);
    };
    // A line edit has no signals for undo and redo becoming available; its textChanged signal
    // covers them, as its history moves with the text.
    if (auto* line = qobject_cast<QLineEdit*>(focused))
        watch(line, &QLineEdit::selectionChanged, &QLineEdit::textChanged);
    else if (auto* edit = qobject_cast<QTextEdit*>(focused))
        watch(edit, &QTextEdit::selectionChanged, &QTextEdit::textChanged, &QTextEdit::undoAvailable,
              &QTextEdit::redoAvailable);
    else if (auto* plain = qobject_cast<QPlainTextEdit*>(focused))
        watch(plain, &QPlainTextEdit::selectionChanged, &QPlainTextEdit::textChanged,
              &QPlainTextEdit::undoAvailable, &QPlainTextEdit::redoAvailable);
    // The signals connected above report later changes only, so the state of the newly focused
    // text is read once here.
    updateEditCommands();
}

// Undo and Redo come last and are refreshed on each call, because they depend on the same target
// as the other edit commands.
void MainWindow::updateEditCommands() {
    const EditCommands::States states = EditCommands::states(editTarget());
    for (const auto& [action, command] : m_editCommands)
        action->setEnabled(states.allows(command));
    updateUndoCommands();
}

void MainWindow::find() {
    // In an editable text the key belongs to that editor's own find: hand it the key the menu took.
    QWidget* focused = editTarget();
    const auto* edit = qobject_cast<QTextEdit*>(focused);
    const auto* plain = qobject_cast<QPlainTextEdit*>(focused);
    // A read-only text does not count as an editor here, so with the focus in one, Find opens the
    // application's search like anywhere else.
    if ((edit && !edit->isReadOnly()) || (plain && !plain->isReadOnly())) {
        sendKey(command(QStringLiteral("find")), focused, QKeyCombination(Qt::ControlModifier, Qt::Key_F));
        return;
    }
    if (m_content)
        m_services.windows.showSearch();
}

void MainWindow::showAbout() {
    // The name is filled in after the translation, so each language can put it where its grammar
    // needs it.
    auto* box = new AlertDialog({.title = tr("About %1").arg(QStringLiteral("Varnik")),
                                 .message = tr("Notes, beautifully simple."),
                                 .heading = QStringLiteral("Varnik %1").arg(QStringLiteral(VARNIK_VERSION)),
                                 .symbol = QIcon(QStringLiteral(":/icons/varnik.svg")).pixmap(64, 64)},
                                this);
    box->open();
}

} // namespace varnik
