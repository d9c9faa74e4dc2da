// Names that come from people or files are shown as written wherever Qt reads a text as markup when it looks
// like markup, as tool tips do.
#include "App/AppTestSupport.h"
#include "Features/Common/PlainTextMarkup.h"
#include "Features/Completed/CompletedTodoRow.h"
#include "Features/EntryRows/AttachmentChipView.h"
#include "Support/ShownText.h"

#include <QContextMenuEvent>
#include <QMenu>
#include <QTextDocument>
#include <QToolButton>

using namespace varnik;

namespace {

// Lists the root's own tip first, even when it is empty, then the non-empty tips of its
// descendants, each as a reader would see it. Comparing the whole list also catches a tip nobody
// expected.
QStringList shownToolTips(const QWidget& root) {
    QStringList tips{test::shownText(root.toolTip())};
    for (const QWidget* child : root.findChildren<QWidget*>()) {
        if (!child->toolTip().isEmpty())
            tips.append(test::shownText(child->toolTip()));
    }
    return tips;
}

} // namespace

class PlainTextMarkupTests : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The tool tip tests below reuse these rows, so a name added here is tried in all three
    // places.
    void namesAreShownAsWritten_data() {
        QTest::addColumn<QString>("name");
        QTest::newRow("an image tag") << R"(<img src="/usr/share/pixmaps/debian-logo.png" width=4000>.png)";
        QTest::newRow("bold and an entity") << "<b>bold</b> &amp; co.txt";
        QTest::newRow("a link") << R"(<a href="https://example.com">x</a>)";
        QTest::newRow("spaces and a line break") << "<i>a  b\nc</i>";
        QTest::newRow("plain") << "notes.txt";
    }

    void namesAreShownAsWritten() {
        QFETCH(QString, name);
        // The round trip must give back the double space and the line break too, which markup
        // would otherwise collapse into single spaces.
        QCOMPARE(test::shownText(PlainTextMarkup::escaped(name)), name);
        // A name that Qt does not take for markup, such as "notes.txt", must come back unchanged,
        // as it would be shown literally.
        if (!Qt::mightBeRichText(name))
            QCOMPARE(PlainTextMarkup::escaped(name), name);
    }

    void attachmentToolTipsShowTheFileName_data() { namesAreShownAsWritten_data(); }
    void attachmentToolTipsShowTheFileName() {
        QFETCH(QString, name);
        // The slash and the line break go before the chip gets the name, so "<b>bold</b>" becomes
        // "<b>bold<b>", which still holds tags. The expected tips are built from the same
        // shortened name.
        const QString plainName = QString(name).remove(QLatin1Char('/')).remove(QLatin1Char('\n'));
        AttachmentChipView chip({.id = QUuid::createUuid(), .filename = plainName, .size = 10});
        QCOMPARE(shownToolTips(chip),
                 (QStringList{"Open a copy of " + plainName +
                                  ", or drag to reorder attachments or move to another entry.",
                              "Remove " + plainName}));
    }

    void completedTodoMenuToolTipsShowTheText_data() { namesAreShownAsWritten_data(); }
    void completedTodoMenuToolTipsShowTheText() {
        QFETCH(QString, name);
        TodoListItem item;
        item.entry.id = QUuid::createUuid();
        item.entry.type = EntryType::todo;
        item.entry.content = name;
        item.entry.isCompleted = true;
        CompletedTodoRow row({}, item, {});
        row.resize(400, 40);
        QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(10, 10), row.mapToGlobal(QPoint(10, 10)));
        // sendEvent delivers before it returns, so the menu can be looked up on the next line.
        QCoreApplication::sendEvent(&row, &event);
        QMenu* menu = row.findChild<QMenu*>();
        QVERIFY(menu);
        QStringList tips;
        for (const QAction* action : menu->actions()) {
            if (!action->isSeparator())
                tips.append(test::shownText(action->toolTip()));
        }
        // Closed before the comparison, because a failing QCOMPARE returns at once and would leave
        // the popup open.
        menu->close();
        QCOMPARE(tips, (QStringList{"Restore " + name, "Delete " + name}));
    }
};

VARNIK_WIDGET_TEST_MAIN(PlainTextMarkupTests)
#include "tst_plain_text_markup.moc"
