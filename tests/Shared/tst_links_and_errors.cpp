/*
 * Checks which links open the inbox or a board, which configured identifiers are accepted, and
 * which text a user sees for an error. Most cases sit in data tables: Qt Test runs each _data slot
 * first, then calls the test of the same name once per row. In the board and identifier tables an
 * empty expected string stands for an absent result. Errors with a known domain must give a
 * specific text, while others must give one shared fallback and leave a warning in the log.
 */
#include "RichText/RichTextSerializationError.h"
#include "Services/BoardServiceError.h"
#include "Services/UserFacingError.h"
#include "Shared/AppConstants.h"
#include "Shared/AttachmentError.h"
#include "Shared/EntryServiceError.h"
#include "Shared/FileSafety.h"
#include "Support/TestSupport.h"

#include <optional>

using namespace varnik;

namespace {
// The fallback is compared character by character, so this literal has to change together with the
// wording in UserFacingError.
const QString generic = QStringLiteral("The change could not be saved. Keep this window open and try again. "
                                       "If the problem persists, check available "
                                       "disk space.");
// Written in capitals and without braces; the board rows derive their lower-case, braced and
// shortened variants from it.
const QString boardUuid = QStringLiteral("6F9619FF-8B86-D011-B42D-00CF4FC964FF");
} // namespace

class LinksAndErrorsTests : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void constants();
    void inboxLinks_data();
    void inboxLinks();
    void boardLinks_data();
    void boardLinks();
    void cloudIdentifier_data();
    void cloudIdentifier();
    void appGroupIdentifier();
    void messages_data();
    void messages();
    void unknownErrorsAreLogged();
};

void LinksAndErrorsTests::constants() {
    QCOMPARE(AppConstants::Persistence::externalChange(), QStringLiteral("Varnik.SharedStoreChanged"));
    const QUrl& inbox = AppConstants::Widget::inboxURL();
    QCOMPARE(inbox.scheme(), QStringLiteral("varnik"));
    QCOMPARE(inbox.host(), QStringLiteral("board"));
    // The word "board" is the host of the link, so the path holds only what follows it, with its
    // leading slash.
    QCOMPARE(inbox.path(), QStringLiteral("/inbox"));
    QCOMPARE(inbox.toString(), AppConstants::Widget::inboxLink());
    QVERIFY(AppConstants::Widget::isInboxURL(AppConstants::Widget::inboxLink()));
    // Compares addresses, not values: repeated calls must hand out the same QUrl object, so a
    // reference such as inbox stays usable after later calls.
    QVERIFY(&AppConstants::Widget::inboxURL() == &inbox);
}

void LinksAndErrorsTests::inboxLinks_data() {
    QTest::addColumn<QString>("link");
    QTest::addColumn<bool>("opensInbox");
    QTest::newRow("inbox") << "varnik://board/inbox" << true;
    // The today link counts as an inbox link too; isInboxURL() does not accept the inbox path
    // alone.
    QTest::newRow("today") << "varnik://board/today" << true;
    QTest::newRow("with query and fragment") << "varnik://board/inbox?from=widget#top" << true;
    // %69 is the letter i, so the path has to be decoded before it is compared.
    QTest::newRow("percent-encoded path") << "varnik://board/%69nbox" << true;
    QTest::newRow("path in capitals") << "varnik://board/Inbox" << false;
    // QUrl lower-cases scheme and host while parsing. Comparing only the parsed parts would
    // therefore accept this row and the next one, so the spelling of the original string has to
    // count.
    QTest::newRow("scheme in capitals") << "Varnik://board/inbox" << false;
    QTest::newRow("host in capitals") << "varnik://BOARD/inbox" << false;
    QTest::newRow("one more component") << "varnik://board/inbox/more" << false;
    QTest::newRow("trailing slash") << "varnik://board/inbox/" << false;
    QTest::newRow("other scheme") << "https://board/inbox" << false;
    QTest::newRow("other host") << "varnik://boards/inbox" << false;
    // With a single slash there is no host at all: QUrl reads the whole of /board/inbox as the
    // path.
    QTest::newRow("no host") << "varnik:/board/inbox" << false;
    QTest::newRow("not a link") << "inbox" << false;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("spaces") << "varnik://board/in box" << false;
    // The prefix has 21 characters, so the link has 5021. A query is accepted in an earlier row,
    // which leaves the length as the reason for refusal; the exact limit is not pinned down here.
    QTest::newRow("very long") << (QStringLiteral("varnik://board/inbox?") + QString(5000, QLatin1Char('a')))
                               << false;
}

void LinksAndErrorsTests::inboxLinks() {
    QFETCH(QString, link);
    QFETCH(bool, opensInbox);
    QCOMPARE(AppConstants::Widget::isInboxURL(link), opensInbox);
}

void LinksAndErrorsTests::boardLinks_data() {
    QTest::addColumn<QString>("link");
    QTest::addColumn<QString>("board"); // empty: no board
    QTest::newRow("upper case") << (QStringLiteral("varnik://board/") + boardUuid) << boardUuid;
    // Expects the capital form as well, because the test compares QUuid values and these ignore
    // letter case.
    QTest::newRow("lower case") << (QStringLiteral("varnik://board/") + boardUuid.toLower()) << boardUuid;
    QTest::newRow("with query") << (QStringLiteral("varnik://board/") + boardUuid + QStringLiteral("?x=1"))
                                << boardUuid;
    QTest::newRow("one more component")
        << (QStringLiteral("varnik://board/") + boardUuid + QStringLiteral("/x")) << QString();
    QTest::newRow("no component") << "varnik://board" << QString();
    QTest::newRow("root only") << "varnik://board/" << QString();
    // An inbox link shares scheme and host with board links and is turned away only because its
    // path is no UUID.
    QTest::newRow("inbox") << "varnik://board/inbox" << QString();
    // QUuid parses the braced form without complaint, so boardID() needs a stricter check of its
    // own to refuse it.
    QTest::newRow("braces") << (QStringLiteral("varnik://board/{") + boardUuid + QStringLiteral("}"))
                            << QString();
    QTest::newRow("other scheme") << (QStringLiteral("https://board/") + boardUuid) << QString();
    QTest::newRow("other host") << (QStringLiteral("varnik://entry/") + boardUuid) << QString();
    QTest::newRow("host in capitals") << (QStringLiteral("varnik://Board/") + boardUuid) << QString();
    QTest::newRow("too short") << (QStringLiteral("varnik://board/") + boardUuid.chopped(1)) << QString();
}

void LinksAndErrorsTests::boardLinks() {
    QFETCH(QString, link);
    QFETCH(QString, board);
    const std::optional<QUuid> id = AppConstants::Widget::boardID(link);
    if (board.isEmpty()) {
        // A refused link must give no value, rather than a null QUuid that a caller could take for
        // a board.
        QVERIFY(!id.has_value());
    } else {
        // QVERIFY leaves the function when it fails, so the dereference below is never reached
        // without a value.
        QVERIFY(id.has_value());
        QCOMPARE(*id, QUuid(board));
    }
}

void LinksAndErrorsTests::cloudIdentifier_data() {
    // The column is a QVariant so that rows can hold a number or nothing at all, as well as text.
    QTest::addColumn<QVariant>("raw");
    QTest::addColumn<QString>("expected"); // empty: absent
    QTest::newRow("configured") << QVariant(QStringLiteral("iCloud.org.varnik")) << "iCloud.org.varnik";
    QTest::newRow("lower-case prefix") << QVariant(QStringLiteral("icloud.org.varnik")) << QString();
    QTest::newRow("unexpanded setting")
        << QVariant(QStringLiteral("iCloud.$(PRODUCT_BUNDLE_IDENTIFIER)")) << QString();
    // The prefix is right here, so a correct prefix alone is not enough to be accepted.
    QTest::newRow("placeholder") << QVariant(QStringLiteral("iCloud.org.placeholder.app")) << QString();
    QTest::newRow("a number") << QVariant(42) << QString();
    QTest::newRow("missing") << QVariant() << QString();
    QTest::newRow("empty") << QVariant(QString()) << QString();
}

void LinksAndErrorsTests::cloudIdentifier() {
    QFETCH(QVariant, raw);
    QFETCH(QString, expected);
    const auto value = AppConstants::Persistence::cloudKitIdentifierFrom(raw);
    QCOMPARE(value.value_or(QString()), expected);
    // value_or() above turns an absent result into an empty string. This second comparison tells
    // the two apart: a present but empty identifier would pass the first and fail here.
    QCOMPARE(value.has_value(), !expected.isEmpty());
}

void LinksAndErrorsTests::appGroupIdentifier() {
    using AppConstants::Persistence::appGroupIdentifierFrom;
    // Unlike the cloud identifier, the group identifier is passed through as it stands, even with
    // an unexpanded setting or without a group prefix. Only values that are not strings are
    // refused below.
    QCOMPARE(appGroupIdentifierFrom(QStringLiteral("group.$(TEAM).varnik")),
             QStringLiteral("group.$(TEAM).varnik"));
    QCOMPARE(appGroupIdentifierFrom(QStringLiteral("org.varnik.shared")),
             QStringLiteral("org.varnik.shared"));
    QVERIFY(!appGroupIdentifierFrom(QVariant(7)).has_value());
    QVERIFY(!appGroupIdentifierFrom(QVariant()).has_value());
    // This build's own configuration: a group is configured, and on this desktop no cloud container.
    QVERIFY(AppConstants::Persistence::appGroupIdentifier().has_value());
    QVERIFY(!AppConstants::Persistence::cloudKitIdentifier().has_value());
}

void LinksAndErrorsTests::messages_data() {
    QTest::addColumn<Error>("error");
    QTest::addColumn<QString>("expected");
    // The expected text is taken from the error itself, so this row checks that the description is
    // passed on unchanged, not how it is worded.
    QTest::newRow("entry service") << Error(EntryServiceError::contentTooLong)
                                   << Error(EntryServiceError::contentTooLong).errorDescription();
    QTest::newRow("board service") << Error(BoardServiceError::emptyName)
                                   << QStringLiteral("Board names cannot be empty.");
    QTest::newRow("rich text") << Error(RichTextSerializationError::encodingFailed)
                               << "The formatted text could not be encoded.";
    // Code 9 brings its own description, yet the fixed sentence is expected: for this domain the
    // text does not depend on code or description.
    QTest::newRow("rich text, any code")
        << Error(ErrorTraits<RichTextSerializationError>::domain(), 9, QStringLiteral("something else"))
        << "The formatted text could not be encoded.";
    for (AttachmentError e : {AttachmentError::invalidFile, AttachmentError::tooLarge,
                              AttachmentError::invalidData, AttachmentError::multipleTodos})
        QTest::newRow(qPrintable(QStringLiteral("attachment %1").arg(int(e))))
            << Error(e) << Error(e).errorDescription();
}

void LinksAndErrorsTests::messages() {
    QFETCH(Error, error);
    QFETCH(QString, expected);
    QCOMPARE(UserFacingError::message(error), expected);
}

void LinksAndErrorsTests::unknownErrorsAreLogged() {
    // Has to be announced before the call that logs it. Qt Test also fails the test if the message
    // never arrives, so this line proves that the error was logged with its domain and code.
    QTest::ignoreMessage(QtWarningMsg, "Action failed: POSIX (2)");
    QCOMPARE(UserFacingError::message(fileError(2, FileOperation::read, QStringLiteral("/nowhere"))),
             generic);
    QTest::ignoreMessage(QtWarningMsg, "Action failed: CancellationError (1)");
    QCOMPARE(UserFacingError::message(CancellationError::cancelled), generic);
}

// The class with Q_OBJECT is declared in a .cpp file, so the moc output has to be included below
// it.
VARNIK_TEST_MAIN(LinksAndErrorsTests)
#include "tst_links_and_errors.moc"
