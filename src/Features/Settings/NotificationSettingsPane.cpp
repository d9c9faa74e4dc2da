/*
 * Builds the notification form once, then keeps it in step with the preferences and the reminder
 * scheduler. Changes on either side arrive as signals and lead to refresh(), which reads the whole
 * state again and writes it to the widgets. In the other direction, a picked time goes straight to
 * the preferences, while the button and the application's return to the foreground ask the
 * scheduler for the permission and then run reconcile(). The scheduler and the store are both
 * optional pointers, so each use checks them first.
 */
#include "Features/Settings/NotificationSettingsPane.h"

#include "AppState/AppPreferences.h"
#include "AppState/StoreHub.h"
#include "Features/Common/TimeField.h"
#include "Features/Settings/NotificationSettingsRows.h"
#include "Features/Settings/SettingsCaptionView.h"
#include "Features/Settings/SymbolTitleView.h"
#include "Services/Reminders/ReminderScheduler.h"

#include <QFormLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTimeEdit>
#include <QVBoxLayout>

namespace varnik {

NotificationSettingsPane::NotificationSettingsPane(SettingsServices services, QWidget* parent)
    : QWidget(parent)
    , m_services(services) {
    AppPreferences& preferences = m_services.preferences;
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    form->setFieldGrowthPolicy(QFormLayout::FieldsStayAtSizeHint);
    layout->addLayout(form);

    m_time = new TimeField(this);
    m_time->setObjectName(QStringLiteral("defaultReminderTime"));
    form->addRow(tr("Default Reminder Time"), m_time);
    // Seconds are dropped before the comparison, so 09:30 gives 570 and a time within the minute
    // already stored causes no write.
    connect(m_time, &QTimeEdit::timeChanged, this, [&preferences](const QTime& time) {
        const int minutes = NotificationSettingsRows::minutesOf(time);
        if (minutes != preferences.defaultReminderMinutes())
            preferences.setDefaultReminderMinutes(minutes);
    });
    form->addRow(
        new SettingsCaptionView(tr("Used when choosing a reminder preset for a todo without a due time. "
                                   "Existing reminders stay unchanged."),
                                this));

    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("notificationStatus"));
    m_status->setTextFormat(Qt::PlainText);
    // "Notifications" after the bell in purple.
    form->addRow(
        new SymbolTitleView(QStringLiteral("bell.fill"), QColor(0xaf, 0x52, 0xde), tr("Notifications"), this),
        m_status);
    form->addRow(new SettingsCaptionView(tr("Notifications are used only for reminders you create."), this));

    m_enable = new QPushButton(tr("Enable Notifications"), this);
    m_enable->setObjectName(QStringLiteral("enableNotifications"));
    // Maximum keeps the button as wide as its text instead of letting it stretch across the form.
    m_enable->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    form->addRow(m_enable);
    connect(m_enable, &QPushButton::clicked, this, [this] {
        if (!m_services.reminders)
            return;
        // Permission first; the reconciliation only once the answer is in.
        QPointer<NotificationSettingsPane> self(this);
        // True is passed only here, after a click; the checks on activation and on showing pass
        // false. The answer may arrive when the pane is gone, so the callback holds a QPointer,
        // which becomes null with the pane, instead of a bare this.
        m_services.reminders->refreshAuthorization(true, [self] {
            if (self)
                self->reconcile();
        });
    });
    // This caption and the error caption start empty; the refresh() at the end of the constructor
    // decides whether they are visible.
    m_denied = new SettingsCaptionView({}, this);
    m_denied->setObjectName(QStringLiteral("notificationsDenied"));
    form->addRow(m_denied);
    m_error = new SettingsCaptionView({}, this);
    m_error->setObjectName(QStringLiteral("notificationsError"));
    form->addRow(m_error);
    layout->addStretch();

    connect(&preferences, &AppPreferences::defaultReminderMinutesChanged, this,
            &NotificationSettingsPane::refresh);
    // Without a scheduler there is nothing to follow, and only the reminder time stays live.
    if (m_services.reminders) {
        ReminderScheduler* reminders = m_services.reminders;
        connect(reminders, &ReminderScheduler::authorizationStatusChanged, this,
                &NotificationSettingsPane::refresh);
        connect(reminders, &ReminderScheduler::permissionErrorMessageChanged, this,
                &NotificationSettingsPane::refresh);
        connect(reminders, &ReminderScheduler::schedulingErrorMessageChanged, this,
                &NotificationSettingsPane::refresh);
    }
    // The permission can change while the user is in another application, so it is checked again
    // on return. A pane on an unselected tab is not visible and skips this; showEvent asks when it
    // is next shown.
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        connect(app, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
            if (state != Qt::ApplicationActive || !isVisible() || !m_services.reminders)
                return;
            QPointer<NotificationSettingsPane> self(this);
            m_services.reminders->refreshAuthorization(false, [self] {
                if (self)
                    self->reconcile();
            });
        });
    }
    // The signals report only later changes, so the first state has to be read here, after all the
    // widgets exist.
    refresh();
}

// Also runs when the user switches to this tab, because a tab widget hides the pages that are not
// current. No callback is passed, so this check by itself does not reconcile; a changed status
// reaches refresh() through the scheduler's signal.
void NotificationSettingsPane::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (m_services.reminders)
        m_services.reminders->refreshAuthorization(false);
}

void NotificationSettingsPane::reconcile() {
    // The order matters: the store pointer is tested before hasStore(), and the container is asked
    // for only when a store is there.
    if (m_services.reminders && m_services.store && m_services.store->hasStore())
        m_services.reminders->requestReconcile(m_services.store->container());
}

void NotificationSettingsPane::refresh() {
    {
        // setTime would otherwise emit timeChanged and run the handler that saves a picked time. A
        // stored value that timeOf replaces with the current moment would then be written to the
        // preferences as if the user had chosen it. The inner braces end the block on signals
        // right after the update.
        const QSignalBlocker blocker(m_time);
        m_time->setTime(NotificationSettingsRows::timeOf(m_services.preferences.defaultReminderMinutes()));
    }
    // The time above is refreshed in either case; the rows below need a scheduler, so they are
    // hidden and the status label keeps its empty text.
    if (!m_services.reminders) {
        m_enable->hide();
        m_denied->hide();
        m_error->hide();
        return;
    }
    const ReminderScheduler& reminders = *m_services.reminders;
    const auto rows =
        NotificationSettingsRows::of(reminders.authorizationStatus(), reminders.statusLabel(),
                                     reminders.schedulingErrorMessage(), reminders.permissionErrorMessage());
    m_status->setText(rows.statusLabel);
    m_enable->setVisible(rows.showsEnableButton);
    m_denied->showText(rows.deniedAdvice);
    m_error->showText(rows.errorCaption);
}

} // namespace varnik
