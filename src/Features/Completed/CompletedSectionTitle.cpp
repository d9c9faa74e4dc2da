#include "Features/Completed/CompletedSectionTitle.h"

#include <QCoreApplication>
#include <QRegularExpression>

namespace varnik {

QString completedSectionTitle(const QDate& day, const QDate& today, const QLocale& locale) {
    if (day == today)
        return QCoreApplication::translate("CompletedView", "Today");
    if (day == today.addDays(-1))
        return QCoreApplication::translate("CompletedView", "Yesterday");
    // The locale's long date less its weekday: "dddd, MMMM d, yyyy" gives "MMMM d, yyyy".
    QString format = locale.dateFormat(QLocale::LongFormat);
    format.remove(QRegularExpression(QStringLiteral("d{4}[,.]?\\s*")));
    return locale.toString(day, format.trimmed());
}

} // namespace varnik
