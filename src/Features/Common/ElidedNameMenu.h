#pragma once

#include <QString>

class QAction;
class QComboBox;
class QFontMetrics;
class QIcon;
class QMenu;
class QVariant;

namespace varnik {

// A person's name (a board's) as an item of a picker or a menu. Pickers and menus take the width of their
// widest item, so a long name would widen its window or run past the screen: it shows on one line cut to
// about thirty characters, ending in "…", and whole in its tooltip.
struct ElidedNameMenu {
    static int maximumWidth(const QFontMetrics& metrics);
    // `name` ending in "…" where it is wider than `width`.
    static QString elided(const QString& name, const QFontMetrics& metrics, int width);

    // The width `picker`'s closed box keeps for an item's text however its layout narrows it: at most
    // maximumWidth, less where the picker is held to a set number of characters or a maximum width.
    static int textRoom(const QComboBox& picker, bool withIcon);
    // The item is cut to the picker's text room, so the closed box shows it whole, "…" included. A picker
    // sized to its items on first show only is sized to them each time they change: names come after it
    // is shown.
    static void addItem(QComboBox& picker, const QIcon& icon, const QString& name, const QVariant& data);
    static void addItem(QComboBox& picker, const QString& name, const QVariant& data);
    // Shown as typed: an "&" is no mnemonic.
    static QAction* addAction(QMenu& menu, const QString& name);
};

} // namespace varnik
