/*
 * Builds the General tab and keeps its controls in step with the preferences, the login item and
 * the list of boards. A user's choice is written at once to the preferences or the login item;
 * their change signals lead to refresh, which sets the controls from the stored values. When the
 * boards change, refreshBoards refills the two board menus first and then calls refresh to select
 * the right entries again. Handlers listen to activated and clicked, which only the user causes,
 * so a redraw does not write anything back.
 */
#include "Features/Settings/GeneralSettingsPane.h"

#include "AppState/AppPreferences.h"
#include "AppState/LaunchAtLoginManager.h"
#include "Features/Common/ElidedNameMenu.h"
#include "Features/Settings/GeneralSettingsRows.h"
#include "Features/Settings/SettingsCaptionView.h"
#include "Shared/DisplayText.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDesktopServices>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStandardPaths>
#include <QUrl>
#include <QVBoxLayout>

namespace varnik {

namespace {

// Selects the item whose data equals `value`, or none.
void selectData(QComboBox* box, const QVariant& value) {
    // findData gives -1 when nothing matches, and index -1 clears the selection. A stored board
    // that is no longer listed therefore shows as a blank box, not as some other board.
    box->setCurrentIndex(box->findData(value));
}

// No board becomes an empty string, the same data the "Inbox (fallback)" entry carries, so
// findData can select that entry. Ids are stored as text in the menus, and this must produce the
// same text as refreshBoards does.
QVariant boardData(const std::optional<QUuid>& id) {
    return id ? QVariant(id->toString()) : QVariant(QString());
}

// The reverse of boardData. Empty text, or text that is not a valid id, parses to a null QUuid and
// comes back as no board.
std::optional<QUuid> boardOf(const QVariant& data) {
    const QUuid id(data.toString());
    return id.isNull() ? std::nullopt : std::optional(id);
}

} // namespace

GeneralSettingsPane::GeneralSettingsPane(SettingsServices services, SettingsWindow& window, QWidget* parent)
    : QWidget(parent)
    , m_services(services)
    , m_window(window) {
    // The lambdas below capture this by reference. That refers to the preferences object itself
    // and not to the local name, so it stays valid after the constructor returns.
    AppPreferences& preferences = m_services.preferences;
    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(12);

    auto* identity = new QHBoxLayout;
    identity->setSpacing(8);
    auto* logo = new QLabel(this);
    logo->setPixmap(QIcon(QStringLiteral(":/icons/varnik.svg")).pixmap(32, 32));
    identity->addWidget(logo);
    auto* name = new QLabel(QStringLiteral("Varnik"), this);
    QFont titleFont = name->font();
    // Scaled from the label's own font, so the title follows the system's text size: 10 pt gives
    // 14 pt.
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.4);
    titleFont.setWeight(QFont::DemiBold);
    name->setFont(titleFont);
    identity->addWidget(name);
    identity->addStretch();
    layout->addLayout(identity);
    auto* tagline = new QLabel(QStringLiteral("Notes, beautifully simple."), this);
    tagline->setForegroundRole(QPalette::PlaceholderText);
    layout->addWidget(tagline);

    auto* form = new QFormLayout;
    form->setFieldGrowthPolicy(QFormLayout::FieldsStayAtSizeHint);
    layout->addLayout(form);

    m_appearance = new QComboBox(this);
    m_appearance->setObjectName(QStringLiteral("appearance"));
    // Each item carries its enum value as an int. The handler casts it back and refresh looks it
    // up as an int, so the items can be reordered or translated without touching either.
    m_appearance->addItem(tr("System"), int(AppPreferences::Appearance::system));
    m_appearance->addItem(tr("Light"), int(AppPreferences::Appearance::light));
    m_appearance->addItem(tr("Dark"), int(AppPreferences::Appearance::dark));
    form->addRow(tr("Appearance"), m_appearance);
    connect(m_appearance, &QComboBox::activated, this, [this, &preferences] {
        preferences.setAppearance(AppPreferences::Appearance(m_appearance->currentData().toInt()));
    });

    m_fontSize = new QComboBox(this);
    m_fontSize->setObjectName(QStringLiteral("fontSize"));
    // The entries come from the preferences' own list of sizes, so a size added there appears here
    // without a change.
    for (const AppPreferences::FontSize size : AppPreferences::allFontSizes())
        m_fontSize->addItem(GeneralSettingsRows::fontSizeLabel(int(size)), int(size));
    form->addRow(tr("Font Size"), m_fontSize);
    connect(m_fontSize, &QComboBox::activated, this, [this, &preferences] {
        preferences.setFontSize(AppPreferences::FontSize(m_fontSize->currentData().toInt()));
    });
    form->addRow(
        new SettingsCaptionView(tr("Applies to entry text and editors. Sidebar labels scale from 13 to "
                                   "16 pt; the Varnik title stays at 16 pt."),
                                this));

    m_spacing = new QComboBox(this);
    m_spacing->setObjectName(QStringLiteral("boardSpacing"));
    m_spacing->addItem(tr("Compact"), int(AppPreferences::BoardSpacing::compact));
    m_spacing->addItem(tr("Comfortable"), int(AppPreferences::BoardSpacing::comfortable));
    form->addRow(tr("Board Spacing"), m_spacing);
    connect(m_spacing, &QComboBox::activated, this, [this, &preferences] {
        preferences.setBoardSpacing(AppPreferences::BoardSpacing(m_spacing->currentData().toInt()));
    });

    m_launchDestination = new QComboBox(this);
    m_launchDestination->setObjectName(QStringLiteral("launchDestination"));
    m_launchDestination->addItem(tr("Last Board"), int(AppPreferences::LaunchDestination::lastBoard));
    m_launchDestination->addItem(tr("Specific Board"), int(AppPreferences::LaunchDestination::board));
    m_launchDestination->addItem(tr("Upcoming"), int(AppPreferences::LaunchDestination::upcoming));
    form->addRow(tr("Open on Launch"), m_launchDestination);
    // Choosing "Specific Board" also reveals the launch board row, but not from here: the
    // preference's change signal runs refresh, which does that.
    connect(m_launchDestination, &QComboBox::activated, this, [this, &preferences] {
        preferences.setLaunchDestination(
            AppPreferences::LaunchDestination(m_launchDestination->currentData().toInt()));
    });

    m_launchBoard = new QComboBox(this);
    m_launchBoard->setObjectName(QStringLiteral("launchBoard"));
    // Kept as a member because the label and its box have to be hidden together; hiding the box
    // alone would leave the label behind.
    m_launchBoardLabel = new QLabel(tr("Launch Board"), this);
    form->addRow(m_launchBoardLabel, m_launchBoard);
    connect(m_launchBoard, &QComboBox::activated, this,
            [this, &preferences] { preferences.setLaunchBoardID(boardOf(m_launchBoard->currentData())); });

    m_menuBar = new QCheckBox(tr("Show in Menu Bar"), this);
    m_menuBar->setObjectName(QStringLiteral("showsMenuBarExtra"));
    form->addRow(m_menuBar);
    connect(m_menuBar, &QCheckBox::clicked, this,
            [&preferences](bool on) { preferences.setShowsMenuBarExtra(on); });

    m_launchAtLogin = new QCheckBox(tr("Launch at Login"), this);
    m_launchAtLogin->setObjectName(QStringLiteral("launchAtLogin"));
    form->addRow(m_launchAtLogin);
    // The click has already flipped the box by the time this runs, whether or not the login item
    // accepts the request.
    connect(m_launchAtLogin, &QCheckBox::clicked, this, [this](bool on) {
        m_services.loginItem.setEnabled(on);
        refresh(); // a request that changed nothing still shows the real state
    });
    // Created without text; refresh gives this caption and the two below their text, or none, from
    // the login item's state.
    m_loginFailure = new SettingsCaptionView({}, this);
    m_loginFailure->setObjectName(QStringLiteral("loginFailure"));
    form->addRow(m_loginFailure);
    m_approval = new SettingsCaptionView({}, this);
    form->addRow(m_approval);
    // A plain container, so that both buttons can be shown or hidden with one call.
    m_approvalButtons = new QWidget(this);
    auto* buttons = new QHBoxLayout(m_approvalButtons);
    buttons->setContentsMargins(0, 0, 0, 0);
    auto* open = new QPushButton(tr("Open Login Items"), m_approvalButtons);
    auto* remove = new QPushButton(tr("Remove Login Item"), m_approvalButtons);
    buttons->addWidget(open);
    buttons->addWidget(remove);
    buttons->addStretch();
    form->addRow(m_approvalButtons);
    connect(open, &QPushButton::clicked, this, [] {
        // Desktop autostart entries live in the "autostart" folder below the user's configuration
        // folder: with ~/.config, this opens ~/.config/autostart in the file manager.
        const QString autostart = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
                                  QStringLiteral("/autostart");
        QDesktopServices::openUrl(QUrl::fromLocalFile(autostart));
    });
    // Does not redraw by itself, as no checkbox was flipped by the click; the login item's signals
    // bring the result.
    connect(remove, &QPushButton::clicked, this, [this] { m_services.loginItem.setEnabled(false); });
    m_notFound = new SettingsCaptionView({}, this);
    form->addRow(m_notFound);

    m_defaultBoard = new QComboBox(this);
    m_defaultBoard->setObjectName(QStringLiteral("defaultBoard"));
    form->addRow(tr("Default Board"), m_defaultBoard);
    connect(m_defaultBoard, &QComboBox::activated, this,
            [this, &preferences] { preferences.setDefaultBoardID(boardOf(m_defaultBoard->currentData())); });
    form->addRow(new SettingsCaptionView(tr("Used when an action has no explicit destination board."), this));
    layout->addStretch();

    // The two signals can share a loop because their member pointers have the same type, which the
    // braced list requires. A signal with another signature needs its own connect.
    for (auto signal : {&AppPreferences::launchBoardIDChanged, &AppPreferences::defaultBoardIDChanged})
        connect(&preferences, signal, this, &GeneralSettingsPane::refresh);
    connect(&preferences, &AppPreferences::appearanceChanged, this, &GeneralSettingsPane::refresh);
    connect(&preferences, &AppPreferences::fontSizeChanged, this, &GeneralSettingsPane::refresh);
    connect(&preferences, &AppPreferences::boardSpacingChanged, this, &GeneralSettingsPane::refresh);
    connect(&preferences, &AppPreferences::launchDestinationChanged, this, &GeneralSettingsPane::refresh);
    connect(&preferences, &AppPreferences::showsMenuBarExtraChanged, this, &GeneralSettingsPane::refresh);
    // Login item changes arrive here whatever caused them, so the checkbox, warning and captions
    // also follow a change not started in this pane.
    connect(&m_services.loginItem, &LaunchAtLoginManager::statusChanged, this, &GeneralSettingsPane::refresh);
    connect(&m_services.loginItem, &LaunchAtLoginManager::operationFailedChanged, this,
            &GeneralSettingsPane::refresh);
    connect(&m_window, &SettingsWindow::boardsChanged, this, &GeneralSettingsPane::refreshBoards);
    // Draws the whole pane, since refreshBoards ends in refresh. The menus must be filled first,
    // or there would be no entry to select for a stored board.
    refreshBoards();
}

// Rebuilds both menus from the window's list. Clearing loses the selection and adding the first
// item selects it, but neither emits activated, so the stored boards are untouched and the final
// refresh selects them again.
void GeneralSettingsPane::refreshBoards() {
    const auto& boards = m_window.boards();
    m_launchBoard->clear();
    m_launchBoard->addItem(tr("Inbox (fallback)"), QString());
    m_defaultBoard->clear();
    // The placeholder exists only when there are no boards, so it is then the sole entry, at index
    // 0, where refresh expects it. The launch menu needs none because its Inbox entry is always
    // there.
    if (boards.empty())
        m_defaultBoard->addItem(tr("No boards available"), QString());
    for (const SettingsBoard& board : boards) {
        // Only the displayed name is shortened. The choice is identified by the id in the item
        // data, so two boards with the same name remain distinct.
        ElidedNameMenu::addItem(*m_launchBoard, DisplayText::bounded(board.name), board.id.toString());
        ElidedNameMenu::addItem(*m_defaultBoard, DisplayText::bounded(board.name), board.id.toString());
    }
    // Without boards there is nothing to choose between, so both menus are disabled but still show
    // their single entry.
    m_launchBoard->setEnabled(!boards.empty());
    m_defaultBoard->setEnabled(!boards.empty());
    refresh();
}

// Sets the controls from the stored state. It is safe to call repeatedly, and from the change
// signals, because setCurrentIndex and setChecked do not emit the activated and clicked signals
// that the handlers use.
void GeneralSettingsPane::refresh() {
    const AppPreferences& preferences = m_services.preferences;
    selectData(m_appearance, int(preferences.appearance()));
    selectData(m_fontSize, int(preferences.fontSize()));
    selectData(m_spacing, int(preferences.boardSpacing()));
    selectData(m_launchDestination, int(preferences.launchDestination()));
    // The launch board matters only for this destination. Its row is hidden otherwise, but its
    // selection is still kept current below.
    const bool specific = preferences.launchDestination() == AppPreferences::LaunchDestination::board;
    m_launchBoardLabel->setVisible(specific);
    m_launchBoard->setVisible(specific);
    selectData(m_launchBoard, boardData(preferences.launchBoardID()));
    // With no boards, a stored default id would match nothing and leave the box blank, so the
    // placeholder is selected by position instead of by data.
    if (m_window.boards().empty())
        m_defaultBoard->setCurrentIndex(0);
    else
        selectData(m_defaultBoard, boardData(preferences.defaultBoardID()));
    m_menuBar->setChecked(preferences.showsMenuBarExtra());

    // Status and failure are turned into one set of row values together, so the checkbox, warning
    // and captions describe the same moment.
    const auto rows =
        GeneralSettingsRows::of(m_services.loginItem.status(), m_services.loginItem.operationFailed());
    // Shows what the login item reports and not what was last clicked, so a request that failed
    // turns the box back.
    m_launchAtLogin->setChecked(rows.launchAtLoginOn);
    m_loginFailure->showText(rows.failureWarning);
    m_approval->showText(rows.approvalCaption);
    // The buttons belong to the approval caption and appear only when it has text.
    m_approvalButtons->setVisible(rows.approvalCaption.has_value());
    m_notFound->showText(rows.notFoundCaption);
}

} // namespace varnik
