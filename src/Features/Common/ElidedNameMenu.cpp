#include "Features/Common/ElidedNameMenu.h"

#include <QAction>
#include <QComboBox>
#include <QFontMetrics>
#include <QIcon>
#include <QMenu>
#include <QStyle>
#include <QStyleOptionComboBox>

#include <algorithm>

namespace varnik {

namespace {

constexpr int shownCharacters = 30;
// Between an item's icon and its text in a closed box.
constexpr int iconSpacing = 4;

// What the style draws around a closed box's text: its frame, margins and arrow.
int chromeWidth(const QComboBox& picker) {
    QStyleOptionComboBox option;
    option.initFrom(&picker);
    option.frame = picker.hasFrame();
    option.editable = picker.isEditable();
    const QSize content(0, picker.fontMetrics().height());
    return picker.style()->sizeFromContents(QStyle::CT_ComboBox, &option, content, &picker).width();
}

} // namespace

int ElidedNameMenu::maximumWidth(const QFontMetrics& metrics) {
    return metrics.averageCharWidth() * shownCharacters;
}

QString ElidedNameMenu::elided(const QString& name, const QFontMetrics& metrics, int width) {
    return metrics.elidedText(name, Qt::ElideRight, std::max(width, 0));
}

int ElidedNameMenu::textRoom(const QComboBox& picker, bool withIcon) {
    const QFontMetrics metrics = picker.fontMetrics();
    const int icon = withIcon ? picker.iconSize().width() + iconSpacing : 0;
    // The styles draw the text one pixel in from each side of its field.
    constexpr int inset = 2;
    int room = maximumWidth(metrics);
    const QComboBox::SizeAdjustPolicy policy = picker.sizeAdjustPolicy();
    // Held to a number of characters, the box may be narrowed to that many capital X's.
    if (picker.minimumContentsLength() > 0 && policy != QComboBox::AdjustToContents &&
        policy != QComboBox::AdjustToContentsOnFirstShow) {
        const int reserved = picker.minimumContentsLength() * metrics.horizontalAdvance(QLatin1Char('X')) +
                             (policy == QComboBox::AdjustToMinimumContentsLengthWithIcon ? icon : 0);
        room = std::min(room, reserved - icon - inset);
    }
    if (picker.maximumWidth() < QWIDGETSIZE_MAX)
        room = std::min(room, picker.maximumWidth() - chromeWidth(picker) - icon - inset);
    return std::max(room, 0);
}

void ElidedNameMenu::addItem(QComboBox& picker, const QIcon& icon, const QString& name,
                             const QVariant& data) {
    if (picker.sizeAdjustPolicy() == QComboBox::AdjustToContentsOnFirstShow)
        picker.setSizeAdjustPolicy(QComboBox::AdjustToContents);
    picker.addItem(icon, elided(name, picker.fontMetrics(), textRoom(picker, !icon.isNull())), data);
    picker.setItemData(picker.count() - 1, name, Qt::ToolTipRole);
}

void ElidedNameMenu::addItem(QComboBox& picker, const QString& name, const QVariant& data) {
    addItem(picker, QIcon(), name, data);
}

QAction* ElidedNameMenu::addAction(QMenu& menu, const QString& name) {
    const QFontMetrics metrics = menu.fontMetrics();
    QString shown = elided(name, metrics, maximumWidth(metrics));
    QAction* action = menu.addAction(shown.replace(QLatin1Char('&'), QStringLiteral("&&")));
    action->setToolTip(name);
    menu.setToolTipsVisible(true);
    return action;
}

} // namespace varnik
