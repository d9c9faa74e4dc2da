// A widget's link goes to the desktop's handler when the desktop has one for the scheme, else to the
// application beside the host, started with the link.

#include "Support/TestSupport.h"
#include "VarnikWidget/Host/WidgetLinkOpener.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

using namespace varnik;

// Checks which route a custom-scheme link takes by giving the opener callbacks that only record
// their calls, so no program is started and no real desktop is asked. Each data row decides
// whether a handler exists and whether an executable lies in a fresh temporary folder. After one
// call to open(), the recorded lists show which route was taken and that the other stayed unused.
class WidgetLinkOpenerTests : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void linksReachTheApplication_data() {
        QTest::addColumn<bool>("handler");
        QTest::addColumn<bool>("applicationBeside");
        QTest::addColumn<bool>("started");
        QTest::newRow("the desktop has a handler") << true << true << false;
        QTest::newRow("no handler, the application beside the host") << false << true << true;
        // With neither route available the link is still handed to the desktop, so started is
        // false here as in the first row.
        QTest::newRow("no handler, no application") << false << false << false;
    }
    void linksReachTheApplication() {
        QFETCH(bool, handler);
        QFETCH(bool, applicationBeside);
        QFETCH(bool, started);
        QTemporaryDir folder;
        const QString application = folder.filePath(QStringLiteral("varnik"));
        if (applicationBeside) {
            QFile file(application);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("#!/bin/true\n");
            file.close();
            // The owner's execute bit marks the file as a program; the start callback below only
            // records, so the script never runs.
            QVERIFY(file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                        QFileDevice::ExeOwner));
        }
        QList<QUrl> openedByDesktop;
        QStringList askedSchemes;
        QList<QStringList> starts;
        // The first candidate does not exist, so a start is right only if the opener passes over
        // it and takes the second.
        const WidgetLinkOpener opener(
            {.hasHandler =
                 [&](const QString& scheme) {
                     askedSchemes << scheme;
                     return handler;
                 },
             .openWithDesktop =
                 [&](const QUrl& link) {
                     openedByDesktop << link;
                     return true;
                 },
             .start =
                 [&](const QString& program, const QStringList& arguments) {
                     starts << (QStringList{program} + arguments);
                     return true;
                 },
             .applicationCandidates = {folder.filePath(QStringLiteral("missing")), application}});
        const QUrl link(QStringLiteral("varnik://board/inbox"));
        // Must come before open(): Qt Test fails the test when an announced message does not
        // arrive, so this row also requires the warning.
        if (!handler && !applicationBeside)
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("no application")));
        QVERIFY(opener.open(link));
        // The handler is asked about exactly once, with the bare scheme and nothing of the path.
        QCOMPARE(askedSchemes, QStringList{QStringLiteral("varnik")});
        if (started) {
            const QStringList expected{application, QStringLiteral("varnik://board/inbox")};
            QCOMPARE(starts, QList<QStringList>{expected});
            QVERIFY(openedByDesktop.isEmpty());
        } else {
            QVERIFY(starts.isEmpty());
            QCOMPARE(openedByDesktop, QList<QUrl>{link});
        }
    }
};

VARNIK_TEST_MAIN(WidgetLinkOpenerTests)
#include "tst_widget_link_opener.moc"
