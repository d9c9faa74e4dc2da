/*
 * Wires the three buttons of a failed draft save to the caller's `actions`. Each closure holds its
 * own copy of what it calls, so it stays usable after `show` returns. Every callback must be
 * callable; the defaults do nothing.
 */
#include "Features/Common/DraftFailureDialog.h"

#include "Features/Common/AlertDialog.h"
#include "Features/Common/TextDraftClipboard.h"
#include "Shared/Translate.h"

namespace varnik::DraftFailureDialog {

void show(QWidget* parent, const QString& title, const QString& message, Actions actions) {
    using Role = AlertDialog::Button::Role;
    AlertDialog::show(parent, title, message,
                      {{.title = tr("OK"), .role = Role::cancel, .action = actions.onClose},
                       {.title = tr("Copy Text"),
                        .action =
                            [actions] {
                                // `onClose` goes first, so the draft is read after whatever it
                                // changes.
                                actions.onClose();
                                TextDraftClipboard::copy(actions.draft());
                            }},
                       {.title = tr("Discard Changes"), .role = Role::destructive, .action = [actions] {
                            actions.onClose();
                            actions.onDiscard();
                        }}});
}

} // namespace varnik::DraftFailureDialog
