/*
 * Edits a working shortcut through check boxes and a key list, and reports it only when the button
 * is clicked. Each tick or pick writes to m_shortcut and then calls refresh, which sets the
 * controls from it, so the shortcut and not the widgets holds the state. The key list is empty
 * until setShortcut fills it; popUp only shows the panel and does not refill it.
 */
#include "Features/Settings/ShortcutChoicePanel.h"

#include "Features/Settings/ShortcutChoiceKeys.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QPushButton>

namespace varnik {

ShortcutChoicePanel::ShortcutChoicePanel(QWidget* parent)
    : Popover(parent) {
    setObjectName(QStringLiteral("shortcutChooser"));
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Window);
    setFixedWidth(260);
    auto* form = new QFormLayout(content());
    form->setContentsMargins(16, 16, 16, 16);
    for (const quint32 mask : {QuickEntryShortcut::controlMask, QuickEntryShortcut::altMask,
                               QuickEntryShortcut::superMask, QuickEntryShortcut::shiftMask}) {
        auto* box = new QCheckBox(modifierLabel(mask), this);
        box->setAccessibleName(modifierLabel(mask));
        form->addRow(box);
        m_modifiers.emplace_back(mask, box);
        connect(box, &QCheckBox::toggled, this, [this, mask](bool on) {
            // Only this box's bit changes: with Ctrl and Alt set, clearing Alt leaves Ctrl and the
            // key code as they were.
            m_shortcut.modifiers = on ? (m_shortcut.modifiers | mask) : (m_shortcut.modifiers & ~mask);
            refresh();
        });
    }
    m_key = new QComboBox(this);
    m_key->setObjectName(QStringLiteral("shortcutKey"));
    // Named as the current layout names them, read again each time the chooser opens.
    form->addRow(tr("Key"), m_key);
    // `activated` comes only from a choice by the user, so the index set in refresh() does not
    // come back here.
    connect(m_key, &QComboBox::activated, this, [this] {
        m_shortcut.keyCode = m_key->currentData().toUInt();
        refresh();
    });
    m_use = new QPushButton(tr("Use Shortcut"), this);
    m_use->setObjectName(QStringLiteral("useShortcut"));
    m_use->setDefault(true);
    m_use->setAccessibleName(tr("Use Shortcut"));
    form->addRow(m_use);
    connect(m_use, &QPushButton::clicked, this, [this] {
        // Hidden before the signal goes out, so whatever a receiver opens or focuses does not
        // compete with this popup.
        hide();
        Q_EMIT chosen(m_shortcut);
    });
}

QString ShortcutChoicePanel::modifierLabel(quint32 mask) {
    if (mask == QuickEntryShortcut::controlMask)
        return tr("Ctrl");
    if (mask == QuickEntryShortcut::altMask)
        return tr("Alt");
    if (mask == QuickEntryShortcut::superMask)
        return tr("Super");
    return tr("Shift");
}

void ShortcutChoicePanel::setShortcut(const QuickEntryShortcut& shortcut) {
    m_shortcut = shortcut;
    m_key->clear();
    const auto keys =
        ShortcutChoiceKeys::keys([](const QuickEntryShortcut& s) { return s.isValid(); },
                                 [](const QuickEntryShortcut& s) { return s.keyDisplayString(); });
    for (const ShortcutChoiceKey& key : keys)
        m_key->addItem(key.name, key.keyCode);
    refresh();
}

void ShortcutChoicePanel::refresh() {
    for (const auto& [mask, box] : m_modifiers) {
        // Without the blocker, setChecked would emit toggled and run refresh() again from inside
        // this loop.
        const QSignalBlocker blocker(box);
        box->setChecked((m_shortcut.modifiers & mask) != 0);
    }
    // A key that is not in the list gives index -1 and an empty selection; m_shortcut still keeps
    // its code.
    m_key->setCurrentIndex(m_key->findData(m_shortcut.keyCode));
    m_use->setEnabled(m_shortcut.isValid());
}

void ShortcutChoicePanel::popUp(QWidget* anchor) {
    showAt(anchor);
    m_key->setFocus();
}

} // namespace varnik
