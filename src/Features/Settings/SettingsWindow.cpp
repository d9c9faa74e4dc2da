#include "Features/Settings/SettingsWindow.h"

#include "AppState/AppPreferences.h"
#include "AppState/LaunchAtLoginManager.h"
#include "AppState/StoreHub.h"
#include "Features/Common/FocuslessScrollBar.h"
#include "Features/Common/OnScreenWindow.h"
#include "Features/Common/SteadyScrollBar.h"
#include "Features/Settings/CloudSettingsPane.h"
#include "Features/Settings/DataSettingsPane.h"
#include "Features/Settings/DesktopBoardSettingsPane.h"
#include "Features/Settings/GeneralSettingsPane.h"
#include "Features/Settings/NotificationSettingsPane.h"
#include "Features/Settings/QuickEntrySettingsPane.h"

#include <QButtonGroup>
#include <QCloseEvent>
#include <QFile>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QIcon>
#include <QScrollArea>
#include <QShowEvent>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace varnik {

namespace {

// Long panes scroll rather than push the window past the screen.
QWidget* scrolling(QWidget* pane) {
    auto* area = new QScrollArea;
    area->setWidget(pane);
    area->setWidgetResizable(true);
    area->setFrameShape(QFrame::NoFrame);
    SteadyScrollBar::keep(*area);
    FocuslessScrollBar::keepAway(*area);
    return area;
}

} // namespace

SettingsWindow::SettingsWindow(SettingsServices services, QWidget* parent)
    : QWidget(parent, Qt::Window)
    , m_services(services) {
    setObjectName(QStringLiteral("settings"));
    setWindowTitle(tr("Settings"));
    setMinimumSize(minimumContentSize);
    OnScreenWindow::keepOnScreenWhenShown(*this);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 12, 20, 20);
    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("settingsTabs"));
    m_tabs->setDocumentMode(true);
    // The panes are switched with a row of symbols over their titles, as preference windows do: six tabs
    // with symbols and titles side by side do not fit the window's default width. The tab bar stays, hidden,
    // for the keys that switch tabs.
    m_tabs->tabBar()->hide();
    auto* switcher = new QHBoxLayout;
    switcher->setSpacing(2);
    m_paneButtons = new QButtonGroup(this);
    layout->addLayout(switcher);
    layout->addWidget(m_tabs);

    refreshBoards();
    const bool hasStore = m_services.store && m_services.store->hasStore();
    m_tabList = SettingsTab::tabs(m_services.cloudSync != nullptr, hasStore);
    for (const SettingsTab& tab : m_tabList) {
        QWidget* pane = nullptr;
        switch (tab.pane) {
        case SettingsTab::Pane::general:
            pane = new GeneralSettingsPane(m_services, *this);
            break;
        case SettingsTab::Pane::quickEntry:
            pane = new QuickEntrySettingsPane(m_services, *this, hasStore);
            break;
        case SettingsTab::Pane::notifications:
            pane = new NotificationSettingsPane(m_services);
            break;
        case SettingsTab::Pane::desktop:
            pane = new DesktopBoardSettingsPane(m_services);
            break;
        case SettingsTab::Pane::iCloud:
            pane = new CloudSettingsPane(*m_services.cloudSync);
            break;
        case SettingsTab::Pane::data:
            pane = new DataSettingsPane(m_services);
            break;
        }
        pane->setObjectName(QStringLiteral("settingsPane-") + SettingsTab::rawValue(tab.pane));
        const QString iconPath = QStringLiteral(":/icons/%1.svg").arg(tab.symbol);
        const QIcon icon = QFile::exists(iconPath) ? QIcon(iconPath) : QIcon();
        const int index = m_tabs->addTab(scrolling(pane), icon, tab.title);
        auto* button = new QToolButton(this);
        button->setObjectName(QStringLiteral("settingsTab-") + SettingsTab::rawValue(tab.pane));
        button->setText(tab.title);
        button->setIcon(icon);
        button->setIconSize(QSize(22, 22));
        button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        button->setCheckable(true);
        button->setAutoRaise(true);
        button->setChecked(index == m_tabs->currentIndex());
        m_paneButtons->addButton(button, index);
        switcher->addWidget(button);
    }
    switcher->insertStretch(0);
    switcher->addStretch();
    // Narrowed to its minimum, the window still shows every pane's button whole.
    setMinimumWidth(std::max(minimumWidth(), layout->contentsMargins().left() +
                                                 switcher->minimumSize().width() +
                                                 layout->contentsMargins().right()));
    connect(m_paneButtons, &QButtonGroup::idClicked, m_tabs, &QTabWidget::setCurrentIndex);
    connect(m_tabs, &QTabWidget::currentChanged, this, [this](int index) {
        if (QAbstractButton* button = m_paneButtons->button(index))
            button->setChecked(true);
    });

    if (m_services.store) {
        m_services.store->refreshOncePerTurn(this, [this] { refreshBoards(); });
    }
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        connect(app, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
            if (state == Qt::ApplicationActive)
                m_services.loginItem.refreshStatus();
        });
    }
}

SettingsWindow::~SettingsWindow() = default;

void SettingsWindow::selectPane(SettingsTab::Pane pane) {
    for (std::size_t i = 0; i < m_tabList.size(); ++i) {
        if (m_tabList[i].pane == pane)
            m_tabs->setCurrentIndex(static_cast<int>(i));
    }
}

std::optional<SettingsTab::Pane> SettingsWindow::selectedPane() const {
    const int index = m_tabs->currentIndex();
    if (index < 0 || static_cast<std::size_t>(index) >= m_tabList.size())
        return std::nullopt;
    return m_tabList[static_cast<std::size_t>(index)].pane;
}

void SettingsWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Sized once each time it opens, on the pointer's screen; the user's own size and place are kept until
    // it is closed (while it is hidden or minimised), on a screen.
    if (!m_sized) {
        m_sized = true;
        OnScreenWindow::placeOnPointerScreen(*this, defaultSize);
    } else if (!(windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen))) {
        // A maximised or full screen window is placed by the window manager; moved, it would lose its state.
        OnScreenWindow::placeAt(*this, geometry());
    }
    // Opened again, the window starts over on the General tab; the tab is remembered nowhere.
    if (!event->spontaneous())
        selectPane(SettingsTab::Pane::general);
    m_services.loginItem.refreshStatus();
}

void SettingsWindow::closeEvent(QCloseEvent* event) {
    QWidget::closeEvent(event);
    // Closing only hides the window; opened again, it is a new settings window and starts at its own size.
    if (event->isAccepted())
        m_sized = false;
}

void SettingsWindow::refreshBoards() {
    if (!m_services.store || !m_services.store->hasStore())
        return;
    auto boards = SettingsBoard::activeBoards(m_services.store->context());
    const bool first = m_boards.empty() && !m_sized;
    if (!first && SettingsBoard::ids(boards) == SettingsBoard::ids(m_boards) && boards == m_boards)
        return;
    const bool idsChanged = first || SettingsBoard::ids(boards) != SettingsBoard::ids(m_boards);
    m_boards = std::move(boards);
    // Preferences that name a board that is gone or archived fall back at once.
    if (idsChanged) {
        const auto candidates = SettingsBoard::candidates(m_boards);
        m_services.preferences.reconcileBoards(candidates);
    }
    Q_EMIT boardsChanged();
}

} // namespace varnik
