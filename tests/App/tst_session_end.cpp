// The session ends (SIGTERM, SIGINT, SIGHUP, as a logout or a terminal sends them) or the person quits while
// the store refuses a save (another process's lock, a full disk, an unusable side file) and an editor holds
// text the store has not taken: nothing typed is lost. The ending keeps it beside the store and the next
// start stores it, once (Quick Entry's draft comes back in its panel); the person's quit is refused and
// the text stays until the cause is gone.
#include "App/AppLaunchOptions.h"
#include "App/AppTestSupport.h"
#include "App/ContentView.h"
#include "App/MainWindow.h"
#include "App/MainWindowContent.h"
#include "App/VarnikApp.h"
#include "Features/Board/BoardContentView.h"
#include "Features/Board/BoardPane.h"
#include "Features/Common/EntryTextDigest.h"
#include "Features/Common/KeptEdits.h"
#include "Features/Editor/RichTextEditor.h"
#include "Features/QuickEntry/QuickEntryState.h"
#include "Features/QuickEntry/QuickEntryWindow.h"
#include "Models/Board.h"
#include "Models/Entry.h"
#include "Persistence/ModelContext.h"
#include "Persistence/SharedModelContainer.h"
#include "RichText/AttributedString.h"
#include "Services/BoardService.h"
#include "Services/EntryService.h"
#include "Services/ServiceFixtures.h"
#include "Shared/Timestamp.h"
#include "Support/HeldWriteLock.h"
#include "Support/StoreRefusal.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTextEdit>

#include <csignal>
#include <functional>
#include <optional>

using namespace varnik;

namespace {

struct Ids {
    QUuid todo;
    QUuid text;
};

// The Inbox with the todo "read me" and the text entry "a text", as an earlier run left it.
std::optional<Ids> prepareStore(const QString& path) {
    auto container = SharedModelContainer::make({.storeURL = path});
    if (!container)
        return std::nullopt;
    ModelContext& context = (*container)->mainContext();
    if (!BoardService{context}.initializeDefaultBoards(now(), true).ok())
        return std::nullopt;
    Board* inbox = *BoardService{context}.inboxBoard();
    const EntryService entries{context};
    const auto todo =
        entries.createTodos({QStringLiteral("read me")}, *inbox, std::nullopt, std::nullopt, now(), {}, {});
    const auto text = entries.createText(AttributedString(QStringLiteral("a text")), *inbox, std::nullopt,
                                         std::nullopt, now(), {});
    if (!todo || !text)
        return std::nullopt;
    return Ids{todo->front()->id(), (*text)->id()};
}

int countStored(const QString& path, const QString& content) {
    sqlite3* db = nullptr;
    int count = -1;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr) ==
        SQLITE_OK) {
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT count(*) FROM entry WHERE content = ?", -1, &stmt, nullptr) ==
            SQLITE_OK) {
            const QByteArray text = content.toUtf8();
            sqlite3_bind_text(stmt, 1, text.constData(), int(text.size()), SQLITE_TRANSIENT);
            if (sqlite3_step(stmt) == SQLITE_ROW)
                count = sqlite3_column_int(stmt, 0);
        }
        sqlite3_finalize(stmt);
    }
    sqlite3_close(db);
    return count;
}

// Makes the store refuse, for good, every new entry whose text is like `pattern`.
bool refuseInserts(const QString& path, const QString& pattern) {
    sqlite3* db = nullptr;
    bool made = false;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READWRITE, nullptr) ==
        SQLITE_OK) {
        const QByteArray sql =
            QStringLiteral("CREATE TRIGGER refused BEFORE INSERT ON entry WHEN NEW.content "
                           "LIKE '%1' BEGIN SELECT RAISE(ABORT, 'refused'); END")
                .arg(pattern)
                .toUtf8();
        made = sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr) == SQLITE_OK;
    }
    sqlite3_close(db);
    return made;
}

BoardContentView* mainBoard(VarnikApp& app) {
    MainWindow* window = app.mainWindow();
    if (!window || !window->content())
        return nullptr;
    BoardPane* pane = window->content()->contentView().boardPane();
    return pane ? &pane->content() : nullptr;
}

BoardContentView* desktopBoard(VarnikApp& app) {
    app.openWindow(AppWindowKind::desktop);
    QWidget* window = app.windows().desktopWindow();
    return window ? window->findChild<BoardContentView*>() : nullptr;
}

// Types `text` as the whole of the board's one open editor, once it shows.
bool typeInto(BoardContentView* board, const QString& text) {
    if (!board)
        return false;
    RichTextEditor* editor = nullptr;
    for (int turn = 0; turn < 200 && !editor; ++turn) {
        QTest::qWait(10);
        editor = board->findChild<RichTextEditor*>();
    }
    if (!editor)
        return false;
    editor->textView().setPlainText(text);
    editor->publishPendingChange();
    return true;
}

QString keptFolder() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/varnik");
}
QString keptPath() {
    return keptFolder() + QStringLiteral("/unsaved-edits.json");
}

void closeAlerts() {
    for (int turn = 0; turn < 4; ++turn)
        QCoreApplication::processEvents();
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* dialog = qobject_cast<QDialog*>(widget); dialog && dialog->isVisible())
            dialog->reject();
    }
    QCoreApplication::processEvents();
}

} // namespace

class SessionEndTests : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void nothingTypedIsLost_data() {
        QTest::addColumn<int>("signal"); // 0: the person's Ctrl+Q
        QTest::addColumn<QString>("refusal");
        QTest::addColumn<QString>("editor");
        QTest::addColumn<QString>("stored");
        const QList<std::pair<const char*, int>> endings{
            {"SIGTERM", SIGTERM}, {"SIGINT", SIGINT}, {"SIGHUP", SIGHUP}, {"Ctrl+Q", 0}};
        const QList<std::pair<const char*, const char*>> editors{{"composer", "KEEPME composed"},
                                                                 {"text entry's editor", "a text KEEPME"},
                                                                 {"todo's editor", "read me KEEPME"},
                                                                 {"Desktop Board's editor", "a text KEEPME"},
                                                                 {"Quick Entry", "KEEPME quickly"}};
        for (const auto& [ending, signal] : endings) {
            for (const char* refusal : {"busy", "full disk", "unusable side file"}) {
                for (const auto& [editor, stored] : editors)
                    QTest::addRow("%s, %s, %s", ending, refusal, editor)
                        << signal << QString::fromLatin1(refusal) << QString::fromLatin1(editor)
                        << QString::fromLatin1(stored);
            }
        }
    }
    void nothingTypedIsLost() {
        QFETCH(int, signal);
        QFETCH(QString, refusal);
        QFETCH(QString, editor);
        QFETCH(QString, stored);
        const QString folder = test::homePath(
            QStringLiteral("ending/") + QString::fromLatin1(QTest::currentDataTag()).replace('\'', '_'));
        QDir(folder).removeRecursively();
        QDir().mkpath(folder);
        QDir(keptFolder()).removeRecursively();
        const QString path = folder + QStringLiteral("/Primary.store");
        const std::optional<Ids> ids = prepareStore(path);
        QVERIFY(ids);
        test::StoreRefusal cause{.kind = refusal, .path = path};
        cause.prepare();

        const auto start = [&path](FakeNotificationCenter& center) {
            auto app = std::make_unique<VarnikApp>(test::launchOptions(path, center));
            app->finishLaunching();
            return app;
        };
        FakeNotificationCenter center;
        auto app = start(center);
        QVERIFY(app->hasStore());
        int terminated = 0;
        app->delegate().terminate = [&terminated] { ++terminated; };

        if (editor == QLatin1String("Quick Entry")) {
            auto* quickEntry = dynamic_cast<QuickEntryWindow*>(app->quickEntry());
            QVERIFY(quickEntry);
            quickEntry->state().setContent(stored);
        } else if (editor == QLatin1String("composer")) {
            QTRY_VERIFY(mainBoard(*app));
            mainBoard(*app)->controller().beginNew(EntryType::text, std::nullopt);
            QVERIFY(typeInto(mainBoard(*app), stored));
        } else {
            const bool onDesktop = editor.startsWith(QLatin1String("Desktop"));
            QTRY_VERIFY(onDesktop ? desktopBoard(*app) : mainBoard(*app));
            BoardContentView* board = onDesktop ? desktopBoard(*app) : mainBoard(*app);
            const QUuid id = editor.startsWith(QLatin1String("todo")) ? ids->todo : ids->text;
            QTRY_VERIFY(board->displayedIds().contains(id));
            board->controller().beginEditing(id);
            QVERIFY(typeInto(board, stored));
        }
        QVERIFY(cause.take());

        if (signal == 0) {
            // The person is told why and keeps the text: the quit waits until they try again.
            app->delegate().requestTermination(TerminationFlow::Request::person);
            QCOMPARE(terminated, 0);
            closeAlerts();
            cause.end();
            app->delegate().requestTermination(TerminationFlow::Request::person);
            QTRY_COMPARE(terminated, 1);
            app.reset();
            QCOMPARE(countStored(path, stored), 1);
            return;
        }

        std::raise(signal);
        QTRY_COMPARE(terminated, 1);
        app.reset();
        cause.end();
        QCOMPARE(countStored(path, stored), 0);

        // The next start has it stored, once, or offers Quick Entry's draft in its panel; a further start
        // stores nothing again.
        for (int run = 0; run < 2; ++run) {
            FakeNotificationCenter again;
            auto next = start(again);
            QVERIFY(next->hasStore());
            if (editor == QLatin1String("Quick Entry") && run == 0) {
                auto* quickEntry = dynamic_cast<QuickEntryWindow*>(next->quickEntry());
                QVERIFY(quickEntry);
                QCOMPARE(quickEntry->state().content(), stored);
                QVERIFY(quickEntry->saveDraft());
            }
            QTRY_COMPARE(countStored(path, stored), 1);
            QCoreApplication::processEvents();
        }
        QCOMPARE(countStored(path, stored), 1);
        QVERIFY(!QFileInfo::exists(keptPath()));
    }

    // An editor's text kept at a session end records what its entry was when the editing began: the next
    // start puts it into the entry only while the entry is still that, and beside it when another program
    // changed it meanwhile, with an earlier time as with a later one.
    void keptTextReplacesOnlyTheEntryItWasTypedOver_data() {
        QTest::addColumn<QString>("editor");
        QTest::addColumn<int>("changedBy"); // seconds after the end; 0: not changed
        for (const char* editor : {"text entry's editor", "todo's editor", "Desktop Board's editor"}) {
            QTest::addRow("%s, the entry unchanged", editor) << QString::fromLatin1(editor) << 0;
            QTest::addRow("%s, the entry changed elsewhere with an earlier time", editor)
                << QString::fromLatin1(editor) << -76;
            QTest::addRow("%s, the entry changed elsewhere with a later time", editor)
                << QString::fromLatin1(editor) << 5;
        }
    }
    void keptTextReplacesOnlyTheEntryItWasTypedOver() {
        QFETCH(QString, editor);
        QFETCH(int, changedBy);
        const QString folder = test::homePath(
            QStringLiteral("based/") + QString::fromLatin1(QTest::currentDataTag()).replace('\'', '_'));
        QDir(folder).removeRecursively();
        QDir().mkpath(folder);
        QDir(keptFolder()).removeRecursively();
        const QString path = folder + QStringLiteral("/Primary.store");
        const std::optional<Ids> ids = prepareStore(path);
        QVERIFY(ids);
        const bool todo = editor.startsWith(QLatin1String("todo"));
        const QString typed = todo ? QStringLiteral("read me KEEP2") : QStringLiteral("a text KEEP2");
        const QString elsewhere = QStringLiteral("CHANGED ELSEWHERE");
        test::StoreRefusal cause{.kind = QStringLiteral("busy"), .path = path};
        cause.prepare();
        {
            FakeNotificationCenter center;
            VarnikApp app(test::launchOptions(path, center));
            app.finishLaunching();
            int terminated = 0;
            app.delegate().terminate = [&terminated] { ++terminated; };
            const bool onDesktop = editor.startsWith(QLatin1String("Desktop"));
            QTRY_VERIFY(onDesktop ? desktopBoard(app) : mainBoard(app));
            BoardContentView* board = onDesktop ? desktopBoard(app) : mainBoard(app);
            const QUuid id = todo ? ids->todo : ids->text;
            QTRY_VERIFY(board->displayedIds().contains(id));
            board->controller().beginEditing(id);
            QVERIFY(typeInto(board, typed));
            QVERIFY(cause.take());
            std::raise(SIGTERM);
            QTRY_COMPARE(terminated, 1);
        }
        cause.end();
        QVERIFY(QFileInfo::exists(keptPath()));
        if (changedBy != 0) {
            auto container = SharedModelContainer::make({.storeURL = path});
            QVERIFY(container);
            ModelContext& context = (*container)->mainContext();
            const EntryService entries{context};
            Entry* entry =
                context
                    .fetch(EntryFetch{
                        EntryPredicate::equal(EntryField::id, todo ? ids->todo : ids->text), {}, {}})
                    ->front();
            QVERIFY(todo ? entries.updateTodo(*entry, elsewhere, now() + changedBy).ok()
                         : entries.updateText(*entry, AttributedString(elsewhere), now() + changedBy).ok());
        }
        {
            FakeNotificationCenter center;
            VarnikApp app(test::launchOptions(path, center));
            QVERIFY(app.hasStore());
            QTRY_COMPARE(countStored(path, typed), 1);
        }
        QVERIFY(!QFileInfo::exists(keptPath()));
        // A change made elsewhere is never overwritten: the kept text went beside it.
        QCOMPARE(countStored(path, elsewhere), changedBy != 0 ? 1 : 0);
    }

    // Text that can be neither saved nor kept (the file beside the store cannot be written) stops the
    // ending, and says so in the log: the editor keeps it.
    void anEndingThatCannotKeepTheTextDoesNotEnd() {
        const QString folder = test::homePath(QStringLiteral("nowhere"));
        QDir(folder).removeRecursively();
        QDir().mkpath(folder);
        QDir(keptFolder()).removeRecursively();
        QFile blocker(keptFolder()); // a file where the folder goes
        QVERIFY2(blocker.open(QIODevice::WriteOnly), qPrintable(blocker.errorString()));
        blocker.close();
        const QString path = folder + QStringLiteral("/Primary.store");
        const std::optional<Ids> ids = prepareStore(path);
        QVERIFY(ids);
        FakeNotificationCenter center;
        VarnikApp app(test::launchOptions(path, center));
        app.finishLaunching();
        int terminated = 0;
        app.delegate().terminate = [&terminated] { ++terminated; };
        QTRY_VERIFY(mainBoard(app));
        QTRY_VERIFY(mainBoard(app)->displayedIds().contains(ids->text));
        mainBoard(app)->controller().beginEditing(ids->text);
        QVERIFY(typeInto(mainBoard(app), QStringLiteral("a text KEEPME")));
        test::HeldWriteLock lock(path, std::chrono::milliseconds(60'000));
        QVERIFY(lock.held());
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression(QStringLiteral("Could not keep the editors' text: .*")));
        QTest::ignoreMessage(QtWarningMsg, "Not ending: an editor's text could be neither saved nor kept");
        std::raise(SIGTERM);
        for (int turn = 0; turn < 20; ++turn)
            QTest::qWait(10);
        QCOMPARE(terminated, 0);
        QCOMPARE(mainBoard(app)->findChild<RichTextEditor*>()->text().string(),
                 QStringLiteral("a text KEEPME"));
        QFile::remove(keptFolder());
    }

    // Kept text is never dropped and reaches the store once: it replaces its entry's text while the entry is
    // as it was; an entry changed since keeps its text and gets the kept one beside it; an entry or board
    // gone since leaves it on its board or the Inbox; each of two drafts with the same text is an entry; text
    // the store never takes is set aside in a file. A start that finds it already there (the editor's own
    // save went through after it was kept, or a start stored it and was killed before the file went) stores
    // nothing again. The log says what became of each.
    void keptTextIsStoredOnce_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("expected"); // the Inbox's entries after two starts, in order
        QTest::addColumn<QStringList>("log");  // the first start's lines, as patterns
        const QString id = QStringLiteral("\\S+");
        const auto line = [&id](QString text) { return text.replace(QStringLiteral("ID"), id); };
        QTest::newRow("edit") << "edit"
                              << "read me|a text KEEPME"
                              << QStringList{line("Kept text of entry ID stored in it")};
        QTest::newRow("edit of an entry saved since")
            << "edit, saved since"
            << "read me|a text later|a text KEEPME"
            << QStringList{line("Kept text of entry ID, which changed since, stored beside it as entry ID")};
        QTest::newRow("edit of an entry deleted since")
            << "edit, deleted since"
            << "read me|a text KEEPME"
            << QStringList{line("Kept text of entry ID, which is gone, stored on its board as entry ID")};
        QTest::newRow("edit of an entry whose board is deleted since")
            << "edit, board deleted since"
            << "read me|a text|a text KEEPME"
            << QStringList{line("Kept text of entry ID, which is gone, stored on the Inbox, its board being "
                                "gone, as entry ID")};
        // Kept with what the entry was as the editing began: only an entry still that takes the text,
        // whatever time a change made elsewhere carries.
        QTest::newRow("edit from its base, the entry unchanged")
            << "based edit"
            << "read me|a text KEEPME" << QStringList{line("Kept text of entry ID stored in it")};
        QTest::newRow("edit from its base, the entry changed since with an earlier time")
            << "based edit, changed earlier"
            << "read me|a text CHANGED ELSEWHERE|a text KEEPME"
            << QStringList{line("Kept text of entry ID, which changed since, stored beside it as entry ID")};
        QTest::newRow("edit from its base, the entry changed since with a later time")
            << "based edit, saved since"
            << "read me|a text later|a text KEEPME"
            << QStringList{line("Kept text of entry ID, which changed since, stored beside it as entry ID")};
        QTest::newRow("edit from its base, the entry deleted since")
            << "based edit, deleted since"
            << "read me|a text KEEPME"
            << QStringList{line("Kept text of entry ID, which is gone, stored on its board as entry ID")};
        QTest::newRow("new entry") << "new"
                                   << "read me|a text|a text KEEPME"
                                   << QStringList{
                                          line("Kept text of a new entry stored on its board as entry ID")};
        QTest::newRow("new entry stored since")
            << "new, stored since"
            << "read me|a text|a text KEEPME"
            << QStringList{line("Kept text of a new entry was already stored, as entry ID")};
        QTest::newRow("new entry on a board deleted since")
            << "new, board deleted since"
            << "read me|a text|a text KEEPME"
            << QStringList{
                   line("Kept text of a new entry stored on the Inbox, its board being gone, as entry ID")};
        QTest::newRow("identical drafts")
            << "new, twice"
            << "read me|a text|a text KEEPME|a text KEEPME"
            << QStringList{line("Kept text of a new entry stored on its board as entry ID"),
                           line("Kept text of a new entry stored on its board as entry ID")};
        QTest::newRow("text the store never takes")
            << "new, refused"
            << "read me|a text|a text KEEPME"
            << QStringList{
                   line("Kept text of a new entry set aside as .*/unsaved-edits\\.set-aside-\\d{8}T\\d{6}Z"
                        "\\.json: the store refuses it \\(Persistence 1\\)"),
                   line("Kept text of a new entry stored on its board as entry ID")};
    }
    void keptTextIsStoredOnce() {
        QFETCH(QString, kind);
        QFETCH(QString, expected);
        QFETCH(QStringList, log);
        const QString folder = test::homePath(QStringLiteral("once/") + kind);
        QDir(folder).removeRecursively();
        QDir().mkpath(folder);
        const QString path = folder + QStringLiteral("/Primary.store");
        const QString kept = folder + QStringLiteral("/unsaved-edits.json");
        const std::optional<Ids> ids = prepareStore(path);
        QVERIFY(ids);
        auto container = SharedModelContainer::make({.storeURL = path});
        QVERIFY(container);
        ModelContext& context = (*container)->mainContext();
        const EntryService entries{context};
        const BoardService boards{context};
        Board* inbox = *boards.inboxBoard();
        const auto entry = [&context](const QUuid& id) {
            return context.fetch(EntryFetch{EntryPredicate::equal(EntryField::id, id), {}, {}})->front();
        };
        const bool isNew = kind.startsWith(QLatin1String("new"));
        QUuid boardID = inbox->id();
        QUuid entryID = ids->text;
        if (kind.contains(QLatin1String("board deleted"))) {
            Board* other = *boards.createBoard(QStringLiteral("Other"), now());
            boardID = other->id();
            const auto there = entries.createText(AttributedString(QStringLiteral("elsewhere")), *other,
                                                  std::nullopt, std::nullopt, now(), {});
            QVERIFY(there);
            entryID = (*there)->id();
        }
        const UnsavedEdit edit{.entryID = isNew ? std::nullopt : std::optional(entryID),
                               .boardID = boardID,
                               .type = EntryType::text,
                               .text = AttributedString(QStringLiteral("a text KEEPME")),
                               .base = kind.startsWith(QLatin1String("based"))
                                           ? std::optional(EntryTextDigest::of(*entry(entryID)))
                                           : std::nullopt};
        QList<UnsavedEdit> edits{edit};
        if (kind == QLatin1String("new, twice"))
            edits.append(edit);
        if (kind == QLatin1String("new, refused")) {
            // The store refuses this text whatever it is asked, and takes the next.
            UnsavedEdit refused = edit;
            refused.text = AttributedString(QStringLiteral("REFUSED text"));
            edits.prepend(refused);
            QVERIFY(refuseInserts(path, QStringLiteral("REFUSED%")));
        }
        QVERIFY(KeptEdits::keep(edits, now(), kept).ok());
        QTest::qWait(2); // what follows happened after the text was kept
        if (kind.endsWith(QLatin1String("edit, saved since")))
            QVERIFY(
                entries.updateText(*entry(ids->text), AttributedString(QStringLiteral("a text later")), now())
                    .ok());
        // Another program's change that carries a time from before the text was kept.
        if (kind.endsWith(QLatin1String("changed earlier")))
            QVERIFY(entries
                        .updateText(*entry(ids->text),
                                    AttributedString(QStringLiteral("a text CHANGED ELSEWHERE")), now() - 76)
                        .ok());
        if (kind.endsWith(QLatin1String("edit, deleted since")))
            QVERIFY(entries.deleteEntry(*entry(ids->text)).ok());
        if (kind == QLatin1String("new, stored since"))
            QVERIFY(entries.createText(edit.text, *inbox, std::nullopt, std::nullopt, now(), {}).ok());
        if (kind.contains(QLatin1String("board deleted")))
            QVERIFY(boards.deleteBoard(**boards.board(boardID)).ok());

        // Two starts, the first killed after it stored the text and before the file went.
        QFile file(kept);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        file.close();
        QStringList firstLog;
        for (int start = 0; start < 2; ++start) {
            if (start == 1) {
                QVERIFY(file.open(QIODevice::WriteOnly));
                file.write(bytes);
                file.close();
            }
            test::LogCapture capture;
            const Status stored = KeptEdits::putBack(context, kept);
            QVERIFY2(stored.ok(), qPrintable(stored ? QString() : stored.error().domain()));
            QVERIFY(!QFileInfo::exists(kept));
            for (const auto& line : capture.lines()) {
                if (start == 0 && line.category == QLatin1String("varnik.Application"))
                    firstLog.append(line.message);
            }
        }
        QStringList shown;
        for (const Entry* stored : EntryService::activeEntries(inbox->storedEntries(), inbox->id()))
            shown << stored->content();
        QCOMPARE(shown.join(QLatin1Char('|')), expected);
        QCOMPARE(firstLog.size(), log.size());
        for (qsizetype n = 0; n < log.size(); ++n) {
            const QRegularExpression pattern(QRegularExpression::anchoredPattern(log[n]));
            QVERIFY2(pattern.match(firstLog[n]).hasMatch(), qPrintable(firstLog[n]));
        }
        if (kind == QLatin1String("new, refused")) {
            // Set aside by each start, readable as kept text, never deleted.
            const QStringList aside = QDir(folder).entryList({QStringLiteral("unsaved-edits.set-aside-*")});
            QCOMPARE(aside.size(), 2);
            const auto read = KeptEdits::read(folder + QLatin1Char('/') + aside.front());
            QVERIFY(read && read->edits.size() == 1);
            QCOMPARE(read->edits.front().text.string(), QStringLiteral("REFUSED text"));
        }
    }

    // A file beside the store that is not kept text (damaged, too large, something else) never stops a
    // start: it is set aside, logged, and the start goes on.
    void anUnusableKeptFileIsSetAside_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("not JSON") << QByteArray("{\"keptAt\": 1, \"edits\": [");
        QTest::newRow("another shape") << QByteArray(R"({"keptAt": "soon", "edits": {}})");
        QTest::newRow("an edit without its board")
            << QByteArray(R"({"keptAt": 1, "edits": [{"type": "text"}]})");
        QTest::newRow("text that is no Base64")
            << QByteArray(R"({"keptAt": 1, "edits": [{"board": "6B29FC40-CA47-1067-B31D-00DD010662DA", )"
                          R"("type": "text", "text": "%%%"}]})");
        QTest::newRow("too large") << QByteArray(40 * 1024 * 1024, ' ');
        QTest::newRow("edits that are no list") << QByteArray(R"({"keptAt":1,"edits":{"a":1}})");
        QTest::newRow("stored entries that are no list")
            << QByteArray(R"({"keptAt":1,"edits":[],"stored":"6B29FC40-CA47-1067-B31D-00DD010662DA"})");
    }
    void anUnusableKeptFileIsSetAside() {
        QFETCH(QByteArray, bytes);
        const QString folder = test::homePath(QStringLiteral("damaged"));
        QDir(folder).removeRecursively();
        QDir().mkpath(folder);
        QDir(keptFolder()).removeRecursively();
        QDir().mkpath(keptFolder());
        QFile file(keptPath());
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        file.close();
        const QString path = folder + QStringLiteral("/Primary.store");
        QVERIFY(prepareStore(path));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("Unsaved edits.*")));
        FakeNotificationCenter center;
        VarnikApp app(test::launchOptions(path, center));
        QVERIFY(app.hasStore());
        QVERIFY(!QFileInfo::exists(keptPath()));
        QCOMPARE(QDir(keptFolder()).entryList(QDir::Files).size(), 1); // set aside, not removed
    }
};

VARNIK_WIDGET_TEST_MAIN(SessionEndTests)
#include "tst_session_end.moc"
