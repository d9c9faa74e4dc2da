/*
 * Supplies backup tests with stores, encoded bytes and a ready document whose ids and times are
 * the same on each call. The byte helpers feed smallDocument, which links its entries to its
 * boards by fixed ids. Set-up that fails ends the program through qFatal, so callers get plain
 * values with no error to check; await instead reports a timeout in its result.
 */
#pragma once

#include "Models/Board.h"
#include "Models/Entry.h"
#include "Persistence/ModelContainer.h"
#include "Persistence/ModelContext.h"
#include "RichText/RichTextSerializer.h"
#include "Services/Backup/BackupDocument.h"
#include "Services/Backup/BackupService.h"
#include "Shared/EntryAttachment.h"
#include "Shared/EntryAttachmentPropertyList.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFuture>
#include <QTest>

namespace varnik::test {

// An empty path gives a store in memory; any other path is used as the store's location. Passing
// allowsSave as false opens a store that is not meant to be written.
inline std::shared_ptr<ModelContainer> openContainer(const QString& path = {}, bool allowsSave = true,
                                                     std::optional<QString> cloud = std::nullopt) {
    ModelConfiguration configuration;
    configuration.isStoredInMemoryOnly = path.isEmpty();
    configuration.url = path;
    configuration.allowsSave = allowsSave;
    configuration.cloudKitContainerIdentifier = std::move(cloud);
    auto container = ModelContainer::create(configuration);
    if (!container)
        qFatal("cannot open a store: %s", qPrintable(container.error().errorDescription()));
    return *container;
}

// Spins the event loop until the future finishes, so continuations on this thread can run.
template <class T> bool await(const QFuture<T>& future, int milliseconds = 30000) {
    // Polls in slices of at most 20 ms until the future is done or the time is up. The result is
    // false after a timeout, so the caller has to check it before reading the future.
    QDeadlineTimer deadline(milliseconds);
    while (!future.isFinished() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return future.isFinished();
}

// Writes n as eight hexadecimal digits in front of a fixed tail: fixedId(10) begins with 0000000a
// and fixedId(900) with 00000384. Equal numbers give equal ids, which is how records refer to each
// other.
inline QUuid fixedId(int n) {
    return QUuid(QStringLiteral("%1-0000-4000-8000-000000000000").arg(n, 8, 16, QLatin1Char('0')));
}

inline QByteArray richTextBytes(const QString& text) {
    auto bytes = RichTextSerializer::encode(RichTextSerializer::plainRichText(text));
    if (!bytes)
        qFatal("cannot encode rich text");
    return *bytes;
}

inline QByteArray attachmentBytes() {
    auto bytes =
        EntryAttachment::encode({EntryAttachment{fixedId(900), QStringLiteral("notes.txt"), "hello"}});
    // encode can fail or succeed with no bytes, so both layers are checked before the double
    // dereference.
    if (!bytes || !*bytes)
        qFatal("cannot encode attachments");
    return **bytes;
}

// A well-formed stored list that breaks the limits: one file of 10 MiB and one byte.
inline QByteArray oversizedAttachmentBytes() {
    // Uses the list writer directly instead of the encode call above, so that the one byte over
    // maximumFileSize ends up in well-formed data.
    auto bytes = AttachmentPropertyList::write({EntryAttachment{
        fixedId(901), QStringLiteral("big.bin"), QByteArray(EntryAttachment::maximumFileSize + 1, 'b')}});
    if (!bytes)
        qFatal("cannot write attachments");
    return *bytes;
}

// A small valid document: the Inbox, an archived board with an icon, a text entry with formatted text and
// an attachment, a scheduled todo and a completed todo.
inline BackupDocument smallDocument() {
    BackupDocument d;
    // The fractions used here, .25, .5 and .125, are exact in binary, so times can be compared for
    // equality after a round trip.
    d.exportedAt = 800'000'000.25;
    d.appVersion = QStringLiteral("1.2.3");
    BackupDocument::BoardRecord inbox;
    inbox.id = fixedId(1);
    inbox.name = QStringLiteral("Inbox");
    inbox.createdAt = 1000;
    inbox.updatedAt = 2000;
    inbox.sortOrder = 0;
    inbox.isSystem = true;
    inbox.systemIdentifier = QStringLiteral("inbox");
    inbox.isArchived = false;
    BackupDocument::BoardRecord work;
    work.id = fixedId(2);
    work.name = QStringLiteral("Work / Ops");
    work.createdAt = -5.5;
    work.updatedAt = 3000.125;
    work.sortOrder = 1;
    work.icon = QStringLiteral("folder.fill");
    work.iconColor = QStringLiteral("blue");
    work.isArchived = true;
    d.boards = {inbox, work};

    BackupDocument::EntryRecord note;
    note.id = fixedId(10);
    note.boardID = inbox.id;
    note.type = EntryType::text;
    // The plain content stays empty; this entry's text is in richTextData alone.
    note.content = QString();
    note.richTextData = richTextBytes(QStringLiteral("Formatted"));
    note.attachmentData = attachmentBytes();
    note.createdAt = 10;
    note.updatedAt = 11;
    note.sortOrder = 0;
    BackupDocument::EntryRecord todo;
    todo.id = fixedId(11);
    todo.boardID = work.id;
    todo.type = EntryType::todo;
    // Quotes, a line break, a tab and a character outside ASCII make a writer escape and encode
    // the text properly.
    todo.content = QStringLiteral("Call \"Ana\"\n\tsoon ✓");
    todo.createdAt = 12;
    todo.updatedAt = 13;
    // Order is counted within a board: this is the first entry of its board, while the Inbox holds
    // entries 0 and 1.
    todo.sortOrder = 0;
    todo.dueDate = 90'000;
    todo.dueStartDate = 86'400;
    todo.reminderDate = 80'000;
    BackupDocument::EntryRecord done;
    done.id = fixedId(12);
    done.boardID = inbox.id;
    done.type = EntryType::todo;
    done.content = QStringLiteral("Done");
    done.createdAt = 14;
    done.updatedAt = 15;
    done.sortOrder = 1;
    // The flag and the completion time are set together, so the record does not contradict itself.
    done.isCompleted = true;
    done.completedAt = 16;
    done.dueDay = 20260105;
    d.entries = {note, todo, done};
    return d;
}

} // namespace varnik::test
