/*
 * Checks the functions that turn plain state into what the settings panes show: which tabs exist,
 * and which warnings, captions and buttons a row carries. No window is created; a test passes
 * status values to an of() function or a similar helper and compares the returned fields. An
 * optional text that is absent means that the pane shows nothing there, so many rows test only
 * whether a value is present. Table rows put two conditions together where they could be confused,
 * such as a failure while approval is pending.
 */
#include "Features/Settings/CloudSettingsRows.h"
#include "Features/Settings/GeneralSettingsRows.h"
#include "Features/Settings/NotificationSettingsRows.h"
#include "Features/Settings/QuickEntrySettingsRows.h"
#include "Features/Settings/SettingsTab.h"
#include "Features/Settings/WindowingLimits.h"
#include "Support/TestSupport.h"

using namespace varnik;

namespace {

using LoginStatus = LaunchAtLoginManager::LoginItemStatus;
using CloudStatus = CloudSyncStatusService::Status;
using Issue = HotKeyManager::Issue;

// Keeps the order of the tabs, so the comparisons below fail for a wrong order as well as for a
// missing tab.
QStringList titles(const std::vector<SettingsTab>& tabs) {
    QStringList titles;
    for (const SettingsTab& tab : tabs)
        titles << tab.title;
    return titles;
}

// One sentence serves the unknown, no account, restricted and unavailable states, as
// cloudRows_data() shows.
const QString signIn =
    QStringLiteral("Your data remains available locally. Sign in to a cloud account in this "
                   "desktop's settings to synchronize across computers.");

} // namespace

// Lets the optional be used as a column type in hotKeyIssueRows_data(). The macro must stand at
// global scope, which is why it spells out the type instead of using the alias from the unnamed
// namespace.
Q_DECLARE_METATYPE(std::optional<HotKeyManager::Issue>)

class SettingsRowsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The first argument adds the Cloud Sync tab and the second the Data tab. The other four are
    // there whatever the arguments, and Cloud Sync comes before Data when both are present.
    void tabsFollowTheStoreAndTheCloudService() {
        const QStringList four{"General", "Quick Entry", "Notifications", "Desktop Board"};
        QCOMPARE(titles(SettingsTab::tabs(true, true)), four + QStringList({"Cloud Sync", "Data"}));
        QCOMPARE(titles(SettingsTab::tabs(true, false)), four + QStringList({"Cloud Sync"}));
        QCOMPARE(titles(SettingsTab::tabs(false, true)), four + QStringList({"Data"}));
    }

    // Each pane has to survive the way to its raw value and back. The match is exact and sensitive
    // to case: the title "General" is not a raw value, and an empty string gives no pane instead
    // of a default one.
    void paneRawValuesAreExact() {
        for (const auto pane : SettingsTab::allPanes())
            QCOMPARE(SettingsTab::paneFromRawValue(SettingsTab::rawValue(pane)), pane);
        QCOMPARE(SettingsTab::paneFromRawValue(QStringLiteral("iCloud")), SettingsTab::Pane::iCloud);
        QVERIFY(!SettingsTab::paneFromRawValue(QStringLiteral("General")));
        QVERIFY(!SettingsTab::paneFromRawValue(QString()));
    }

    // Status and failure are independent inputs. The switch is on only for enabled, and a failed
    // change adds its warning without hiding what the status calls for: a failure while awaiting
    // approval shows both the warning and the approval caption.
    void loginItemRows_data() {
        QTest::addColumn<LoginStatus>("status");
        QTest::addColumn<bool>("failed");
        QTest::addColumn<bool>("on");
        QTest::addColumn<bool>("warning");
        QTest::addColumn<bool>("approval");
        QTest::addColumn<bool>("notFound");
        QTest::newRow("not registered")
            << LoginStatus::notRegistered << false << false << false << false << false;
        QTest::newRow("enabled") << LoginStatus::enabled << false << true << false << false << false;
        QTest::newRow("requires approval")
            << LoginStatus::requiresApproval << false << false << false << true << false;
        QTest::newRow("not found") << LoginStatus::notFound << false << false << false << false << true;
        QTest::newRow("failure while awaiting approval")
            << LoginStatus::requiresApproval << true << false << true << true << false;
        QTest::newRow("failure while enabled")
            << LoginStatus::enabled << true << true << true << false << false;
    }
    void loginItemRows() {
        QFETCH(LoginStatus, status);
        QFETCH(bool, failed);
        const auto rows = GeneralSettingsRows::of(status, failed);
        QTEST(rows.launchAtLoginOn, "on");
        QTEST(rows.failureWarning.has_value(), "warning");
        QTEST(rows.approvalCaption.has_value(), "approval");
        QTEST(rows.notFoundCaption.has_value(), "notFound");
        // The wording is compared only where the text is present; whether it should be present was
        // settled by the row just above.
        if (rows.failureWarning)
            QCOMPARE(*rows.failureWarning, QStringLiteral("Could not change Launch at Login. Try again."));
        if (rows.notFoundCaption)
            QCOMPARE(*rows.notFoundCaption, QStringLiteral("Enable Launch at Login to register this app."));
    }

    // The note that the previous shortcut still works needs both an issue and an active shortcut.
    // With an issue but nothing active, as after a failed launch, there is a warning and no note;
    // with no issue there is neither.
    void hotKeyIssueRows_data() {
        QTest::addColumn<std::optional<Issue>>("issue");
        QTest::addColumn<bool>("active");
        QTest::addColumn<QString>("warning");
        QTest::addColumn<bool>("previous");
        const QString unavailable = QStringLiteral("This shortcut is unavailable. Choose another shortcut.");
        QTest::newRow("registered") << std::optional<Issue>() << true << QString() << false;
        QTest::newRow("nothing registered, no issue")
            << std::optional<Issue>() << false << QString() << false;
        QTest::newRow("invalid, previous active")
            << std::optional(Issue::invalid) << true
            << QStringLiteral("Include Control, Alt or Super with a key.") << true;
        QTest::newRow("unavailable, previous active")
            << std::optional(Issue::unavailable) << true << unavailable << true;
        QTest::newRow("failed at launch: nothing active")
            << std::optional(Issue::unavailable) << false << unavailable << false;
    }
    void hotKeyIssueRows() {
        QFETCH(std::optional<Issue>, issue);
        QFETCH(bool, active);
        QFETCH(QString, warning);
        // The last argument says that the desktop offers global shortcuts, so the advice on
        // binding one must be absent for each row.
        const auto rows = QuickEntrySettingsRows::of(issue, active, true);
        // A missing warning is read as an empty string, which is how the rows without a warning
        // write it.
        QCOMPARE(rows.issueWarning.value_or(QString()), warning);
        QTEST(rows.previousStillActive.has_value(), "previous");
        QVERIFY(!rows.desktopAdvice);
    }

    // With false as the last argument, the row has to name the command that a user can bind in the
    // desktop's own settings.
    void desktopWithoutGlobalShortcutsSaysHowToBindOne() {
        const auto rows = QuickEntrySettingsRows::of(Issue::unavailable, false, false);
        QVERIFY(rows.desktopAdvice);
        QVERIFY(rows.desktopAdvice->contains(QStringLiteral("varnik --quick-entry")));
    }

    // Only a Wayland session is told that the compositor places, stacks and focuses windows itself.
    void windowingLimits_data() {
        // The platform names are those Qt reports. "wayland-egl" has to count as Wayland too, so
        // comparing with "wayland" alone would not be enough.
        QTest::addColumn<QString>("platform");
        QTest::addColumn<bool>("said");
        QTest::newRow("X11") << "xcb" << false;
        QTest::newRow("Wayland") << "wayland" << true;
        QTest::newRow("Wayland over EGL") << "wayland-egl" << true;
        QTest::newRow("offscreen") << "offscreen" << false;
    }
    void windowingLimits() {
        QFETCH(QString, platform);
        QFETCH(bool, said);
        // Quick Entry and the desktop board have separate texts but must agree on when they speak.
        QCOMPARE(WindowingLimits::quickEntry(platform).has_value(), said);
        QCOMPARE(WindowingLimits::desktopBoard(platform).has_value(), said);
    }

    // The numbers are cast to NotificationAuthorizationStatus in the test, so they depend on the
    // order of that enum. 0 offers the button, 1 gives the advice for denied permission, and 2 to
    // 4 show neither.
    void notificationRows_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("button");
        QTest::addColumn<bool>("advice");
        QTest::newRow("not requested") << 0 << true << false;
        QTest::newRow("disabled") << 1 << false << true;
        QTest::newRow("allowed") << 2 << false << false;
        QTest::newRow("provisional") << 3 << false << false;
        QTest::newRow("ephemeral") << 4 << false << false;
    }
    void notificationRows() {
        QFETCH(int, status);
        // The label is passed in and must come back unchanged. With neither error given there is
        // no caption.
        const auto rows = NotificationSettingsRows::of(NotificationAuthorizationStatus(status),
                                                       QStringLiteral("label"), std::nullopt, std::nullopt);
        QTEST(rows.showsEnableButton, "button");
        QTEST(rows.deniedAdvice.has_value(), "advice");
        QVERIFY(!rows.errorCaption);
        QCOMPARE(rows.statusLabel, QStringLiteral("label"));
    }

    // There is room for one caption. The scheduling error takes it when both are present, and the
    // permission error shows only when there is no scheduling error.
    void schedulingErrorWinsOverPermissionError() {
        const auto status = NotificationAuthorizationStatus::authorized;
        const std::optional<QString> scheduling(QStringLiteral("scheduling")),
            permission(QStringLiteral("permission"));
        QCOMPARE(NotificationSettingsRows::of(status, {}, scheduling, permission).errorCaption, scheduling);
        QCOMPARE(NotificationSettingsRows::of(status, {}, std::nullopt, permission).errorCaption, permission);
    }

    // Times are stored as minutes after midnight: 07:45 is 7 × 60 + 45 = 465. The rows include
    // both ends of the range, 0 and 1439 (23 × 60 + 59).
    void reminderTimeConversion_data() {
        QTest::addColumn<int>("minutes");
        QTest::addColumn<QTime>("time");
        QTest::newRow("09:00") << 540 << QTime(9, 0);
        QTest::newRow("07:45") << 465 << QTime(7, 45);
        QTest::newRow("midnight") << 0 << QTime(0, 0);
        QTest::newRow("23:59") << 1439 << QTime(23, 59);
    }
    void reminderTimeConversion() {
        QFETCH(int, minutes);
        QFETCH(QTime, time);
        // Checked in both directions, so what the field shows and what is stored cannot drift
        // apart.
        QCOMPARE(NotificationSettingsRows::timeOf(minutes), time);
        QCOMPARE(NotificationSettingsRows::minutesOf(time), minutes);
    }

    // The error flag changes neither label nor sentence. An available account with an error still
    // reads "Available" with the ordinary sentence, and only the error caption is added.
    void cloudRows_data() {
        QTest::addColumn<CloudStatus>("status");
        QTest::addColumn<bool>("error");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("sentence");
        QTest::newRow("not configured")
            << CloudStatus::notConfigured << false << QStringLiteral("Not Configured")
            << QStringLiteral("Cloud sync is not available on this desktop. Your data "
                              "remains available locally.");
        QTest::newRow("available with an error")
            << CloudStatus::available << true << QStringLiteral("Available")
            << QStringLiteral("Your boards, text entries and todos synchronize through your cloud account. "
                              "Changes may take time to appear on other computers.");
        QTest::newRow("unknown") << CloudStatus::unknown << false << QStringLiteral("Unknown") << signIn;
        QTest::newRow("no account") << CloudStatus::noAccount << true << QStringLiteral("No Cloud Account")
                                    << signIn;
        QTest::newRow("restricted") << CloudStatus::restricted << false << QStringLiteral("Restricted")
                                    << signIn;
        QTest::newRow("unavailable") << CloudStatus::unavailable << false << QStringLiteral("Unavailable")
                                     << signIn;
    }
    void cloudRows() {
        QFETCH(CloudStatus, status);
        QFETCH(bool, error);
        const auto rows = CloudSettingsRows::of(status, error);
        QTEST(rows.statusLabel, "label");
        QTEST(rows.sentence, "sentence");
        // The caption follows the flag alone, also for a status that is a problem in itself:
        // restricted without an error has none.
        QCOMPARE(rows.errorCaption.has_value(), error);
    }
};

VARNIK_TEST_MAIN(SettingsRowsTest)
#include "tst_settings_rows.moc"
