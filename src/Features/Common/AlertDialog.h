#pragma once

#include <QString>

#include <functional>
#include <vector>

class QWidget;

namespace varnik {

// The alerts of entry views: a title, a sentence shown as plain text and buttons, opened window-modal
// without blocking. The first cancel-role button (or, without one, "OK") closes it on Escape.
namespace AlertDialog {

struct Button {
    enum class Role { cancel, normal, destructive };
    QString title;
    Role role = Role::normal;
    std::function<void()> action = {};
};

// Opens the alert over `parent` once the input already queued has been delivered; the actions run after it
// has closed. Every dismissal that is not a
// button press runs the cancel button's action.
void show(QWidget* parent, const QString& title, const QString& message, std::vector<Button> buttons = {});

} // namespace AlertDialog

} // namespace varnik
