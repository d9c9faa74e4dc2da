/*
 * Drives a TextEntryDraft through loading, typing, autosaving, committing and failing, with no
 * widget involved. Each test hands the draft a store callback that forwards to a shared Store,
 * then reads that Store to see which texts arrived and in what order. The pauses are real time, so
 * the tests run the event loop with qWait or the QTRY macros for the draft's timers to fire.
 * Expected results depend on the waits staying on the right side of the configured pause, retry
 * and longStop.
 */
#include "Features/EntryRows/TextEntryDraft.h"
#include "Shared/EntryServiceError.h"

#include <QSignalSpy>
#include <QTest>

using namespace std::chrono_literals;
using namespace varnik;

namespace {

AttributedString text(const char* s) {
    return AttributedString(QString::fromUtf8(s));
}

// Stands in for the real store. A refused call returns before appending, so the list holds
// accepted texts only. Tests keep it in a shared_ptr captured by the callback, so flipping the
// failure flag later affects the draft's next try.
struct Store {
    QList<QString> stored;
    bool fails = false;
    Status operator()(const AttributedString& draft) {
        if (fails)
            return EntryServiceError::readOnlyStore;
        stored << draft.string();
        return {};
    }
};

} // namespace

class TextEntryDraftTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void storesOncePerPause() {
        auto store = std::make_shared<Store>();
        TextEntryDraft draft(
            {.store = [store](const AttributedString& t) { return (*store)(t); }, .pause = 400ms});
        draft.load(text("a"));
        // The keys come 20 ms apart, far inside the 400 ms pause, so each change must restart the
        // wait: four changes end in one store of the last text.
        for (const char* typed : {"ab", "abc", "abcd", "abcde"}) {
            draft.change(text(typed));
            QTest::qWait(20);
        }
        QVERIFY(store->stored.isEmpty());
        QTRY_COMPARE_WITH_TIMEOUT(store->stored, QList<QString>{"abcde"}, 2000);
        QVERIFY(!draft.hasUnsavedChanges());
        // Longer than the pause, so a second store from a leftover timer would show in the count.
        QTest::qWait(450);
        QCOMPARE(store->stored.size(), 1);
    }

    void commitStoresAtOnceAndCancelsThePause() {
        auto store = std::make_shared<Store>();
        TextEntryDraft draft(
            {.store = [store](const AttributedString& t) { return (*store)(t); }, .pause = 400ms});
        draft.load(text("a"));
        draft.change(text("ab"));
        QVERIFY(draft.commit());
        QCOMPARE(store->stored, QList<QString>{"ab"});
        QVERIFY(!draft.isAutosavePending());
        QTest::qWait(450);
        QCOMPARE(store->stored.size(), 1);
    }

    // A change made before load has no stored text to be compared with, so persisting it reports
    // success without calling the store.
    void nothingIsStoredBeforeLoading() {
        auto store = std::make_shared<Store>();
        TextEntryDraft draft({.store = [store](const AttributedString& t) { return (*store)(t); }});
        draft.change(text("typed early"));
        QVERIFY(draft.persistIfNeeded().ok());
        QVERIFY(store->stored.isEmpty());
    }

    void aFailedStoreKeepsTheDraft() {
        auto store = std::make_shared<Store>();
        store->fails = true;
        TextEntryDraft draft({.store = [store](const AttributedString& t) { return (*store)(t); }});
        QSignalSpy failures(&draft, &TextEntryDraft::storeFailed);
        draft.load(text("stored"));
        draft.change(text("draft"));
        QVERIFY(!draft.commit());
        QCOMPARE(failures.size(), 1);
        QVERIFY(draft.hasUnsavedChanges());
        // A change made elsewhere does not replace the draft.
        QVERIFY(!draft.reload(text("from elsewhere")));
        QCOMPARE(draft.text().string(), QStringLiteral("draft"));
        draft.discard(text("from elsewhere"));
        QVERIFY(!draft.hasUnsavedChanges());
        QCOMPARE(draft.text().string(), QStringLiteral("from elsewhere"));
    }
    // A refused store never asks for the alert while keys come: the refusal is made known at once, the store
    // is tried again quietly, and the alert is asked for once the typing has stopped for long, or at once
    // when the editor is left. Tries go on after either, so the text is stored once the cause is gone,
    // without another key.
    void aRefusedStoreIsTriedAgainQuietly_data() {
        QTest::addColumn<bool>("leaves");
        QTest::newRow("the typing stops for long") << false;
        QTest::newRow("the editor is left") << true;
    }
    void aRefusedStoreIsTriedAgainQuietly() {
        QFETCH(bool, leaves);
        auto store = std::make_shared<Store>();
        store->fails = true;
        TextEntryDraft draft({.store = [store](const AttributedString& t) { return (*store)(t); },
                              .pause = 50ms,
                              .retry = 20ms,
                              .longStop = 600ms});
        QSignalSpy alerts(&draft, &TextEntryDraft::storeFailed);
        draft.load(text("a"));
        // The 250 ms between keys outlasts the 50 ms pause, so stores are tried and refused while
        // typing goes on, but stays below the 600 ms longStop, so no alert is due yet.
        for (const char* typed : {"ab", "abc", "abcd"}) {
            draft.change(text(typed));
            QTest::qWait(250);
        }
        QVERIFY(draft.refusal());
        QCOMPARE(alerts.size(), 0);
        if (leaves) {
            QVERIFY(!draft.commit());
            QCOMPARE(alerts.size(), 1);
        } else {
            QTRY_COMPARE_WITH_TIMEOUT(alerts.size(), 1, 2000);
        }
        // Outlasts longStop again while the retries keep failing, which would expose a repeated
        // alert, or a second one after commit.
        QTest::qWait(800);
        QCOMPARE(alerts.size(), 1); // one alert for one stop
        QVERIFY(draft.hasUnsavedChanges());
        // No change or commit follows, so only a retry still running can deliver the text.
        store->fails = false;
        QTRY_COMPARE_WITH_TIMEOUT(store->stored, QList<QString>{"abcd"}, 1000);
        QVERIFY(!draft.hasUnsavedChanges());
        QVERIFY(!draft.refusal());
    }
};

QTEST_GUILESS_MAIN(TextEntryDraftTest)
#include "tst_text_entry_draft.moc"
