/*
 * Fills the menu once, in its constructor, from a sorted copy of the icon list, so a new menu is
 * needed to reflect another stored icon or palette. Each action holds its own copy of onSelect and
 * calls it with the value to store.
 */
#include "Features/Board/BoardIconMenu.h"

#include "Features/Common/BoardSymbols.h"
#include "Models/BoardIcon.h"

#include <QCollator>

#include <algorithm>
#include <vector>

namespace varnik {

BoardIconMenu::BoardIconMenu(const std::optional<QString>& currentIcon,
                             std::function<void(std::optional<QString>)> onSelect, QWidget* parent)
    : QMenu(tr("Change Icon"), parent) {
    setObjectName(QStringLiteral("boardIconMenu"));
    // Sorted by title as this desktop's file manager would sort them.
    QCollator collator;
    // Digits compare as numbers, so a title ending in 2 comes before one ending in 10.
    collator.setNumericMode(true);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::vector<BoardIcon> icons(allBoardIcons().begin(), allBoardIcons().end());
    std::stable_sort(icons.begin(), icons.end(), [&](BoardIcon a, BoardIcon b) {
        return collator.compare(varnik::title(a), varnik::title(b)) < 0;
    });
    const QColor symbolColor = palette().color(QPalette::WindowText);
    for (const BoardIcon icon : icons) {
        // A menu takes a single & as the mark of a shortcut letter; doubled, it shows as a plain
        // &.
        QAction* action = addAction(BoardSymbols::icon(rawValue(icon), symbolColor),
                                    QString(varnik::title(icon)).replace(u'&', QStringLiteral("&&")));
        action->setObjectName(rawValue(icon));
        // Set per action so the symbol shows even where the application or desktop style hides
        // menu icons.
        action->setIconVisibleInMenu(true);
        connect(action, &QAction::triggered, this, [onSelect, raw = rawValue(icon)] { onSelect(raw); });
    }
    addSeparator();
    QAction* reset = addAction(tr("Reset Icon"));
    reset->setObjectName(QStringLiteral("resetIcon"));
    reset->setEnabled(currentIcon.has_value());
    connect(reset, &QAction::triggered, this, [onSelect] { onSelect(std::nullopt); });
}

} // namespace varnik
