#include "Features/Common/ElidedNameMenu.h"

#include <QAction>
#include <QComboBox>
#include <QFontMetrics>
#include <QIcon>
#include <QMenu>

namespace varnik {

namespace {

constexpr int shownCharacters = 30;

} // namespace

int ElidedNameMenu::maximumWidth(const QFontMetrics& metrics) {
    return metrics.averageCharWidth() * shownCharacters;
}

QString ElidedNameMenu::elided(const QString& name, const QFontMetrics& metrics, int width) {
    return metrics.elidedText(name, Qt::ElideRight, std::max(width, 0));
}

void ElidedNameMenu::addItem(QComboBox& picker, const QIcon& icon, const QString& name,
                             const QVariant& data) {
    const QFontMetrics metrics = picker.fontMetrics();
    picker.addItem(icon, elided(name, metrics, maximumWidth(metrics)), data);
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
