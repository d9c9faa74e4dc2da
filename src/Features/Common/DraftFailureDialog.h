#pragma once

#include "RichText/AttributedString.h"

#include <QString>

#include <functional>

class QWidget;

namespace varnik {

// The alert of an editor whose draft could not be stored: "OK" keeps the draft, "Copy Text" puts it on
// the clipboard, "Discard Changes" drops it. The draft is read when copied, so the latest text goes.
namespace DraftFailureDialog {

struct Actions {
    std::function<void()> onClose = [] {}; // after every button, first
    std::function<AttributedString()> draft = [] { return AttributedString(); };
    std::function<void()> onDiscard = [] {};
};

void show(QWidget* parent, const QString& title, const QString& message, Actions actions);

} // namespace DraftFailureDialog

} // namespace varnik
