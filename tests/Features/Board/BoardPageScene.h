#pragma once

// Shared by the scene tests that show a board page.

#include "Features/Board/BoardEntryListView.h"
#include "Features/Board/BoardView.h"

#include <QCoreApplication>
#include <QTest>

namespace varnik::test {

// Runs the queued refreshes and builds the rows the page shows.
inline void settleBoardPage(BoardView& page) {
    for (int i = 0; i < 4; ++i) {
        QCoreApplication::processEvents();
        QTest::qWait(1);
    }
    page.content().syncNow();
    QCoreApplication::processEvents();
}

} // namespace varnik::test
