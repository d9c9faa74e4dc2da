// The Quick Entry draft on a real in-memory store: what a save creates or refuses, which board it
// resolves to, and attaching files while the draft may change underneath.

#include "AppState/AppPreferences.h"
#include "AppState/AppPreferencesMemoryBackend.h"
#include "Entries/EntryFixtures.h"
#include "Features/QuickEntry/QuickEntryKeptDraft.h"
#include "Features/QuickEntry/QuickEntryState.h"
#include "Features/QuickEntry/QuickEntryWindow.h"
#include "Models/Entry.h"
#include "RichText/RichTextSerializer.h"
#include "Services/BoardService.h"
#include "Shared/AttachmentError.h"
#include "Shared/EntryServiceError.h"
#include "Shared/UuidText.h"
#include "Support/TestSupport.h"

#include <QFileInfo>
#include <QPromise>
#include <QSignalSpy>
#include <QTemporaryDir>

using namespace varnik;
using namespace varnik::test;

namespace {

// Both the store in Draft and the second store in boardResolution are built from these specs, so
// their board ids agree. Draft::label walks the same four names; a board added here but not there
// would come back as "?". The tests rely on Inbox being the fallback and on Old being archived.
const QStringList boardSpecs{"Inbox 1 0 inbox - - s", "A 2 1", "B 3 2", "Old 4 3 - - a"};

// The callback given to the state captures this, so a Draft has to stay where it was constructed.
// Since state is declared after store and preferences, it is destroyed before them, while both can
// still be used.
struct Draft {
    EntryStore store{{}, boardSpecs};
    std::shared_ptr<AppPreferences> preferences =
        std::make_shared<AppPreferences>(std::make_shared<AppPreferencesMemoryBackend>());
    std::unique_ptr<QuickEntryState> state;
    // While set, the board list cannot be read (the store is unavailable).
    bool storeUnavailable = false;

    // The callback fills the preferences before the state exists, because the state already picks
    // its board while it is being constructed. Values set afterwards are taken up only by a later
    // call such as prepare().
    explicit Draft(std::function<void(AppPreferences&)> configure = {}) {
        if (configure)
            configure(*preferences);
        // The context is looked up through the callback instead of being handed over once, so a
        // test can set storeUnavailable on a running Draft and the next lookup yields null.
        state = std::make_unique<QuickEntryState>(
            [this] { return storeUnavailable ? nullptr : store.context.get(); },
            QuickEntryWindow::preferencesOf(*preferences));
    }

    QUuid id(const QString& label) const { return store.board(label)->id(); }
    // Turns an id back into its board name so that a failed comparison is readable. "-" means no
    // board at all, while "?" means an id that matches none of the four, which keeps a wrong id
    // from passing as an absent one.
    QString label(const std::optional<QUuid>& id) const {
        if (!id)
            return QStringLiteral("-");
        for (const char* l : {"Inbox", "A", "B", "Old"}) {
            if (store.board(l)->id() == *id)
                return l;
        }
        return QStringLiteral("?");
    }
    // The active entries of a board as the store holds them, in order.
    std::vector<Entry*> stored(const QString& board, std::unique_ptr<ModelContext>& fresh) {
        // The board is read through the caller's context, and the returned entries belong to that
        // context, so fresh has to outlive them. front() needs a match: the board must still exist
        // in the store when this is called.
        auto boards = fresh->fetch(BoardFetch{BoardPredicate::equal(BoardField::id, id(board)), {}, 1});
        return EntryService::activeEntries(boards->front()->storedEntries(), id(board));
    }
    QStringList storedContents(const QString& board) {
        auto fresh = store.freshContext();
        QStringList result;
        for (const Entry* entry : stored(board, fresh))
            result.append(entry->typeRawValue() + QLatin1Char(':') + entry->content());
        return result;
    }
};

// Each call makes a new id, so two files with the same name are still different attachments.
EntryAttachment file(const QString& name, qsizetype size = 10) {
    return EntryAttachment{QUuid::createUuid(), name, QByteArray(size, 'x')};
}

} // namespace

// Qt Test calls the private slots, once per row where a matching _data slot exists. The class has
// no members, so no test depends on what another left behind. Q_OBJECT in a .cpp file needs the
// generated .moc included at the end, or the slots have no meta-object code to link against.
class QuickEntryStateTests : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void todoContents_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("todos");
        QTest::newRow("crlf, blanks and tabs") << QStringLiteral("Buy milk\r\n  Call the bank \n\n\t\n")
                                               << QStringList{"Buy milk", "Call the bank"};
        // U+00A0, the no-break space that often comes with pasted text, has to be trimmed like an
        // ordinary space.
        QTest::newRow("one line trimmed") << QStringLiteral("\u00a0 Pay rent\t") << QStringList{"Pay rent"};
        QTest::newRow("blank") << QStringLiteral(" \t ") << QStringList{};
        QTest::newRow("unicode separators") << QStringLiteral("a\u2028b\u2029c\u0085d\u000be\u000cf")
                                            << QStringList{"a", "b", "c", "d", "e", "f"};
    }
    void todoContents() {
        QFETCH(QString, text);
        QFETCH(QStringList, todos);
        QCOMPARE(QuickEntryState::todoContents(text), todos);
    }

    // The created column lists what board A holds after the save, and is empty in every refused
    // row: a refusal must not leave part of a draft behind. An empty message means that no error
    // is shown.
    void saveOutcomes_data() {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("content");
        QTest::addColumn<int>("heading");
        QTest::addColumn<bool>("pastReminder");
        QTest::addColumn<int>("attachments");
        QTest::addColumn<bool>("saved");
        QTest::addColumn<QStringList>("created");
        QTest::addColumn<QString>("message");
        QTest::newRow("three todos in line order") << "todo"
                                                   << "one\ntwo\n\nthree" << 0 << false << 0 << true
                                                   << QStringList{"todo:one", "todo:two", "todo:three"} << "";
        // Nothing to save is refused silently. It returns false like the other refusals but sets
        // no message.
        QTest::newRow("blank draft") << "todo"
                                     << " \n \t" << 0 << false << 0 << false << QStringList{} << "";
        QTest::newRow("text untrimmed, with heading")
            << "text"
            << "Plan\n  details " << 1 << false << 0 << true << QStringList{"text:Plan\n  details "} << "";
        QTest::newRow("one todo with a file")
            << "todo"
            << "Read this" << 0 << false << 1 << true << QStringList{"todo:Read this"} << "";
        QTest::newRow("two todos with a file") << "todo"
                                               << "a\nb" << 0 << false << 1 << false << QStringList{}
                                               << Error(AttachmentError::multipleTodos).errorDescription();
        QTest::newRow("past reminder") << "todo"
                                       << "late" << 0 << true << 0 << false << QStringList{}
                                       << Error(EntryServiceError::pastReminder).errorDescription();
        // Text may carry a heading or files but not both; savedEntriesCarryScheduleHeadingAndFiles
        // stores each of them on its own.
        QTest::newRow("text with heading and a file")
            << "text"
            << "Title" << 2 << false << 1 << false << QStringList{}
            << Error(EntryServiceError::headingAttachments).errorDescription();
    }
    void saveOutcomes() {
        QFETCH(QString, type);
        QFETCH(QString, content);
        QFETCH(int, heading);
        QFETCH(bool, pastReminder);
        QFETCH(int, attachments);
        QFETCH(bool, saved);
        QFETCH(QStringList, created);
        QFETCH(QString, message);

        Draft draft;
        QuickEntryState& state = *draft.state;
        state.setSelectedBoardID(draft.id("A"));
        state.setEntryType(type == "todo" ? EntryType::todo : EntryType::text);
        state.setContent(content);
        state.setHeading(headingLevelFromRawValue(heading));
        // The draft accepts a reminder that has already passed; the refusal is expected from
        // save().
        if (pastReminder)
            state.setSchedule(TodoSchedule{.reminderDate = now() - 3600});
        QList<EntryAttachment> files;
        for (int i = 0; i < attachments; ++i)
            files.append(file(QStringLiteral("f%1.txt").arg(i)));
        state.setAttachments(files);

        QCOMPARE(state.save(), saved);
        QCOMPARE(draft.storedContents("A"), created);
        QCOMPARE(state.errorMessage().value_or(QString()), message);
        if (saved) {
            QVERIFY(state.content().isEmpty());
            QVERIFY(state.attachments().isEmpty());
            QCOMPARE(state.entryType(), EntryType::todo);
            QCOMPARE(draft.label(state.selectedBoardID()), QStringLiteral("A"));
            QCOMPARE(draft.label(draft.preferences->quickEntryDefaultBoardID()), QStringLiteral("A"));
        } else {
            QCOMPARE(state.content(), content); // the draft is kept for another try
            QCOMPARE(state.attachments().size(), attachments);
        }
    }

    void savedEntriesCarryScheduleHeadingAndFiles() {
        Draft draft;
        QuickEntryState& state = *draft.state;
        state.setSelectedBoardID(draft.id("B"));
        const TodoSchedule schedule{.dueDay = 20301231};
        state.setContent(QStringLiteral("x\ny"));
        state.setSchedule(schedule);
        QVERIFY(state.save());
        state.setEntryType(EntryType::text);
        state.setContent(QStringLiteral("Heading"));
        state.setHeading(HeadingLevel::one);
        QVERIFY(state.save());
        // Neither type nor heading is set again, because the save before has reset both. If text
        // and its heading were still in the draft, attaching a file would make this save fail with
        // headingAttachments.
        state.setContent(QStringLiteral("with file"));
        state.setAttachments({file(QStringLiteral("a.txt"))});
        QVERIFY(state.save());

        auto fresh = draft.store.freshContext();
        const auto entries = draft.stored("B", fresh);
        QCOMPARE(entries.size(), size_t(4));
        QCOMPARE(entries[0]->schedule(), schedule);
        QCOMPARE(entries[1]->schedule(), schedule);
        // The heading level is not part of the plain content, so it has to be read back from the
        // rich text data.
        QCOMPARE(RichTextSerializer::headingLevel(
                     RichTextSerializer::richText(entries[2]->richTextData(), entries[2]->content())),
                 std::optional(HeadingLevel::one));
        QCOMPARE(EntryAttachment::decode(entries[3]->attachmentData())->size(), 1);
    }

    void thousandLinesInOneSave() {
        Draft draft;
        QStringList lines;
        for (int i = 0; i < 1000; ++i)
            lines.append(QStringLiteral("todo %1").arg(i));
        draft.state->setContent(lines.join(QLatin1Char('\n')));
        QVERIFY(draft.state->save());
        // No board was picked and no preference is set, so the entries land in the Inbox. The
        // count shows that no line is lost or merged in a large save.
        QCOMPARE(draft.storedContents("Inbox").size(), 1000);
    }

    // The first three columns are preferences set before the state is built, with "-" for none.
    // The last used board is stored as quickEntryDefaultBoardID and must not be confused with
    // defaultBoardID, which fills the defaultBoard column. lastAfter shows whether resolving has
    // rewritten the last used board.
    void boardResolution_data() {
        QTest::addColumn<QString>("fixed");
        QTest::addColumn<QString>("last");
        QTest::addColumn<QString>("defaultBoard");
        QTest::addColumn<QString>("selected");
        QTest::addColumn<QString>("lastAfter");
        QTest::newRow("nothing stored: the Inbox") << "-"
                                                   << "-"
                                                   << "-"
                                                   << "Inbox"
                                                   << "-";
        QTest::newRow("last used board") << "-"
                                         << "B"
                                         << "-"
                                         << "B"
                                         << "B";
        QTest::newRow("default board without a last one") << "-"
                                                          << "-"
                                                          << "A"
                                                          << "A"
                                                          << "-";
        QTest::newRow("fixed board wins") << "A"
                                          << "B"
                                          << "-"
                                          << "A"
                                          << "B";
        // The remembered board itself can no longer be used, so the preference is rewritten to the
        // Inbox along with the selection.
        QTest::newRow("archived last board falls back") << "-"
                                                        << "Old"
                                                        << "-"
                                                        << "Inbox"
                                                        << "Inbox";
        // An archived fixed board leads straight to the Inbox and not to the last used board B. B
        // remains remembered, since it was not the board that failed.
        QTest::newRow("archived fixed board falls back") << "Old"
                                                         << "B"
                                                         << "-"
                                                         << "Inbox"
                                                         << "B";
    }
    void boardResolution() {
        QFETCH(QString, fixed);
        QFETCH(QString, last);
        QFETCH(QString, defaultBoard);
        QFETCH(QString, selected);
        QFETCH(QString, lastAfter);
        // The ids are needed in the callback that runs while the Draft is still being constructed,
        // so they are taken from a separate store.
        EntryStore labels{{}, boardSpecs}; // identifiers are ranked, so they match the draft's store
        const auto idOf = [&](const QString& l) {
            return l == "-" ? std::optional<QUuid>() : std::optional(labels.board(l)->id());
        };
        Draft draft([&](AppPreferences& p) {
            p.setQuickEntryFixedBoardID(idOf(fixed));
            p.setQuickEntryDefaultBoardID(idOf(last));
            p.setDefaultBoardID(idOf(defaultBoard));
        });
        QCOMPARE(draft.label(draft.state->selectedBoardID()), selected);
        QCOMPARE(draft.label(draft.preferences->quickEntryDefaultBoardID()), lastAfter);
    }

    void pickingABoardIsRememberedResolvingIsNot() {
        Draft draft;
        draft.state->setSelectedBoardID(draft.id("B"));
        QCOMPARE(draft.label(draft.preferences->quickEntryDefaultBoardID()), QStringLiteral("B"));
        // The fixed board is set only after B was picked, so prepare() has to read the preference
        // again and move the selection from B to A. That move must leave B as the remembered
        // board, or a fixed board would erase the person's own pick.
        draft.preferences->setQuickEntryFixedBoardID(draft.id("A"));
        draft.state->prepare();
        QCOMPARE(draft.label(draft.state->selectedBoardID()), QStringLiteral("A"));
        QCOMPARE(draft.label(draft.preferences->quickEntryDefaultBoardID()), QStringLiteral("B"));
    }

    void destinationArchivedOrDeletedWhileOpen_data() {
        QTest::addColumn<bool>("deleted");
        QTest::newRow("archived") << false;
        QTest::newRow("deleted") << true;
    }
    void destinationArchivedOrDeletedWhileOpen() {
        QFETCH(bool, deleted);
        Draft draft;
        draft.state->setSelectedBoardID(draft.id("B"));
        draft.state->setContent(QStringLiteral("kept"));
        const BoardService boards{*draft.store.context};
        QVERIFY(deleted ? boards.deleteBoard(*draft.store.board("B")).ok()
                        : boards.setArchived(true, *draft.store.board("B"), now()).ok());
        // No prepare() comes between the change and the save, so the state still has B selected.
        // save() itself has to notice that B is no longer usable and send the entry to the Inbox
        // instead of failing or losing the text.
        QVERIFY(draft.state->save());
        QCOMPARE(draft.storedContents("Inbox"), QStringList{"todo:kept"});
    }

    // A board list that is empty for a moment, or could not be read, never overwrites the person's choice.
    void emptyOrFailedBoardListKeepsStoredChoice_data() {
        QTest::addColumn<bool>("readFails");
        QTest::addColumn<QString>("selected");
        QTest::addColumn<bool>("reported");
        // An empty list clears the selection without an error, whereas a failed read leaves B
        // selected and reports the failure. In both cases the remembered board stays B.
        QTest::newRow("empty active list") << false << "-" << false;
        QTest::newRow("board read failed") << true << "B" << true;
    }
    void emptyOrFailedBoardListKeepsStoredChoice() {
        QFETCH(bool, readFails);
        QFETCH(QString, selected);
        QFETCH(bool, reported);
        Draft draft;
        draft.state->setSelectedBoardID(draft.id("B"));
        if (readFails) {
            draft.storeUnavailable = true;
            draft.state->prepare();
        } else {
            // Only the list passed in is empty; the store still has its boards. That is why the
            // save further down can find B again through the preference.
            draft.state->resolveBoard({});
        }
        QCOMPARE(draft.label(draft.state->selectedBoardID()), selected);
        QCOMPARE(draft.label(draft.preferences->quickEntryDefaultBoardID()), QStringLiteral("B"));
        QCOMPARE(draft.state->errorMessage().has_value(), reported);
        // Once the boards can be read again, the draft goes to the person's board; until then it is kept.
        draft.state->setContent(QStringLiteral("kept"));
        // In the failed row storeUnavailable is still set, so the save fails too and the text must
        // survive it. storedContents asks the store directly and therefore works even then.
        QCOMPARE(draft.state->save(), !readFails);
        QCOMPARE(draft.state->content(), readFails ? QStringLiteral("kept") : QString());
        QCOMPARE(draft.storedContents("B"), readFails ? QStringList() : QStringList{"todo:kept"});
        QCOMPARE(draft.label(draft.preferences->quickEntryDefaultBoardID()), QStringLiteral("B"));
    }

    // A draft that could not be saved at quit comes back whole at the next start, schedule and attachments
    // included; a damaged or blank one does not, attachments whose files were damaged are dropped, and the
    // files are gone either way.
    void keptDraftComesBackAtTheNextStart_data() {
        QTest::addColumn<QByteArray>("damaged"); // written instead of a kept draft when not empty
        QTest::addColumn<QString>("content");
        QTest::addColumn<bool>("text");
        QTest::addColumn<int>("heading");
        QTest::addColumn<bool>("scheduled");
        QTest::addColumn<int>("attachments");
        QTest::addColumn<QString>("damage"); // "missing" or "oversized": done to the first attachment's file
        QTest::addColumn<bool>("restored");
        QTest::addColumn<bool>("attachmentsRestored");
        QTest::newRow("todo lines") << QByteArray() << "Buy milk\nCall the bank" << false << 0 << false << 0
                                    << "" << true << true;
        QTest::newRow("text with heading")
            << QByteArray() << "Plan\n\n- one" << true << 2 << false << 0 << "" << true << true;
        QTest::newRow("todo with schedule and attachments")
            << QByteArray() << "Pay the rent" << false << 0 << true << 3 << "" << true << true;
        QTest::newRow("text with attachments")
            << QByteArray() << "Notes" << true << 0 << false << 2 << "" << true << true;
        // Only the first of two files is removed, yet no attachment is restored: they come back
        // all together or not at all. The text, type and schedule are still restored.
        QTest::newRow("an attachment's file is gone")
            << QByteArray() << "Pay" << false << 0 << true << 2 << "missing" << true << false;
        QTest::newRow("an attachment's file grew past the limit")
            << QByteArray() << "Pay" << false << 0 << true << 1 << "oversized" << true << false;
        QTest::newRow("blank draft") << QByteArray() << " \n " << false << 0 << false << 0 << "" << false
                                     << false;
        // The JSON breaks off before its closing brace, so it cannot be parsed and the new state
        // must stay as it started.
        QTest::newRow("damaged file")
            << QByteArray("{\"content\": 4") << "" << false << 0 << false << 0 << "" << false << false;
    }
    void keptDraftComesBackAtTheNextStart() {
        QFETCH(QByteArray, damaged);
        QFETCH(QString, content);
        QFETCH(bool, text);
        QFETCH(int, heading);
        QFETCH(bool, scheduled);
        QFETCH(int, attachments);
        QFETCH(QString, damage);
        QFETCH(bool, restored);
        QFETCH(bool, attachmentsRestored);
        QTemporaryDir folder;
        // The folder "kept" does not exist yet, so keep() has to create it before writing.
        const QString path = folder.filePath(QStringLiteral("kept/draft.json"));
        const QString attachmentFolder = QuickEntryKeptDraft::attachmentFolder(path);
        Draft before;
        before.state->setEntryType(text ? EntryType::text : EntryType::todo);
        before.state->setHeading(headingLevelFromRawValue(heading));
        before.state->setContent(content);
        TodoSchedule schedule;
        if (scheduled) {
            // The fractions can be represented exactly in binary, so the schedules can be compared
            // for equality, and a format that rounds to whole numbers would be noticed.
            schedule.dueStartDate = 800'000'000.25;
            schedule.dueDate = 800'003'600.5;
            schedule.reminderDate = 799'990'000.125;
        }
        before.state->setSchedule(schedule);
        QList<EntryAttachment> files;
        // The quotes in the name have to be escaped in JSON, and the name must come back
        // unchanged. Sizes of 1000, 1001 and 1002 bytes, each with its own letter, reveal
        // attachments whose contents were swapped.
        for (int i = 0; i < attachments; ++i)
            files.append(EntryAttachment{QUuid::createUuid(), QStringLiteral("<img src=\"a%1\">.png").arg(i),
                                         QByteArray(1000 + i, char('a' + i))});
        before.state->setAttachments(files);
        QVERIFY(QuickEntryKeptDraft::keep(*before.state, path).ok());
        QCOMPARE(QFileInfo(path).permissions() & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());
        if (attachments > 0) {
            // Kept files are named after the attachment's id, not after its display name, so odd
            // or repeated names cannot clash on disk.
            const QFileInfo kept(attachmentFolder + QLatin1Char('/') + uuidText(files[0].id));
            QVERIFY(kept.isFile());
            QCOMPARE(kept.permissions() & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());
            // Without the execute bit, other accounts cannot enter the folder, in addition to
            // being unable to read the files.
            QCOMPARE(QFileInfo(attachmentFolder).permissions() & (QFile::ExeGroup | QFile::ExeOther),
                     QFile::Permissions());
            if (damage == QLatin1String("missing"))
                QVERIFY(QFile::remove(kept.filePath()));
            if (damage == QLatin1String("oversized"))
                QVERIFY(QFile::resize(kept.filePath(), EntryAttachment::maximumFileSize + 1));
        }
        if (!damaged.isEmpty()) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(damaged) > 0);
        }
        // A second Draft with its own store and preferences stands for the next start, so whatever
        // comes back can only have come from the files.
        Draft after;
        QCOMPARE(QuickEntryKeptDraft::restore(*after.state, path), restored);
        // A draft brought back keeps its files until it is saved or cancelled; a file without one goes.
        QCOMPARE(QFile::exists(path), restored);
        // In the rows where restore() returned false the draft file is already gone, so discard()
        // must also cope with finding nothing there.
        QuickEntryKeptDraft::discard(path);
        QVERIFY(!QFile::exists(path));
        QVERIFY(!QFile::exists(attachmentFolder));
        QCOMPARE(after.state->content(), restored ? content : QString());
        QCOMPARE(after.state->entryType(), restored && text ? EntryType::text : EntryType::todo);
        QCOMPARE(after.state->heading(), restored ? headingLevelFromRawValue(heading) : std::nullopt);
        QCOMPARE(after.state->schedule(), restored ? schedule : TodoSchedule{});
        QCOMPARE(after.state->attachments(), attachmentsRestored ? files : QList<EntryAttachment>());
        QCOMPARE(after.state->wasKeptAtQuit(), restored);
        // Once the draft is saved or cancelled, the line about the quit goes with it.
        after.state->reset();
        QVERIFY(!after.state->wasKeptAtQuit());
    }

    // A draft that cannot be written (here: where a file stands instead of its folder) is reported, and
    // nothing of it is left half-written.
    void aDraftThatCannotBeKeptSaysSo() {
        QTemporaryDir folder;
        QFile blocker(folder.filePath(QStringLiteral("kept")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        const QString path = folder.filePath(QStringLiteral("kept/draft.json"));
        Draft draft;
        draft.state->setContent(QStringLiteral("Pay"));
        // The attachment gives keep() something besides the draft file that it could leave behind
        // when it fails.
        draft.state->setAttachments({file(QStringLiteral("a.txt"))});
        QVERIFY(!QuickEntryKeptDraft::keep(*draft.state, path).ok());
        QVERIFY(!QFile::exists(QuickEntryKeptDraft::attachmentFolder(path)));
    }

    // Here only truly empty content counts as empty: a single space keeps the text type, although
    // canSave treats whitespace as nothing to save. The type of a draft someone has begun must not
    // change when the window is prepared again.
    void prepareKeepsTypeOfANonEmptyDraft_data() {
        QTest::addColumn<QString>("content");
        QTest::addColumn<bool>("keepsText");
        QTest::newRow("empty takes the default") << "" << false;
        QTest::newRow("a blank keeps the type") << " " << true;
    }
    void prepareKeepsTypeOfANonEmptyDraft() {
        QFETCH(QString, content);
        QFETCH(bool, keepsText);
        Draft draft;
        draft.state->setEntryType(EntryType::text);
        draft.state->setContent(content);
        draft.state->prepare();
        QCOMPARE(draft.state->entryType(), keepsText ? EntryType::text : EntryType::todo);
    }

    void canSave_data() {
        QTest::addColumn<QString>("content");
        QTest::addColumn<int>("attachments");
        QTest::addColumn<bool>("canSave");
        QTest::addColumn<bool>("conflict");
        QTest::newRow("one line") << "a" << 0 << true << false;
        QTest::newRow("blank") << " \n" << 0 << false << false;
        QTest::newRow("two lines with a file") << "a\nb" << 1 << false << true;
        QTest::newRow("one line and a blank line with a file") << "a\n  " << 1 << true << false;
    }
    void canSave() {
        QFETCH(QString, content);
        QFETCH(int, attachments);
        QFETCH(bool, canSave);
        QFETCH(bool, conflict);
        Draft draft;
        draft.state->setContent(content);
        if (attachments)
            draft.state->setAttachments({file(QStringLiteral("a"))});
        QCOMPARE(draft.state->canSave(), canSave);
        QCOMPARE(draft.state->hasAttachmentConflict(), conflict);
    }

    void attachingWithRevisionGuard() {
        Draft draft;
        QuickEntryState& state = *draft.state;
        auto promise = std::make_shared<QPromise<Result<QList<EntryAttachment>>>>();
        int reads = 0;
        // Stands in for reading from disk and leaves the moment of completion to the test. A
        // promise can finish only once, so each read gets a new one; the shared variable refers to
        // the latest read.
        const auto reader = [&](const QList<QUrl>&) {
            ++reads;
            promise = std::make_shared<QPromise<Result<QList<EntryAttachment>>>>();
            promise->start();
            return promise->future();
        };
        const QList<QUrl> one{QUrl::fromLocalFile(QStringLiteral("/tmp/a"))};

        // A read for the current draft lands in it.
        state.attachFiles(one, reader);
        QVERIFY(state.isAttachingFiles());
        state.setContent(QStringLiteral("x"));
        // Editing the content does not cancel a running read, but saving has to wait, or the entry
        // would be created without its file.
        QVERIFY(!state.save());
        QCOMPARE(*state.errorMessage(), tr("Wait for the files to finish attaching before saving."));
        state.attachFiles(one, reader); // a second request while reading is dropped
        QCOMPARE(reads, 1);
        promise->addResult(QList<EntryAttachment>{file(QStringLiteral("a"))});
        promise->finish();
        QTRY_VERIFY(!state.isAttachingFiles());
        QCOMPARE(state.attachments().size(), 1);
        // The request to wait, set by the refused save, disappears once the files have landed.
        QCOMPARE(state.errorMessage(), std::nullopt);

        // A read that ends after the draft was cancelled is dropped.
        state.attachFiles(one, reader);
        state.reset();
        QVERIFY(!state.isAttachingFiles());
        promise->addResult(QList<EntryAttachment>{file(QStringLiteral("b"))});
        promise->finish();
        // A dropped result gives no sign to wait for, so the event loop runs for a short while to
        // let a late delivery show itself. The empty list then means both that reset() removed "a"
        // and that "b" never arrived.
        QTest::qWait(20);
        QVERIFY(state.attachments().isEmpty());
        QCOMPARE(state.errorMessage(), std::nullopt);

        // More files than free places: refused before reading.
        state.setAttachments({file(QStringLiteral("1")), file(QStringLiteral("2"))});
        // The draft holds two files and two more are requested. The reader was called for the
        // first read and for the cancelled one, so a count still at 2 shows that this request
        // never reached it.
        state.attachFiles(one + one, reader);
        QCOMPARE(reads, 2);
        QCOMPARE(*state.errorMessage(), Error(AttachmentError::tooLarge).errorDescription());
        QVERIFY(!state.isAttachingFiles());

        // A file that vanished: the reader's error, the draft unchanged.
        state.attachFiles({QUrl::fromLocalFile(homePath(QStringLiteral("gone.txt")))});
        QTRY_VERIFY(!state.isAttachingFiles());
        QCOMPARE(state.attachments().size(), 2);
        QVERIFY(state.errorMessage().has_value());
    }
};

VARNIK_TEST_MAIN(QuickEntryStateTests)
#include "tst_quick_entry_state.moc"
