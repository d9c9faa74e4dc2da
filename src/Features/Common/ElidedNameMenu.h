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

    static void addItem(QComboBox& picker, const QIcon& icon, const QString& name, const QVariant& data);
    static void addItem(QComboBox& picker, const QString& name, const QVariant& data);
    // Shown as typed: an "&" is no mnemonic.
    static QAction* addAction(QMenu& menu, const QString& name);
};

} // namespace varnik
