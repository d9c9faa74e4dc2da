#include "App/AppCommands.h"

#include "Shared/Translate.h"

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QWidget>

namespace varnik {

namespace {

// The window of the application the person works in, when it is one of its windows (not a panel or dialog).
QWidget* frontWindow() {
    QWidget* front = QApplication::activeWindow();
    return front && front->windowType() == Qt::Window ? front : nullptr;
}

} // namespace

AppCommands::AppCommands(Handlers handlers, QObject* parent)
    : QObject(parent)
    , m_handlers(std::move(handlers)) {
    const auto newEntry = [this](EntryType type) {
        return [this, type] {
            if (m_handlers.newEntry)
                m_handlers.newEntry(type);
        };
    };
    add(QStringLiteral("newTodo"), tr("New Todo"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_T),
        newEntry(EntryType::todo))
        ->setEnabled(static_cast<bool>(m_handlers.newEntry));
    add(QStringLiteral("newText"), tr("New Text"), QKeySequence(Qt::CTRL | Qt::Key_N),
        newEntry(EntryType::text))
        ->setEnabled(static_cast<bool>(m_handlers.newEntry));
    add(QStringLiteral("quickEntry"), tr("Quick Entry"), {}, [this] {
        if (m_handlers.quickEntry)
            m_handlers.quickEntry();
    })->setEnabled(static_cast<bool>(m_handlers.quickEntry));
    add(QStringLiteral("settings"), tr("Settings…"), QKeySequence(Qt::CTRL | Qt::Key_Comma),
        [this] { m_handlers.openSettings(); });
    add(QStringLiteral("showDesktopBoard"), tr("Show Desktop Board"), {},
        [this] { m_handlers.showDesktopBoard(); });
    // Close Window and Minimize act on the window they are pressed in; the Quick Entry panel (a tool window)
    // only hides with Escape or Cancel, so its draft is never thrown away or hidden by these keys.
    add(QStringLiteral("closeWindow"), tr("Close Window"), QKeySequence(Qt::CTRL | Qt::Key_W), [] {
        if (QWidget* front = frontWindow())
            front->close();
    });
    add(QStringLiteral("minimize"), tr("Minimize"), QKeySequence(Qt::CTRL | Qt::Key_M), [] {
        if (QWidget* front = frontWindow())
            front->showMinimized();
    });
    QAction* quit = add(QStringLiteral("quit"), tr("Quit Varnik"), QKeySequence(Qt::CTRL | Qt::Key_Q),
                        [this] { m_handlers.quit(); });
    quit->setMenuRole(QAction::QuitRole);
    qApp->installEventFilter(this);
}

AppCommands::~AppCommands() {
    qApp->removeEventFilter(this);
}

void AppCommands::enableStoreCommands(std::function<void(EntryType)> newEntry,
                                      std::function<void()> quickEntry) {
    m_handlers.newEntry = std::move(newEntry);
    m_handlers.quickEntry = std::move(quickEntry);
    for (const char* name : {"newTodo", "newText", "quickEntry"})
        command(QString::fromLatin1(name))->setEnabled(true);
}

QAction* AppCommands::add(const QString& name, const QString& title, const QKeySequence& keys,
                          std::function<void()> run) {
    auto* action = new QAction(title, this);
    action->setObjectName(name);
    action->setShortcut(keys);
    // The key works in each window that holds the action: the windows of the application, not its dialogs.
    action->setShortcutContext(Qt::WindowShortcut);
    connect(action, &QAction::triggered, this, [run = std::move(run)] { run(); });
    m_actions.append(action);
    return action;
}

QAction* AppCommands::command(const QString& name) const {
    for (QAction* action : m_actions) {
        if (action->objectName() == name)
            return action;
    }
    return nullptr;
}

void AppCommands::attach(QWidget& window) {
    for (QAction* action : m_actions) {
        if (!window.actions().contains(action))
            window.addAction(action);
    }
}

bool AppCommands::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Show && watched->isWidgetType()) {
        auto* widget = static_cast<QWidget*>(watched);
        const Qt::WindowType type = widget->windowType();
        if (widget->isWindow() && (type == Qt::Window || type == Qt::Tool))
            attach(*widget);
    }
    return false;
}

} // namespace varnik
