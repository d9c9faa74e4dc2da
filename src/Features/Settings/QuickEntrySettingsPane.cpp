/*
 * Connects the Quick Entry controls to the preferences and to the hot key manager. The two combo
 * boxes write to the preferences directly, while a shortcut from the recorder, the chooser or the
 * reset button passes through apply(), which hands it to the hot key manager. Signals from both
 * sides come back to refresh(), which sets each control from the stored state. The board list
 * belongs to the settings window; its boardsChanged signal leads to refreshBoards(), which
 * rebuilds the items and then calls refresh() to restore the selection.
 */
#include "Features/Settings/QuickEntrySettingsPane.h"

#include "AppState/AppPreferences.h"
#include "AppState/HotKeyManager.h"
#include "Features/Common/ElidedNameMenu.h"
#include "Features/Settings/QuickEntrySettingsRows.h"
#include "Features/Settings/SettingsCaptionView.h"
#include "Features/Settings/ShortcutChoicePanel.h"
#include "Features/Settings/ShortcutRecorderWidget.h"
#include "Features/Settings/SymbolTitleView.h"
#include "Features/Settings/WindowingLimits.h"
#include "Shared/DisplayText.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace varnik {

QuickEntrySettingsPane::QuickEntrySettingsPane(SettingsServices services, SettingsWindow& window,
                                               bool quickEntryAvailable, QWidget* parent)
    : QWidget(parent)
    , m_services(services)
    , m_window(window) {
    AppPreferences& preferences = m_services.preferences;
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    form->setFieldGrowthPolicy(QFormLayout::FieldsStayAtSizeHint);
    layout->addLayout(form);

    m_destination = new QComboBox(this);
    m_destination->setObjectName(QStringLiteral("destinationBoard"));
    form->addRow(tr("Destination Board"), m_destination);
    // QComboBox emits activated only for a choice by the user, so the setCurrentIndex calls in
    // refresh() do not write back. The "Last Used Board" item carries an empty string, which
    // parses to a null QUuid and is stored as no fixed board.
    connect(m_destination, &QComboBox::activated, this, [this, &preferences] {
        const QUuid id(m_destination->currentData().toString());
        preferences.setQuickEntryFixedBoardID(id.isNull() ? std::nullopt : std::optional(id));
    });

    m_type = new QComboBox(this);
    m_type->setObjectName(QStringLiteral("defaultEntryType"));
    // The enum value travels as an int in the item data, so refresh() can find the row by type,
    // whatever the order or the translated title.
    m_type->addItem(tr("Todo"), int(EntryType::todo));
    m_type->addItem(tr("Text"), int(EntryType::text));
    form->addRow(tr("Default Entry Type"), m_type);
    connect(m_type, &QComboBox::activated, this, [this, &preferences] {
        preferences.setQuickEntryDefaultType(EntryType(m_type->currentData().toInt()));
    });

    m_recorder = new ShortcutRecorderWidget(this);
    m_recorder->setFixedSize(160, 28);
    // The recorder, the chooser button and the reset button all follow this flag; the destination
    // and the entry type stay editable without it.
    m_recorder->setEnabled(quickEntryAvailable);
    // The recorder gets the result of apply(), so it learns whether its candidate was accepted.
    m_recorder->setOnRecord([this](const QuickEntryShortcut& candidate) { return apply(candidate); });
    form->addRow(new SymbolTitleView({.name = QStringLiteral("keyboard"), .colorRole = QPalette::Highlight},
                                     tr("Global Shortcut"), this),
                 m_recorder);
    form->addRow(new SettingsCaptionView(
        tr("Click the shortcut, then press a key with Ctrl, Alt or Super. Esc cancels."), this));

    m_choose = new QPushButton(tr("Choose Combination…"), this);
    m_choose->setObjectName(QStringLiteral("chooseShortcut"));
    m_choose->setAccessibleName(tr("Choose Shortcut Combination"));
    m_choose->setToolTip(tr("Choose modifiers and a key separately if this desktop intercepts a recorded "
                            "combination."));
    m_choose->setEnabled(quickEntryAvailable);
    m_choose->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    form->addRow(m_choose);
    m_chooser = new ShortcutChoicePanel(this);
    connect(m_choose, &QPushButton::clicked, this, [this] {
        // The chooser always starts from the stored shortcut.
        m_chooser->setShortcut(m_services.preferences.quickEntryShortcut());
        m_chooser->popUp(m_choose);
    });
    // The result is not needed here: apply() refreshes the pane, and a refusal shows in the issue
    // line.
    connect(m_chooser, &ShortcutChoicePanel::chosen, this,
            [this](const QuickEntryShortcut& shortcut) { apply(shortcut); });

    // Why a shortcut was refused, after a warning sign at the height of its first line.
    m_issueLine = new QWidget(this);
    auto* issueLayout = new QHBoxLayout(m_issueLine);
    issueLayout->setContentsMargins(0, 0, 0, 0);
    issueLayout->setSpacing(6);
    m_issue = new SettingsCaptionView({}, m_issueLine);
    m_issue->setObjectName(QStringLiteral("shortcutIssue"));
    // The sign takes the caption's colour role here and its font below, so both look like one line
    // of text.
    auto* warning = new SymbolView(
        {.name = QStringLiteral("exclamationmark.triangle"), .colorRole = m_issue->foregroundRole()},
        m_issueLine);
    warning->setFont(m_issue->font());
    issueLayout->addWidget(warning, 0, Qt::AlignTop);
    // The stretch gives the caption all the width the sign leaves, which its wrapped text needs.
    issueLayout->addWidget(m_issue, 1);
    form->addRow(m_issueLine);
    m_previous = new SettingsCaptionView({}, this);
    m_previous->setObjectName(QStringLiteral("previousShortcut"));
    form->addRow(m_previous);
    m_desktopAdvice = new SettingsCaptionView({}, this);
    form->addRow(m_desktopAdvice);

    m_reset = new QPushButton(tr("Reset to Default"), this);
    m_reset->setObjectName(QStringLiteral("resetShortcut"));
    m_reset->setAccessibleName(tr("Reset Shortcut to Default"));
    m_reset->setEnabled(quickEntryAvailable);
    m_reset->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    form->addRow(m_reset);
    // The default takes the same path as any other candidate, so it too can be refused.
    connect(m_reset, &QPushButton::clicked, this, [this] { apply(QuickEntryShortcut::defaultShortcut()); });
    form->addRow(new SettingsCaptionView(tr("Last Used Board uses Default Board until your first capture. A "
                                            "fixed destination is used whenever "
                                            "Quick Entry opens; you can choose another board for a capture."),
                                         this));
    // The platform name selects the text; the caption is added only when there is a limit to tell,
    // and it stays fixed for the life of the pane.
    if (const auto limits = WindowingLimits::quickEntry(QGuiApplication::platformName()))
        form->addRow(new SettingsCaptionView(*limits, this));
    layout->addStretch();

    // These connections also cover changes made outside this pane, so no control depends on having
    // caused the change itself.
    connect(&preferences, &AppPreferences::quickEntryFixedBoardIDChanged, this,
            &QuickEntrySettingsPane::refresh);
    connect(&preferences, &AppPreferences::quickEntryDefaultTypeChanged, this,
            &QuickEntrySettingsPane::refresh);
    connect(&preferences, &AppPreferences::quickEntryShortcutChanged, this, &QuickEntrySettingsPane::refresh);
    connect(&m_services.hotkey, &HotKeyManager::issueChanged, this, &QuickEntrySettingsPane::refresh);
    connect(&m_services.hotkey, &HotKeyManager::activeShortcutChanged, this,
            &QuickEntrySettingsPane::refresh);
    connect(&m_window, &SettingsWindow::boardsChanged, this, &QuickEntrySettingsPane::refreshBoards);
    // Fills the list for the first time and, through its closing refresh(), sets all the other
    // rows. It must stay after the widgets are created, because refresh() uses them without null
    // checks.
    refreshBoards();
}

// The explicit refresh() brings the rows up to date whether or not update() caused a signal, for
// example after a second refusal for the same reason.
bool QuickEntrySettingsPane::apply(const QuickEntryShortcut& shortcut) {
    const bool accepted = m_services.hotkey.update(shortcut, m_services.preferences);
    refresh();
    return accepted;
}

// Clearing the box loses its current row, so the closing refresh() has to select it again from the
// preferences. The boards follow the fixed first item in the window's order.
void QuickEntrySettingsPane::refreshBoards() {
    m_destination->clear();
    m_destination->addItem(tr("Last Used Board"), QString());
    // The id is kept as the string from QUuid::toString(), the same form that refresh() searches
    // for; the shortened name serves only for display.
    for (const SettingsBoard& board : m_window.boards())
        ElidedNameMenu::addItem(*m_destination, DisplayText::bounded(board.name), board.id.toString());
    refresh();
}

void QuickEntrySettingsPane::refresh() {
    const AppPreferences& preferences = m_services.preferences;
    const auto& fixed = preferences.quickEntryFixedBoardID();
    // With no fixed board the search is for the empty string and finds row 0, "Last Used Board".
    // For an id that is not in the list findData gives -1, and the box then shows no selection.
    m_destination->setCurrentIndex(m_destination->findData(fixed ? fixed->toString() : QString()));
    m_type->setCurrentIndex(m_type->findData(int(preferences.quickEntryDefaultType())));
    // A refresh can arrive while the user is pressing keys, and setting the stored shortcut then
    // would interfere with the recording.
    if (!m_recorder->isRecording())
        m_recorder->setShortcut(preferences.quickEntryShortcut());
    const auto rows =
        QuickEntrySettingsRows::of(m_services.hotkey.issue(), m_services.hotkey.activeShortcut().has_value(),
                                   m_services.hotkey.isSupported());
    m_issue->showText(rows.issueWarning);
    // showText hides only the caption, so the container with the warning sign needs the same
    // condition.
    m_issueLine->setVisible(rows.issueWarning.has_value());
    m_previous->showText(rows.previousStillActive);
    m_desktopAdvice->showText(rows.desktopAdvice);
}

} // namespace varnik
