/*
 * Builds a settings form for automatic backups and keeps it in step with the stored preferences
 * and the backup service. Input is written to the preferences or passed to the service, and their
 * change signals lead back to refresh(), which redraws the rows from the current values. The same
 * refresh() hands those values to the reactions object, which calls the service's runIfDue() when
 * the switch or the folder differs from the last drawing. A picked folder is checked first, and a
 * refusal goes to the `refused` callback, not into the form.
 */
#include "Features/Settings/AutomaticBackupSettingsView.h"

#include "AppState/AppPreferences.h"
#include "Features/Common/FileChooserDialog.h"
#include "Features/Settings/AutomaticBackupRows.h"
#include "Features/Settings/SettingsBusyView.h"
#include "Features/Settings/SettingsCaptionView.h"
#include "Services/Backup/AutomaticBackupService.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>

namespace varnik {

// Both references are kept and the reaction's callback uses `service` too, so preferences and
// service must outlive this view. `refused` is called without a test for an empty function, so it
// has to be set.
AutomaticBackupSettingsView::AutomaticBackupSettingsView(AppPreferences& preferences,
                                                         AutomaticBackupService& service,
                                                         std::function<void(const QString&)> refused,
                                                         QWidget* parent)
    : QGroupBox(tr("Automatic Backups"), parent)
    , m_preferences(preferences)
    , m_service(service)
    , m_refused(std::move(refused))
    , m_reactions([&service] { service.runIfDue(now()); }) {
    auto* form = new QFormLayout(this);
    form->setFieldGrowthPolicy(QFormLayout::FieldsStayAtSizeHint);

    m_enabled = new QCheckBox(tr("Back Up Daily"), this);
    m_enabled->setObjectName(QStringLiteral("backUpDaily"));
    form->addRow(m_enabled);
    // setChecked() does not emit clicked, so refresh() can set the box without writing the value
    // back to the preferences.
    connect(m_enabled, &QCheckBox::clicked, this,
            [this](bool on) { m_preferences.setAutomaticBackupEnabled(on); });

    m_choose = new QPushButton(tr("Choose Backup Folder…"), this);
    m_choose->setObjectName(QStringLiteral("chooseBackupFolder"));
    m_choose->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    form->addRow(m_choose);
    connect(m_choose, &QPushButton::clicked, this, &AutomaticBackupSettingsView::chooseFolder);

    m_folderLabel = new QLabel(tr("Folder"), this);
    m_folder = new QLabel(this);
    m_folder->setObjectName(QStringLiteral("backupFolder"));
    // A folder name may contain markup characters; plain text shows them as they are.
    m_folder->setTextFormat(Qt::PlainText);
    form->addRow(m_folderLabel, m_folder);

    m_retention = new QComboBox(this);
    m_retention->setObjectName(QStringLiteral("keepMostRecent"));
    // The number travels as item data beside the translated label: "14 backups" carries 14, which
    // is what gets stored and what refresh() looks up.
    for (const int count : AutomaticBackupRows::retentionChoices())
        m_retention->addItem(AutomaticBackupRows::retentionLabel(count), count);
    form->addRow(tr("Keep Most Recent"), m_retention);
    // activated, unlike currentIndexChanged, is not emitted when refresh() sets the index.
    connect(m_retention, &QComboBox::activated, this,
            [this] { m_preferences.setAutomaticBackupRetention(m_retention->currentData().toInt()); });

    m_lastSuccessLabel = new QLabel(tr("Last Successful Backup"), this);
    m_lastSuccess = new QLabel(this);
    m_lastSuccess->setObjectName(QStringLiteral("lastSuccessfulBackup"));
    form->addRow(m_lastSuccessLabel, m_lastSuccess);
    m_noBackupYet = new SettingsCaptionView(AutomaticBackupRows::noBackupYet(), this);
    form->addRow(m_noBackupYet);

    m_running = new SettingsBusyView(tr("Backing up…"), this);
    form->addRow(m_running);

    m_error = new SettingsCaptionView({}, this);
    m_error->setObjectName(QStringLiteral("automaticBackupError"));
    form->addRow(m_error);
    form->addRow(new SettingsCaptionView(
        tr("Choose a folder, then enable daily backups. Saved entries are backed up while Varnik is running; "
           "missed backups run when you reopen it. History is kept in a separate subfolder for this "
           "installation. Manual exports are kept separately."),
        this));

    // The switch, the folder, the last success, the retention and the service's two states share
    // one slot. Only the first two can lead to a backup check, as the reactions compare nothing
    // else.
    connect(&m_preferences, &AppPreferences::automaticBackupEnabledChanged, this,
            &AutomaticBackupSettingsView::refresh);
    connect(&m_preferences, &AppPreferences::automaticBackupBookmarkChanged, this,
            &AutomaticBackupSettingsView::refresh);
    connect(&m_preferences, &AppPreferences::automaticBackupLastSuccessChanged, this,
            &AutomaticBackupSettingsView::refresh);
    connect(&m_preferences, &AppPreferences::automaticBackupRetentionChanged, this,
            &AutomaticBackupSettingsView::refresh);
    connect(&m_service, &AutomaticBackupService::isRunningChanged, this,
            &AutomaticBackupSettingsView::refresh);
    connect(&m_service, &AutomaticBackupService::errorMessageChanged, this,
            &AutomaticBackupSettingsView::refresh);
    // Comes last because refresh() uses the widgets created above. This first call only records
    // the switch and folder, so opening the section starts no backup.
    refresh();
}

void AutomaticBackupSettingsView::refresh() {
    const AutomaticBackupPreferences& values = m_preferences.current();
    // Runs before the rows are computed, so a check that starts at once already shows as running.
    // If that check signals back into refresh(), the nested call finds the new values recorded and
    // asks for nothing more.
    m_reactions.observe(values);
    const auto rows = AutomaticBackupRows::of(values, m_service.isRunning(), m_service.errorMessage());
    m_enabled->setChecked(rows.switchOn);
    m_enabled->setEnabled(rows.switchEnabled);
    m_choose->setEnabled(rows.chooseFolderEnabled);
    m_folderLabel->setVisible(rows.folderName.has_value());
    m_folder->setVisible(rows.folderName.has_value());
    m_folder->setText(rows.folderName.value_or(QString()));
    // With choices 7, 14 and 30, a retention of 14 selects index 1. A number not in the list would
    // give -1 and leave the box without a selection.
    m_retention->setCurrentIndex(m_retention->findData(rows.retention));
    m_lastSuccessLabel->setVisible(rows.lastSuccess.has_value());
    m_lastSuccess->setVisible(rows.lastSuccess.has_value());
    m_lastSuccess->setText(rows.lastSuccess.value_or(QString()));
    // Shown exactly when the last success row is hidden, so one of the two is there at all times.
    m_noBackupYet->setVisible(!rows.lastSuccess.has_value());
    m_running->setVisible(rows.showsRunning);
    m_error->showText(rows.errorMessage);
}

void AutomaticBackupSettingsView::chooseFolder() {
    auto* dialog = FileChooserDialog::make(window(), tr("Choose Backup Folder"));
    dialog->setFileMode(QFileDialog::Directory);
    dialog->setOption(QFileDialog::ShowDirsOnly);
    // Keeps the path of a picked link as it is, so that checkFolder() can see the link and refuse
    // it; a resolved path would look like a real directory.
    dialog->setOption(QFileDialog::DontResolveSymlinks);
    dialog->setObjectName(QStringLiteral("backupFolderDialog"));
    // fileSelected is emitted only when the dialog is accepted, so closing it changes nothing.
    connect(dialog, &QFileDialog::fileSelected, this, &AutomaticBackupSettingsView::folderChosen);
    dialog->open();
}

void AutomaticBackupSettingsView::folderChosen(const QString& path) {
    Status chosen = AutomaticBackupRows::checkFolder(path);
    // The service is asked only after the local check has passed; a failure of either ends in the
    // same refusal below.
    if (chosen)
        chosen = m_service.chooseFolder(path);
    if (!chosen) {
        m_refused(AutomaticBackupRows::folderRefusal(chosen.error()));
        return;
    }
    // Redraws even if the service's choice caused no change signal. If a signal has already
    // refreshed the form, the reactions see no difference and request no second check.
    refresh();
}

} // namespace varnik
