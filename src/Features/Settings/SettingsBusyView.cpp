/*
 * Lays out a progress bar, a label and a closing stretch in one row.
 */
#include "Features/Settings/SettingsBusyView.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>

namespace varnik {

SettingsBusyView::SettingsBusyView(const QString& label, QWidget* parent)
    : QWidget(parent) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    auto* bar = new QProgressBar(this);
    // An equal minimum and maximum of 0 makes QProgressBar show a busy animation without a
    // percentage.
    bar->setRange(0, 0);
    bar->setMaximumSize(80, 12);
    bar->setTextVisible(false);
    row->addWidget(bar);
    row->addWidget(new QLabel(label, this));
    row->addStretch();
}

void SettingsBusyView::addControl(QWidget* control) {
    // The cast relies on the constructor's layout. The last item is the stretch, so the first
    // control goes in at index 2 of 3 and later ones follow it.
    auto* row = static_cast<QHBoxLayout*>(layout());
    row->insertWidget(row->count() - 1, control);
}

} // namespace varnik
