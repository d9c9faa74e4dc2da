/*
 * Lays out the Data tab and connects it to the backup flow, which holds the state of the work.
 * backupServices wraps the application's objects in functions, and the constructor gives those to
 * the flow before it builds the widgets. Clicks go to the flow; the flow answers with signals that
 * open a file dialog or the replace confirmation, and the result of each goes back to the flow.
 * When the flow reports a change, refresh reads its state again and redraws, so the pane keeps no
 * copy of the progress or the outcome.
 */
#include "Features/Settings/DataSettingsPane.h"

#include "AppState/AppPreferences.h"
#include "AppState/QuickEntryControl.h"
#include "AppState/StoreHub.h"
#include "AppState/WindowNavigator.h"
#include "Features/Common/AccentTitleButton.h"
#include "Features/Common/AlertDialog.h"
#include "Features/Common/FileChooserDialog.h"
#include "Features/Common/SymbolView.h"
#include "Features/Settings/AutomaticBackupSettingsView.h"
#include "Features/Settings/DataBackupFlow.h"
#include "Features/Settings/SettingsBusyView.h"
#include "Features/Settings/SettingsCaptionView.h"
#include "Services/Backup/AutomaticBackupService.h"
#include "Services/Backup/BackupFileIO.h"
#include "Services/Backup/BackupService.h"
#include "Shared/AppConstants.h"

#include <QFileDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace varnik {

namespace {

// The extension comes from BackupFileIO, which also supplies the default suffix of the save
// dialog, so the filter and the saved name agree. With the extension "varnikbackup" the filter
// reads "Varnik Backup (*.varnikbackup)".
QString backupFilter() {
    return DataSettingsPane::tr("Varnik Backup (*.%1)").arg(BackupFileIO::fileExtension());
}

// The file a panel was closed with; none when it was cancelled or gives none.
std::optional<QString> chosenFile(const QFileDialog& dialog, int result) {
    // A cancelled dialog can still report a selected file or its current folder, so the result
    // code is tested as well as the list. The list is tested for being empty before its first
    // entry is read.
    const QStringList files = dialog.selectedFiles();
    if (result != QDialog::Accepted || files.isEmpty() || files.constFirst().isEmpty())
        return std::nullopt;
    return files.constFirst();
}

} // namespace

// The functions returned here outlive this call, so they capture plain pointers by value and not
// the `services` reference. The objects behind those pointers must live as long as the flow that
// holds the functions.
DataBackupServices DataSettingsPane::backupServices(const SettingsServices& services) {
    StoreHub* store = services.store;
    WindowNavigator* windows = &services.windows;
    AppPreferences* preferences = &services.preferences;
    QuickEntryControl* quickEntry = services.quickEntry;
    DataBackupServices backup;
    // Without Quick Entry the function stays empty. Calling an empty std::function throws, so
    // whoever uses it has to test it first.
    if (quickEntry) {
        backup.quickEntryDraft = [quickEntry] {
            return std::optional(DataBackupServices::QuickEntryDraft{
                .content = quickEntry->draftContent(), .isAttachingFiles = quickEntry->isAttachingFiles()});
        };
    }
    backup.commitMainEditors = [windows] {
        return windows->commitEditors(WindowNavigator::Editors::mainWindow);
    };
    backup.commitDesktopEditors = [windows] {
        return windows->commitEditors(WindowNavigator::Editors::desktopBoard);
    };
    // Either sign is enough: a configured cloud identifier, or a container that the backup service
    // reports as cloud backed. The store and its container are each tested before use, so with
    // either one absent the identifier alone decides.
    backup.isCloudBacked = [store] {
        return AppConstants::Persistence::cloudKitIdentifier().has_value() ||
               (store && store->container() && BackupService::isCloudBacked(*store->container()));
    };
    backup.exportTo = [store](const QString& path) {
        return BackupService::over(store->context()).exportTo(path);
    };
    backup.read = [](const QString& path) { return BackupFileIO::read(path); };
    // Captures nothing, because it is called on a worker thread and must not reach for the main
    // thread's objects.
    backup.validate = [](const BackupDocument& document) { return BackupService::validate(document); };
    // `beforeReplace` is passed through to the backup service unrun; it is the flow's last chance
    // to refuse, so it must not be called here, before the recovery copy exists.
    backup.restore = [store](BackupDocument document, std::function<Status()> beforeReplace) {
        return BackupService::over(store->context())
            .restore(std::move(document), std::nullopt, std::move(beforeReplace));
    };
    // The order matters to the windows: the board preferences have been reconciled with the
    // restored boards by the time the windows are told to reset.
    backup.didRestore = [quickEntry, preferences, windows](const BackupRestoreResult& restored) {
        if (quickEntry)
            quickEntry->hide();
        preferences->reconcileBoards(BoardPreferences::snapshot(restored.boards));
        windows->didRestore(restored.boards);
    };
    return backup;
}

// The flow is a child of the pane and is deleted with it. It is created in the initializer list
// because the connections and the automatic backup callback below use m_flow.
DataSettingsPane::DataSettingsPane(SettingsServices services, QWidget* parent)
    : QWidget(parent)
    , m_services(services)
    , m_flow(new DataBackupFlow(backupServices(services), this)) {
    auto* layout = new QVBoxLayout(this);
    // Holds the controls that refresh disables during work. The status line and the busy line are
    // children of the pane instead, since a Cancel button inside a disabled parent could not be
    // clicked.
    m_form = new QWidget(this);
    auto* sections = new QVBoxLayout(m_form);
    sections->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_form);

    auto* backup = new QGroupBox(tr("Backup"), m_form);
    auto* rows = new QVBoxLayout(backup);
    auto* exportButton = new QPushButton(tr("Export Backup…"), backup);
    exportButton->setObjectName(QStringLiteral("exportBackup"));
    exportButton->setToolTip(tr("Save your boards, todos and formatted text to a local backup file"));
    AccentTitleButton::apply(*exportButton);
    rows->addWidget(exportButton, 0, Qt::AlignLeft);
    m_import = new QPushButton(tr("Import Backup…"), backup);
    m_import->setObjectName(QStringLiteral("importBackup"));
    m_import->setToolTip(tr("Choose a backup, then confirm replacing current data"));
    AccentTitleButton::apply(*m_import);
    rows->addWidget(m_import, 0, Qt::AlignLeft);
    rows->addWidget(new SettingsCaptionView(
        tr("Backups include boards, todos and formatted text. App preferences are kept separately."),
        backup));
    // Explains the disabled import button; refresh shows it exactly when import is refused.
    m_cloudCaption = new SettingsCaptionView(
        tr("Full replacement is unavailable with cloud sync. Export is available."), backup);
    rows->addWidget(m_cloudCaption);
    rows->addWidget(new SettingsCaptionView(
        tr("Backup files contain private content. Keep them in a safe location."), backup));
    sections->addWidget(backup);
    connect(exportButton, &QPushButton::clicked, m_flow, &DataBackupFlow::exportBackup);
    connect(m_import, &QPushButton::clicked, m_flow, &DataBackupFlow::importBackup);

    // The section is left out when the application has no automatic backup service. Its refusals
    // go through the flow, so they share the one status line.
    if (AutomaticBackupService* backups = m_services.automaticBackups) {
        sections->addWidget(new AutomaticBackupSettingsView(
            m_services.preferences, *backups,
            [this](const QString& refusal) { m_flow->actionRefused(refusal); }, m_form));
    }

    m_statusLine = new QWidget(this);
    auto* statusRow = new QHBoxLayout(m_statusLine);
    statusRow->setContentsMargins(0, 0, 0, 0);
    m_statusIcon = new SymbolView({}, m_statusLine);
    m_statusIcon->setObjectName(QStringLiteral("backupStatusSymbol"));
    statusRow->addWidget(m_statusIcon);
    m_status = new QLabel(m_statusLine);
    m_status->setObjectName(QStringLiteral("backupStatus"));
    // QLabel guesses the format by default and would render text that looks like markup; a status
    // sentence is to appear literally.
    m_status->setTextFormat(Qt::PlainText);
    m_status->setWordWrap(true);
    statusRow->addWidget(m_status, 1);
    layout->addWidget(m_statusLine);

    auto* busy = new SettingsBusyView(tr("Working…"), this);
    busy->setObjectName(QStringLiteral("backupBusy"));
    m_cancel = new QPushButton(tr("Cancel"), busy);
    m_cancel->setObjectName(QStringLiteral("cancelBackupWork"));
    // Cancel sits inside the busy line but is shown and hidden on its own, because some busy steps
    // cannot be cancelled.
    busy->addControl(m_cancel);
    m_busyLine = busy;
    layout->addWidget(m_busyLine);
    layout->addStretch();
    connect(m_cancel, &QPushButton::clicked, m_flow, &DataBackupFlow::cancel);

    connect(m_flow, &DataBackupFlow::changed, this, &DataSettingsPane::refresh);
    connect(m_flow, &DataBackupFlow::exportFileRequested, this, &DataSettingsPane::showSaveDialog);
    connect(m_flow, &DataBackupFlow::importFileRequested, this, &DataSettingsPane::showOpenDialog);
    connect(m_flow, &DataBackupFlow::confirmationRequested, this, &DataSettingsPane::showConfirmation);
    // The flow announces only changes, so its starting state has to be drawn once by hand. Until
    // then the status and busy lines would not be hidden.
    refresh();
}

DataSettingsPane::~DataSettingsPane() = default;

// Redraws from the flow alone, so it can run at any time and in any step. A control whose look
// depends on the flow should be updated here, not in the click handlers.
void DataSettingsPane::refresh() {
    const bool busy = m_flow->isBusy();
    // Disabling the form disables its children without losing their own setting. An import button
    // turned off for cloud sync therefore stays off when the form is enabled again.
    m_form->setEnabled(!busy);
    const bool canImport = m_flow->canImport();
    m_import->setEnabled(canImport);
    m_cloudCaption->setVisible(!canImport);

    const QString& status = m_flow->status();
    const bool failed = m_flow->failed();
    // An empty status hides the whole row, so the check mark set below is not seen before there is
    // an outcome.
    m_statusLine->setVisible(!status.isEmpty());
    m_status->setText(status);
    m_status->setAccessibleName(status);
    if (failed)
        m_statusIcon->setSymbol(QStringLiteral("exclamationmark.triangle.fill"), QColor(0xff, 0x3b, 0x30));
    else
        m_statusIcon->setSymbol(QStringLiteral("checkmark.circle.fill"), QColor(0x34, 0xc7, 0x59));

    // Confirming counts as busy, which keeps the form disabled behind the alert, but no work is
    // running then. The line is hidden when idle or confirming and shown in the other steps.
    m_busyLine->setVisible(busy && m_flow->step() != DataBackupFlow::Step::confirming);
    // Once a restore has begun replacing data, canCancel turns false and the button goes while the
    // busy line stays.
    m_cancel->setVisible(m_flow->canCancel());
}

void DataSettingsPane::showSaveDialog(const QString& proposedName) {
    auto* dialog = FileChooserDialog::make(window(), tr("Export Backup"));
    dialog->setObjectName(QStringLiteral("exportDialog"));
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setNameFilter(backupFilter());
    // A name typed without an extension gets this one: "Monday" is saved as "Monday" plus the
    // backup suffix.
    dialog->setDefaultSuffix(BackupFileIO::fileExtension());
    dialog->selectFile(proposedName);
    // The finished signal comes for both accepting and cancelling, so the flow is told either way
    // and can leave its choosing step. With m_flow as the context the connection ends when the
    // flow is destroyed, and the lambda cannot then run on a deleted pane.
    connect(dialog, &QDialog::finished, m_flow,
            [this, dialog](int result) { m_flow->exportFileChosen(chosenFile(*dialog, result)); });
    // Returns at once; the answer arrives later through the finished signal.
    dialog->open();
}

void DataSettingsPane::showOpenDialog() {
    auto* dialog = FileChooserDialog::make(window(), tr("Import Backup"));
    dialog->setObjectName(QStringLiteral("importDialog"));
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    // Limits the choice to one file that exists, so the first entry read by chosenFile is the only
    // one.
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setNameFilter(backupFilter());
    connect(dialog, &QDialog::finished, m_flow,
            [this, dialog](int result) { m_flow->importFileChosen(chosenFile(*dialog, result)); });
    dialog->open();
}

void DataSettingsPane::showConfirmation(const QString& title, const QString& message) {
    // The alert takes plain functions, which have no context object to disconnect them. The
    // guarded pointer becomes null if the pane and its flow go first, and a late button press then
    // does nothing.
    const QPointer<DataBackupFlow> flow(m_flow);
    openReplaceConfirmation(
        window(), title, message,
        [flow] {
            if (flow)
                flow->cancelConfirmation();
        },
        [flow] {
            if (flow)
                flow->confirmReplace();
        });
}

AlertDialog* DataSettingsPane::openReplaceConfirmation(QWidget* parent, const QString& title,
                                                       const QString& message, std::function<void()> onCancel,
                                                       std::function<void()> onReplace) {
    using Role = AlertDialog::Button::Role;
    // Closed by Escape or the window's close button: the same as Cancel.
    auto* box = new AlertDialog(
        {.title = title,
         .message = message,
         .buttons = {{.title = tr("Cancel"), .role = Role::cancel, .action = std::move(onCancel)},
                     {.title = tr("Replace Current Data"),
                      .role = Role::destructive,
                      .action = std::move(onReplace)}}},
        parent);
    box->setObjectName(QStringLiteral("replaceConfirmation"));
    // Relies on the replace button being the last in the list above. A button added after it would
    // take this object name.
    box->buttons().back()->setObjectName(QStringLiteral("replaceCurrentData"));
    box->open();
    return box;
}

} // namespace varnik
