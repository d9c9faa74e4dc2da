#pragma once

#include <QCoreApplication>
#include <QString>
#include <QTest>
#include <QWidget>

namespace varnik::test {

// The control of type `Widget` under `parent` named `name`: by its accessible name, its object name or, for
// a control with a text, its text.
template <typename Widget> Widget* named(const QWidget& parent, const QString& name) {
    for (Widget* each : parent.findChildren<Widget*>()) {
        if (each->accessibleName() == name || each->objectName() == name)
            return each;
        if constexpr (requires { each->text(); }) {
            if (each->text() == name)
                return each;
        }
    }
    return nullptr;
}

// Lets the queued work of a few event-loop turns run: layouts, deferred showing and closing.
inline void settle() {
    for (int i = 0; i < 4; ++i) {
        QCoreApplication::processEvents();
        QTest::qWait(1);
    }
}

} // namespace varnik::test
