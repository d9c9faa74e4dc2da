#pragma once

#include <QString>
#include <QTest>
#include <QWidget>

namespace varnik::test {

// Types `text` into `widget` with the events a keyboard with a US or UK layout sends: a character written
// with Shift (":" or a capital) comes after a press of Shift alone and before its release, and arrives with
// the Shift modifier held. (QTest sends that press and release around a key given the Shift modifier.)
inline void typeAsKeyboard(QWidget* widget, const QString& text) {
    for (const QChar c : text) {
        const bool shifted = c.isUpper() || QStringLiteral("~!@#$%^&*()_+{}|:\"<>?").contains(c);
        QTest::keyClick(widget, c.toLatin1(), shifted ? Qt::ShiftModifier : Qt::NoModifier);
    }
}

} // namespace varnik::test
