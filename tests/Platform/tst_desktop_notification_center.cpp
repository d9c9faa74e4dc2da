/*
 * Exercises the notification centre on a state file in a temporary folder, with a bus connection
 * that was never opened. Requests enter through add, wait in the file as pending and, in a centre
 * told to deliver, move to delivered when they fall due. Several centres on one path stand for
 * several processes, and the file is all they share. Answers arrive through callbacks, which the
 * helpers turn into return values by running the event loop, so queued writes and timers may run
 * inside a helper call. Before each test the folder is removed.
 */
#include "Platform/DesktopNotificationCenter.h"
#include "Platform/NotificationCenterError.h"
#include "Platform/NotificationState.h"
#include "Platform/NotificationWallClockTimer.h"
#include "Support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <optional>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace varnik;

namespace {

// No bus at all: nothing reaches a notification server, whatever runs on the developer's desktop.
QDBusConnection noBus() {
    // A name under which no connection was opened gives a disconnected QDBusConnection, so calls
    // through it go nowhere.
    return QDBusConnection(QStringLiteral("varnik.test.no-bus"));
}

// With delivers set to false the centre only schedules and reads, like a second process beside the
// application. The tests use it wherever nothing may fire by itself.
DesktopNotificationCenter::Options options(const QString& path, bool delivers = true) {
    return {path, delivers, noBus()};
}

NotificationRequest request(const QString& identifier, std::optional<Timestamp> date,
                            const QString& body = {}) {
    // Two requests built from the same arguments compare equal, which the tests use to check a
    // stored request as a whole.
    NotificationRequest r;
    r.identifier = identifier;
    r.content = {QStringLiteral("Todo Reminder"), body.isEmpty() ? QStringLiteral("Water the plants") : body,
                 QStringLiteral("TODO_REMINDER"), QVariantMap{{QStringLiteral("entryID"), identifier}}, true};
    // No date leaves the trigger unset, which asks for delivery at once. A date in the past still
    // makes a trigger, one that is already due.
    if (date)
        r.trigger = NotificationTrigger::calendar(*date);
    return r;
}

// Passes call a callback that stores the answer, then runs the event loop until it is there or
// five seconds are over. No answer gives an empty optional. T has to be named by the caller, since
// it cannot be deduced from a lambda.
template <class T> std::optional<T> waitFor(const std::function<void(std::function<void(T)>)>& call) {
    std::optional<T> answer;
    call([&](T value) { answer = std::move(value); });
    (void)QTest::qWaitFor([&] { return answer.has_value(); }, 5000);
    return answer;
}

// Keeps the order in which the centre lists the requests, and tests compare that order. An answer
// that does not come in time looks like an empty list.
QStringList pendingIdentifiers(NotificationCenter& center) {
    const auto pending = waitFor<QList<NotificationRequest>>(
        [&](auto done) { center.getPendingNotificationRequests(std::move(done)); });
    QStringList ids;
    for (const NotificationRequest& r : pending.value_or(QList<NotificationRequest>{}))
        ids << r.identifier;
    return ids;
}

QStringList deliveredIdentifiers(NotificationCenter& center) {
    const auto delivered = waitFor<QList<DeliveredNotification>>(
        [&](auto done) { center.getDeliveredNotifications(std::move(done)); });
    QStringList ids;
    for (const DeliveredNotification& d : delivered.value_or(QList<DeliveredNotification>{}))
        ids << d.request.identifier;
    return ids;
}

// A missing answer counts as an error, so a test that checks ok() fails on a timeout as well as on
// a refusal.
Status addAndWait(NotificationCenter& center, const NotificationRequest& r) {
    return waitFor<Status>([&](auto done) { center.add(r, std::move(done)); }).value_or(Status(Error()));
}

void writeFile(const QString& path, const QByteArray& bytes) {
    // The folder may not exist yet, because init removes it and a centre has not run at this
    // point.
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

// A file that cannot be opened reads as empty bytes.
QByteArray readFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Counts how often a file is replaced (every write of the state renames a new file over it).
class ReplacementCounter {
public:
    explicit ReplacementCounter(const QString& path)
        : m_name(QFile::encodeName(QFileInfo(path).fileName())) {
        // Non-blocking, so that count() comes back when no more events are queued instead of
        // waiting for the next one.
        m_fd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        // The watch is on the folder, not the file: a rename puts a new file under the name, and a
        // watch on the old file would not follow. The folder therefore has to exist before the
        // counter is made.
        if (m_fd >= 0)
            ::inotify_add_watch(m_fd, QFile::encodeName(QFileInfo(path).path()).constData(), IN_MOVED_TO);
    }
    ~ReplacementCounter() {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    // A copy would close the same descriptor a second time.
    ReplacementCounter(const ReplacementCounter&) = delete;
    ReplacementCounter& operator=(const ReplacementCounter&) = delete;

    // Takes in all events queued since the last call and returns the total since the counter was
    // made, not the number of new ones.
    int count() {
        // The events are read in place through a cast pointer, so the buffer needs the alignment
        // of the event structure.
        alignas(inotify_event) char buffer[64 * 1024];
        ssize_t length;
        while ((length = ::read(m_fd, buffer, sizeof buffer)) > 0) {
            for (ssize_t at = 0; at < length;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                // Files moved into the folder under other names are not counted. The comparison
                // stops at the name's terminating zero, so the padding behind it does not matter.
                if (event->len > 0 && m_name == event->name)
                    ++m_count;
                // Events differ in length: a header of 16 bytes, then len bytes of padded name.
                // With a len of 32 the next event starts 48 bytes further on.
                at += ssize_t(sizeof(inotify_event)) + event->len;
            }
        }
        return m_count;
    }

private:
    QByteArray m_name;
    int m_fd = -1;
    int m_count = 0;
};

unsigned modeOf(const QString& path) {
    // Starts as zeros, so a file that is not there gives mode 0 and fails the comparison with the
    // expected mode.
    struct stat st {};
    ::stat(QFile::encodeName(path).constData(), &st);
    // Drops the file type and keeps the permission bits: a regular file's 0100600 becomes 0600.
    return st.st_mode & 07777;
}

} // namespace

class DesktopNotificationCenterTests : public QObject {
    Q_OBJECT

private:
    // One temporary folder serves all the tests of this object; init clears what the test before
    // it left inside.
    QTemporaryDir m_dir;
    QString m_path;

private Q_SLOTS:
    void init() {
        QVERIFY(m_dir.isValid());
        m_path = m_dir.filePath(QStringLiteral("varnik/notifications.jsonl"));
        // The whole folder goes, not only the state file, so files set aside by an earlier test go
        // too and the centre has to make the folder itself, with its own permissions.
        QDir(m_dir.filePath(QStringLiteral("varnik"))).removeRecursively();
    }

    void defaultLocationIsPrivateDataFolder() {
        QCOMPARE(NotificationStateFile::defaultPath(),
                 qEnvironmentVariable("XDG_DATA_HOME") + QStringLiteral("/varnik/notifications.jsonl"));
    }

    void stateSurvivesReload() {
        // The added fraction gives the last check of this test something to see dropped.
        const Timestamp later = NotificationWallClockTimer::currentTime() + 3600.75;
        {
            DesktopNotificationCenter center(options(m_path));
            const auto granted = waitFor<Result<bool>>([&](auto done) {
                center.requestAuthorization(NotificationAuthorizationOption::alert |
                                                NotificationAuthorizationOption::sound,
                                            std::move(done));
            });
            // No bus, so no notification server: not allowed.
            QVERIFY(granted && granted->ok() && !granted->value());
            center.setNotificationCategories(
                {{QStringLiteral("TODO_REMINDER"),
                  {{QStringLiteral("TODO_REMINDER_COMPLETE"), QStringLiteral("Mark Complete")}}}});
            QVERIFY(addAndWait(center, request(QStringLiteral("a"), later, QStringLiteral("old"))).ok());
            QVERIFY(addAndWait(center, request(QStringLiteral("b"), later + 60)).ok());
            // The same identifier replaces the earlier request.
            QVERIFY(addAndWait(center, request(QStringLiteral("a"), later, QStringLiteral("new"))).ok());
            QVERIFY(addAndWait(center, request(QStringLiteral("c"), later)).ok());
            center.removePendingNotificationRequests({QStringLiteral("c"), QStringLiteral("unknown")});
        }
        // Looked at after the scope has ended the centre, because a removal may still be waiting
        // to be written until then. Only the owner may read the file or enter its folder.
        QCOMPARE(modeOf(m_path), 0600u);
        QCOMPARE(modeOf(QFileInfo(m_path).path()), 0700u);

        DesktopNotificationCenter reloaded(options(m_path));
        QCOMPARE(reloaded.notificationCategories().size(), 1);
        QCOMPARE(reloaded.notificationCategories().first().actions.first().title,
                 QStringLiteral("Mark Complete"));
        const auto pending = waitFor<QList<NotificationRequest>>(
            [&](auto done) { reloaded.getPendingNotificationRequests(std::move(done)); });
        QVERIFY(pending);
        QCOMPARE(pending->size(), 2);
        // Replacing a request moves it to the end: a, b, then a again leaves b before a, and c is
        // gone by its removal.
        QCOMPARE(pending->at(0).identifier, QStringLiteral("b"));
        NotificationRequest expected = request(QStringLiteral("a"), later, QStringLiteral("new"));
        QCOMPARE(pending->at(1), expected);
        // Matched to the second: the fraction is gone.
        QCOMPARE(pending->at(1).trigger->fireDate, std::floor(later));
    }

    // The permission a stored state holds from an earlier version decides nothing: without a notification
    // server it is denied, whatever the file says, and asking changes neither the answer nor the file.
    void storedPermissionDecidesNothing_data() {
        QTest::addColumn<NotificationAuthorizationStatus>("stored");
        QTest::newRow("undecided") << NotificationAuthorizationStatus::notDetermined;
        QTest::newRow("denied") << NotificationAuthorizationStatus::denied;
        QTest::newRow("authorized") << NotificationAuthorizationStatus::authorized;
    }

    void storedPermissionDecidesNothing() {
        QFETCH(NotificationAuthorizationStatus, stored);
        NotificationState state;
        state.authorization = stored;
        writeFile(m_path, encodeNotificationState(state));
        // Read before the centre exists, so a write made while it starts would show up in the
        // comparison as well as one made by asking.
        const QByteArray before = readFile(m_path);
        DesktopNotificationCenter center(options(m_path));
        const auto answer = waitFor<Result<bool>>([&](auto done) {
            center.requestAuthorization(NotificationAuthorizationOption::alert, std::move(done));
        });
        QVERIFY(answer && answer->ok());
        QCOMPARE(answer->value(), false);
        QCOMPARE(waitFor<NotificationAuthorizationStatus>(
                     [&](auto done) { center.getAuthorizationStatus(std::move(done)); }),
                 NotificationAuthorizationStatus::denied);
        QCOMPARE(readFile(m_path), before);
    }

    void invalidRequestsAreRefused_data() {
        QTest::addColumn<NotificationRequest>("request");
        QTest::addColumn<int>("error");
        // A good date in the near future, so that each row has just one thing wrong with it.
        const Timestamp soon = NotificationWallClockTimer::currentTime() + 60;
        QTest::newRow("no identifier")
            << request(QString(), soon) << int(NotificationCenterError::invalidRequest);
        NotificationRequest repeating = request(QStringLiteral("r"), soon);
        repeating.trigger->repeats = true;
        QTest::newRow("repeating") << repeating << int(NotificationCenterError::unsupportedTrigger);
        NotificationRequest undated = request(QStringLiteral("n"), soon);
        // Set on the finished trigger, so the centre itself has to notice that the date is not a
        // number.
        undated.trigger->fireDate = std::nan("");
        QTest::newRow("not a date") << undated << int(NotificationCenterError::invalidRequest);
    }

    void invalidRequestsAreRefused() {
        // This local variable hides the helper function of the same name for the rest of the
        // method.
        QFETCH(NotificationRequest, request);
        QFETCH(int, error);
        DesktopNotificationCenter center(options(m_path));
        const Status added = addAndWait(center, request);
        QVERIFY(!added.ok());
        // The table carries the error code as an int, so it is cast back to the enumeration for
        // the comparison.
        QVERIFY(added.error().is(static_cast<NotificationCenterError>(error)));
        QVERIFY(pendingIdentifiers(center).isEmpty());
    }

    void dueRequestFiresOnTheWallClockTimer() {
        DesktopNotificationCenter center(options(m_path));
        QSignalSpy delivered(&center, &DesktopNotificationCenter::notificationDelivered);
        // A whole second, since triggers lose their fraction. It lies between one and two seconds
        // ahead: from 100.9 the date is 102, which leaves 1.1 seconds for the checks before it
        // fires.
        const Timestamp fireDate = std::floor(NotificationWallClockTimer::currentTime()) + 2;
        QVERIFY(addAndWait(center, request(QStringLiteral("soon"), fireDate)).ok());
        QVERIFY(addAndWait(center, request(QStringLiteral("later"), fireDate + 3600)).ok());
        QCOMPARE(pendingIdentifiers(center), QStringList({QStringLiteral("soon"), QStringLiteral("later")}));
        QCOMPARE(delivered.size(), 0);

        QTRY_COMPARE_WITH_TIMEOUT(delivered.size(), 1, 6000);
        QVERIFY(NotificationWallClockTimer::currentTime() >= fireDate);
        QCOMPARE(delivered.first().first().toString(), QStringLiteral("soon"));
        // Only the due request has moved; the timer must leave the one an hour later in place.
        QCOMPARE(pendingIdentifiers(center), QStringList{QStringLiteral("later")});
        QCOMPARE(deliveredIdentifiers(center), QStringList{QStringLiteral("soon")});

        // Delivered once and kept in the file: another process sees it, and it does not fire again.
        DesktopNotificationCenter other(options(m_path, false));
        QCOMPARE(deliveredIdentifiers(other), QStringList{QStringLiteral("soon")});
        QCOMPARE(pendingIdentifiers(other), QStringList{QStringLiteral("later")});

        center.removeDeliveredNotifications({QStringLiteral("soon")});
        // Tried repeatedly, because a removal is not written at once but at the end of the turn,
        // and the other centre can see it only after that.
        QTRY_VERIFY(deliveredIdentifiers(other).isEmpty());
    }

    void requestWithoutTriggerIsDeliveredAtOnce() {
        DesktopNotificationCenter center(options(m_path));
        QVERIFY(addAndWait(center, request(QStringLiteral("now"), std::nullopt)).ok());
        // The answer to add need not wait for the delivery, so the delivered list is asked until
        // the request appears.
        QTRY_COMPARE(deliveredIdentifiers(center), QStringList{QStringLiteral("now")});
        QVERIFY(pendingIdentifiers(center).isEmpty());
    }

    void missedRequestsAreDeliveredAtStart() {
        const Timestamp now = NotificationWallClockTimer::currentTime();
        {
            // A process that does not deliver (like the widget host) leaves them pending.
            DesktopNotificationCenter scheduler(options(m_path, false));
            QVERIFY(addAndWait(scheduler, request(QStringLiteral("missed"), now - 3600)).ok());
            QVERIFY(addAndWait(scheduler, request(QStringLiteral("future"), now + 3600)).ok());
            // The overdue request is still counted as pending here, an hour after its date.
            QCOMPARE(pendingIdentifiers(scheduler).size(), 2);
        }
        DesktopNotificationCenter center(options(m_path));
        // What a first reconciliation would do at once: remove every pending request it does not want.
        center.removePendingNotificationRequests({QStringLiteral("missed"), QStringLiteral("future")});
        const auto delivered = waitFor<QList<DeliveredNotification>>(
            [&](auto done) { center.getDeliveredNotifications(std::move(done)); });
        QVERIFY(delivered);
        // The removal came right after the centre was made, yet the missed request survives:
        // starting had already moved it from pending to delivered, where this removal does not
        // reach. Only the future one is withdrawn.
        QCOMPARE(delivered->size(), 1);
        QCOMPARE(delivered->first().request, request(QStringLiteral("missed"), now - 3600));
        // The date kept with a delivery is the time it was delivered, not the time it had been due
        // an hour before.
        QVERIFY(delivered->first().date >= now);
        QVERIFY(pendingIdentifiers(center).isEmpty());
    }

    void dueRequestsWaitForAServerWhateverTheStoredPermission() {
        NotificationState state;
        state.authorization = NotificationAuthorizationStatus::denied;
        writeFile(m_path, encodeNotificationState(state));
        {
            DesktopNotificationCenter scheduler(options(m_path, false));
            // Date 0 is long past, so the request is due from the moment it is added.
            QVERIFY(addAndWait(scheduler, request(QStringLiteral("missed"), 0)).ok());
        }
        DesktopNotificationCenter center(options(m_path));
        QVERIFY(pendingIdentifiers(center).isEmpty());
        // Neither the stored denial nor the absent server keeps the request pending or loses it:
        // it is listed as delivered.
        QCOMPARE(deliveredIdentifiers(center), QStringList{QStringLiteral("missed")});
    }

    void changesOfAnotherProcessAreSeen() {
        DesktopNotificationCenter application(options(m_path));
        DesktopNotificationCenter widgetHost(options(m_path, false));
        const Timestamp now = NotificationWallClockTimer::currentTime();
        QVERIFY(addAndWait(widgetHost, request(QStringLiteral("keep"), now + 3600)).ok());
        QVERIFY(addAndWait(widgetHost, request(QStringLiteral("drop"), now + 3600)).ok());
        widgetHost.removePendingNotificationRequests({QStringLiteral("drop")});
        // The application learns of the change through the file, so its list is asked until it
        // agrees.
        QTRY_COMPARE(pendingIdentifiers(application), QStringList{QStringLiteral("keep")});

        // A due request added elsewhere is delivered by the application without any call of its own.
        QSignalSpy delivered(&application, &DesktopNotificationCenter::notificationDelivered);
        // Already due when it is added, so it is up to the application to notice the change and
        // deliver it.
        QVERIFY(addAndWait(widgetHost, request(QStringLiteral("due"), now - 1)).ok());
        QTRY_COMPARE(delivered.size(), 1);
        // The delivery travels back the same way: the widget host reads it from the file the
        // application wrote.
        QCOMPARE(deliveredIdentifiers(widgetHost), QStringList{QStringLiteral("due")});
    }

    // Deleting many todos withdraws their reminders one at a time: the file is written once for all.
    void removalsOfOneTurnAreWrittenOnce() {
        const Timestamp later = std::floor(NotificationWallClockTimer::currentTime()) + 3600;
        NotificationState state;
        state.authorization = NotificationAuthorizationStatus::authorized;
        QStringList identifiers;
        // Writes 200 pending requests straight into a state, since adding them one by one would
        // replace the file many times. The first 20 are listed as delivered too, and one more that
        // stays makes 201 pending.
        for (int i = 0; i < 200; ++i) {
            identifiers << QStringLiteral("r%1").arg(i);
            state.pending.append(request(identifiers.back(), later));
        }
        for (int i = 0; i < 20; ++i)
            state.delivered.append({{request(identifiers.at(i), std::nullopt), later - 7200}, false, 0, {}});
        state.pending.append(request(QStringLiteral("kept"), later));
        writeFile(m_path, encodeNotificationState(state));

        DesktopNotificationCenter center(options(m_path, false));
        QCOMPARE(pendingIdentifiers(center).size(), 201);
        // Made after the first reading, so replacements from the centre's start are not counted.
        ReplacementCounter replacements(m_path);
        // Two hundred separate calls without a return to the event loop. Each identifier has to
        // leave the pending list and, where it is there, the delivered one.
        for (const QString& identifier : std::as_const(identifiers))
            center.removeNotifications({identifier});
        QCOMPARE(replacements.count(), 0);
        // Read back in the same turn: the removals come first.
        QCOMPARE(pendingIdentifiers(center), QStringList{QStringLiteral("kept")});
        QVERIFY(deliveredIdentifiers(center).isEmpty());
        // Asking for the lists made the waiting removals be written first, all 200 in a single
        // replacement.
        QCOMPARE(replacements.count(), 1);

        // Left to the end of the turn, or to the centre's end, they are written all the same.
        center.removePendingNotificationRequests({QStringLiteral("kept")});
        // Here nothing is asked of the centre; running the event loop is enough to end the turn
        // and write the removal.
        QTRY_COMPARE(replacements.count(), 2);
        DesktopNotificationCenter other(options(m_path, false));
        QVERIFY(pendingIdentifiers(other).isEmpty());
        {
            DesktopNotificationCenter leaving(options(m_path, false));
            QVERIFY(addAndWait(leaving, request(QStringLiteral("gone"), later)).ok());
            // The scope ends right after this call, before the event loop runs again, so the write
            // is left to the centre's destructor.
            leaving.removePendingNotificationRequests({QStringLiteral("gone")});
        }
        QVERIFY(pendingIdentifiers(other).isEmpty());
    }

    void damagedStateFile_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QStringList>("pending");
        QTest::addColumn<int>("authorization");

        // A whole second, so that the row with the date out of range can find its digits in the
        // encoded line.
        const Timestamp later = std::floor(NotificationWallClockTimer::currentTime()) + 86400;
        NotificationState state;
        state.authorization = NotificationAuthorizationStatus::authorized;
        state.pending = {request(QStringLiteral("one"), later), request(QStringLiteral("two"), later),
                         request(QStringLiteral("three"), later)};
        const QByteArray good = encodeNotificationState(state);
        // One record stands on each line, and the edits below rely on their places: 0 is the
        // header, 1 the authorization, and 2 to 4 are the requests one, two and three.
        QList<QByteArray> lines = good.split('\n');
        lines.removeLast(); // after the final newline
        const int authorized = int(NotificationAuthorizationStatus::authorized);
        const int undecided = int(NotificationAuthorizationStatus::notDetermined);
        const QStringList all{QStringLiteral("one"), QStringLiteral("two"), QStringLiteral("three")};

        QTest::newRow("intact") << good << all << authorized;
        // Twenty bytes take away the final newline and the end of the third record, so only the
        // two whole records before it count.
        QTest::newRow("cut in the last line") << good.left(good.size() - 20) << all.mid(0, 2) << authorized;
        QTest::newRow("cut in the middle")
            << good.left(good.indexOf("\"two\"")) << all.mid(0, 1) << authorized;
        QTest::newRow("empty") << QByteArray() << QStringList() << undecided;
        QTest::newRow("binary garbage")
            << QByteArray("\x00\xff\xfe{[\x01\n\x80\x81", 9) << QStringList() << undecided;

        QList<QByteArray> edited = lines;
        // The record is good JSON, but its title is a number. It is dropped alone, and the records
        // on both sides of it stay.
        edited[3] = "{\"pending\": {\"identifier\": \"two\", \"title\": 5}}";
        QTest::newRow("wrong type in one record") << edited.join('\n') + '\n'
                                                  << QStringList{all[0], all[2]} << authorized;
        edited = lines;
        // The three lines go in before the first request, so all the requests have to be read
        // after lines that mean nothing to the reader.
        edited.insert(2, "this is not json");
        edited.insert(3, "{\"somethingElse\": 1}");
        edited.insert(4, "[1, 2, 3]");
        QTest::newRow("foreign lines") << edited.join('\n') + '\n' << all << authorized;
        edited = lines;
        // A value outside the known ones counts as undecided and costs none of the requests.
        edited[1] = "{\"authorization\": 99}";
        QTest::newRow("unknown authorization") << edited.join('\n') + '\n' << all << undecided;
        edited = lines;
        edited.removeFirst();
        QTest::newRow("no header") << edited.join('\n') + '\n' << all << authorized;
        edited = lines;
        // A line of two megabytes is passed over, and reading goes on with the line after it.
        edited.insert(2, "{\"pending\": \"" + QByteArray(2 * 1024 * 1024, 'x') + "\"}");
        QTest::newRow("overlong line") << edited.join('\n') + '\n' << all << authorized;
        edited = lines;
        // 1e400 is beyond the range of a double, so the first request has no usable date and is
        // left out.
        edited[2].replace(QByteArray::number(later, 'f', 0), "1e400");
        QTest::newRow("date out of range") << edited.join('\n') + '\n' << all.mid(1) << authorized;
    }

    void damagedStateFile() {
        QFETCH(QByteArray, bytes);
        QFETCH(QStringList, pending);
        QFETCH(int, authorization);
        writeFile(m_path, bytes);
        {
            // Not delivering, so that nothing else moves while the file is read.
            DesktopNotificationCenter center(options(m_path, false));
            QVERIFY(center.isStateAvailable());
            QCOMPARE(pendingIdentifiers(center), pending);
            // The next change keeps everything that could be read, the stored permission too.
            QVERIFY(addAndWait(center,
                               request(QStringLiteral("new"), NotificationWallClockTimer::currentTime() + 60))
                        .ok());
        }
        // Decoded straight from the file, because the centre itself would answer denied without a
        // server, whatever is stored.
        QCOMPARE(int(decodeNotificationState(readFile(m_path)).state.authorization), authorization);
        DesktopNotificationCenter reloaded(options(m_path, false));
        // The new request comes behind those that were recovered, and these keep their order.
        QCOMPARE(pendingIdentifiers(reloaded), pending + QStringList{QStringLiteral("new")});
    }

    // A state a newer version wrote is left alone, and nothing is changed while it is there. Something that
    // is no state file at all (here a folder) is never written over either: it is kept aside, and the
    // centre starts from an empty state.
    void unreadableStateFileIsLeftAlone_data() {
        QTest::addColumn<bool>("directory");
        QTest::newRow("newer format") << false;
        QTest::newRow("not a file") << true;
    }

    void unreadableStateFileIsLeftAlone() {
        QFETCH(bool, directory);
        // Its header is well formed and only the version is higher, so it is the version and not
        // damage that keeps the centre away from it.
        const QByteArray newer = "{\"format\":\"varnik.notifications\",\"version\":2}\n{\"future\":true}\n";
        if (directory) {
            // Makes a folder under the very name of the state file.
            QVERIFY(QDir().mkpath(m_path));
            DesktopNotificationCenter center(options(m_path));
            QVERIFY(center.isStateAvailable());
            // Adding makes the centre write its state, so afterwards a real file has to stand
            // where the folder was.
            QVERIFY(addAndWait(center, request(QStringLiteral("x"), std::nullopt)).ok());
            const QFileInfo state(m_path);
            // The folder is renamed and not emptied, so the search is for a folder that begins
            // with the state file's name.
            const QStringList aside =
                state.dir().entryList({state.fileName() + QStringLiteral(".broken-*")}, QDir::Dirs);
            QCOMPARE(aside.size(), 1);
            QVERIFY(state.isFile());
            return;
        }
        writeFile(m_path, newer);

        // This centre would deliver, and the request below has no trigger, so it would change the
        // file at once if it were accepted.
        DesktopNotificationCenter center(options(m_path));
        QVERIFY(!center.isStateAvailable());
        const Status added = addAndWait(center, request(QStringLiteral("x"), std::nullopt));
        QVERIFY(!added.ok());
        QVERIFY(added.error().is(NotificationCenterError::stateUnavailable));
        (void)waitFor<Result<bool>>([&](auto done) {
            center.requestAuthorization(NotificationAuthorizationOption::alert, std::move(done));
        });
        // A removal has no way to report an error, so the unchanged bytes are what show that it
        // did nothing to the file.
        center.removePendingNotificationRequests({QStringLiteral("x")});
        QCOMPARE(readFile(m_path), newer);
    }
};

VARNIK_TEST_MAIN(DesktopNotificationCenterTests)
#include "tst_desktop_notification_center.moc"
