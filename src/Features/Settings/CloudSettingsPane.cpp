/*
 * Shows the cloud sync status as a label, a sentence and an optional error caption. The pane holds
 * no status of its own: refresh() asks the service, lets CloudSettingsRows choose the texts and
 * copies them into the widgets. It runs at construction, on either of the service's change signals
 * and whenever the pane is shown.
 */
#include "Features/Settings/CloudSettingsPane.h"

#include "Features/Settings/CloudSettingsRows.h"
#include "Features/Settings/SettingsCaptionView.h"
#include "Features/Settings/SymbolTitleView.h"

#include <QFormLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace varnik {

CloudSettingsPane::CloudSettingsPane(CloudSyncStatusService& cloudSync, QWidget* parent)
    : QWidget(parent)
    , m_cloudSync(cloudSync) {
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    layout->addLayout(form);
    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("cloudStatus"));
    m_status->setTextFormat(Qt::PlainText);
    // "Sync Status" after the cloud symbol in blue.
    auto* statusTitle =
        new SymbolTitleView(QStringLiteral("icloud.fill"), QColor(0x0a, 0x84, 0xff), tr("Sync Status"), this);
    form->addRow(statusTitle, m_status);
    m_sentence = new QLabel(this);
    m_sentence->setObjectName(QStringLiteral("cloudSentence"));
    m_sentence->setTextFormat(Qt::PlainText);
    m_sentence->setWordWrap(true);
    form->addRow(m_sentence);
    m_error = new SettingsCaptionView({}, this);
    form->addRow(m_error);
    layout->addStretch();
    // Status and reported error change independently, so each needs its own connection; the error
    // caption can come or go while the status stays the same.
    connect(&m_cloudSync, &CloudSyncStatusService::statusChanged, this, &CloudSettingsPane::refresh);
    connect(&m_cloudSync, &CloudSyncStatusService::reportedErrorChanged, this, &CloudSettingsPane::refresh);
    refresh();
}

void CloudSettingsPane::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Reads the service again on showing, so the texts are current even where no signal announced
    // a change.
    refresh();
}

void CloudSettingsPane::refresh() {
    const auto rows = CloudSettingsRows::of(m_cloudSync.status(), m_cloudSync.hasReportedError());
    m_status->setText(rows.statusLabel);
    m_sentence->setText(rows.sentence);
    m_error->showText(rows.errorCaption);
}

} // namespace varnik
