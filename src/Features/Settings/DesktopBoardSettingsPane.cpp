/*
 * Shows two Desktop Board preferences as checkboxes and offers a button that resets the window's
 * position. A click writes to the preferences, whose change signals call refresh, which reads both
 * values back into the boxes. The boxes therefore also follow changes made elsewhere, and the pane
 * stores no values of its own.
 */
#include "Features/Settings/DesktopBoardSettingsPane.h"

#include "AppState/AppPreferences.h"
#include "AppState/WindowNavigator.h"
#include "Features/Common/AccentTitleButton.h"
#include "Features/Settings/SettingsCaptionView.h"
#include "Features/Settings/WindowingLimits.h"

#include <QCheckBox>
#include <QGuiApplication>
#include <QPushButton>
#include <QVBoxLayout>

namespace varnik {

DesktopBoardSettingsPane::DesktopBoardSettingsPane(SettingsServices services, QWidget* parent)
    : QWidget(parent)
    , m_services(services) {
    AppPreferences& preferences = m_services.preferences;
    auto* layout = new QVBoxLayout(this);
    m_showOnLaunch = new QCheckBox(tr("Show Desktop Board on Launch"), this);
    m_showOnLaunch->setObjectName(QStringLiteral("desktopShowOnLaunch"));
    layout->addWidget(m_showOnLaunch);
    // Uses clicked and not toggled: clicked comes from the user, while the setChecked calls in
    // refresh do not emit it, so redrawing never writes a preference.
    connect(m_showOnLaunch, &QCheckBox::clicked, this,
            [&preferences](bool on) { preferences.setDesktopBoardShowOnLaunch(on); });
    m_alwaysOnTop = new QCheckBox(tr("Always on Top"), this);
    m_alwaysOnTop->setObjectName(QStringLiteral("desktopAlwaysOnTop"));
    layout->addWidget(m_alwaysOnTop);
    connect(m_alwaysOnTop, &QCheckBox::clicked, this,
            [&preferences](bool on) { preferences.setDesktopBoardAlwaysOnTop(on); });
    layout->addWidget(new SettingsCaptionView(
        tr("Opens with the last selected board. If it was deleted, Inbox is used."), this));
    auto* reset = new QPushButton(tr("Reset Window Position"), this);
    reset->setObjectName(QStringLiteral("resetDesktopPosition"));
    reset->setAccessibleName(tr("Reset Desktop Board Window Position"));
    AccentTitleButton::apply(*reset);
    layout->addWidget(reset, 0, Qt::AlignLeft);
    // The caption is added only when there is a limit to state for the running Qt platform. The
    // platform is asked once, as it does not change while the application runs.
    if (const auto limits = WindowingLimits::desktopBoard(QGuiApplication::platformName()))
        layout->addWidget(new SettingsCaptionView(*limits, this));
    connect(reset, &QPushButton::clicked, this, [this] { m_services.windows.resetDesktopWindowPosition(); });
    layout->addStretch();

    connect(&preferences, &AppPreferences::desktopBoardShowOnLaunchChanged, this,
            &DesktopBoardSettingsPane::refresh);
    // The Desktop Board window follows the preference itself.
    connect(&preferences, &AppPreferences::desktopBoardAlwaysOnTopChanged, this,
            &DesktopBoardSettingsPane::refresh);
    // The boxes start unchecked and the signals report only later changes, so the stored values
    // are loaded here.
    refresh();
}

void DesktopBoardSettingsPane::refresh() {
    m_showOnLaunch->setChecked(m_services.preferences.desktopBoardShowOnLaunch());
    m_alwaysOnTop->setChecked(m_services.preferences.desktopBoardAlwaysOnTop());
}

} // namespace varnik
