#pragma once

#include <QPalette>
#include <QWidget>

namespace varnik::RefusedTextLook {

// Draws the text of a field's editor in red while it is refused, in the field's own colour otherwise.
// Only the editor takes the colour: a field's calendar and other popups keep theirs.
inline void show(QWidget& editor, bool refused) {
    if (!refused) {
        // An empty palette sets no colour: the editor follows its field again, light or dark.
        editor.setPalette(QPalette());
        return;
    }
    QPalette look;
    look.setColor(QPalette::Text, QColor(0xff, 0x3b, 0x30));
    editor.setPalette(look);
}

} // namespace varnik::RefusedTextLook
