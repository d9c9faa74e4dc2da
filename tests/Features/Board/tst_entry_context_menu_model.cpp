/*
 * Checks which items an entry's context menu offers, in which order and which of them are enabled,
 * by filling in a plain model and reading the list it returns, with no menu on screen. The main
 * table flattens that list into short strings, so a row reads like the menu itself. The later
 * tests look inside the submenus, and some find them by their position in the text entry's menu,
 * so a change to that order affects them too.
 */
#include "Features/Board/EntryContextMenuModel.h"
#include "Support/TestSupport.h"

using namespace varnik;

namespace {

using Model = EntryContextMenuModel;
using Item = Model::Item;

// The menu as one line per top-level item: its title, "-" when disabled, "*" for a submenu; separators "|".
QStringList outline(const QList<Item>& items) {
    // Submenu children are left out, and the marks follow the title in a fixed order: a disabled
    // submenu reads "Move to Board…*-".
    QStringList lines;
    for (const Item& item : items) {
        if (item.kind == Item::Kind::separator) {
            lines.append(QStringLiteral("|"));
            continue;
        }
        lines.append(item.title + (item.kind == Item::Kind::submenu ? QStringLiteral("*") : QString()) +
                     (item.isEnabled ? QString() : QStringLiteral("-")));
    }
    return lines;
}

} // namespace

class EntryContextMenuModelTests : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void items_data() {
        QTest::addColumn<bool>("todo");
        QTest::addColumn<bool>("oversized");
        QTest::addColumn<bool>("editingThisRow");
        QTest::addColumn<bool>("editingElsewhere");
        QTest::addColumn<bool>("first");
        QTest::addColumn<bool>("last");
        QTest::addColumn<int>("destinations");
        QTest::addColumn<QStringList>("expected");

        // The positions in this row are relied on further down: "Turn into" is item 1 and "Move to
        // Board…" is item 6, separators included.
        QTest::newRow("text entry in the middle")
            << false << false << false << false << false << false << 1
            << QStringList{"Edit",    "Turn into*", "Convert to Todo", "|",
                           "Move Up", "Move Down",  "Move to Board…*", "|",
                           "Delete"};
        QTest::newRow("todo") << true << false << false << false << false << false << 1
                              << QStringList{"Edit",      "Convert to Text", "Complete", "|",     "Move Up",
                                             "Move Down", "Move to Board…*", "|",        "Delete"};
        // An oversized text loses "Turn into" altogether, while Edit and the conversion stay in
        // place but disabled. It can still be moved and deleted.
        QTest::newRow("oversized text") << false << true << false << false << false << false << 1
                                        << QStringList{"Edit-",     "Convert to Todo-", "|", "Move Up",
                                                       "Move Down", "Move to Board…*",  "|", "Delete"};
        // While its own row is edited, an entry keeps nothing but Edit enabled.
        QTest::newRow("todo edited in this row")
            << true << false << true << false << false << false << 1
            << QStringList{"Edit",       "Convert to Text-", "Complete-", "|",      "Move Up-",
                           "Move Down-", "Move to Board…*-", "|",         "Delete-"};
        // An edit in another row blocks the conversion and the moves, but this entry can still be
        // edited, completed or deleted.
        QTest::newRow("todo while another row is edited")
            << true << false << false << true << false << false << 1
            << QStringList{"Edit",       "Convert to Text-", "Complete", "|",     "Move Up-",
                           "Move Down-", "Move to Board…*-", "|",        "Delete"};
        // An open composer is given to the model in the same way as an edit in another row.
        QTest::newRow("text while composing")
            << false << false << false << true << false << false << 1
            << QStringList{"Edit",     "Turn into*-", "Convert to Todo-", "|",
                           "Move Up-", "Move Down-",  "Move to Board…*-", "|",
                           "Delete"};
        // The only entry is both first and last, so neither move is possible. With no other board
        // to go to, "Move to Board…" stays in the menu but is disabled.
        QTest::newRow("single entry, no other board")
            << true << false << false << false << true << true << 0
            << QStringList{"Edit",       "Convert to Text",  "Complete", "|",     "Move Up-",
                           "Move Down-", "Move to Board…*-", "|",        "Delete"};
    }
    void items() {
        QFETCH(bool, todo);
        QFETCH(bool, oversized);
        QFETCH(bool, editingThisRow);
        QFETCH(bool, editingElsewhere);
        QFETCH(bool, first);
        QFETCH(bool, last);
        QFETCH(int, destinations);
        QFETCH(QStringList, expected);
        Model model;
        model.type = todo ? EntryType::todo : EntryType::text;
        model.isOversized = oversized;
        model.isEditing = editingThisRow;
        // Any edit on the board rules out reordering. An edit elsewhere reaches the model through
        // this flag alone, since isEditing is about this row.
        model.canReorder = !editingThisRow && !editingElsewhere;
        model.canMoveUp = !first;
        model.canMoveDown = !last;
        for (int i = 0; i < destinations; ++i)
            model.destinationBoards.append({QUuid::createUuid(), QStringLiteral("Board %1").arg(i)});
        const QList<Item> items = model.items();
        QCOMPARE(outline(items), expected);
        // The outline doesn't show this flag, so it is checked apart: in every row the last item,
        // Delete, must be marked destructive.
        QVERIFY(items.last().isDestructive);
    }

    void turnIntoOffersTextCodeAndThreeHeadings() {
        Model model;
        model.canReorder = true;
        const Item turnInto = model.items().at(1);
        QStringList titles;
        for (const Item& child : turnInto.children)
            titles.append(child.title);
        QCOMPARE(titles, (QStringList{"Text", "Code Block", "Heading 1", "Heading 2", "Heading 3"}));
        // The child titled "Heading 2" is at index 3 and must carry level two, so that title and
        // effect agree.
        QCOMPARE(turnInto.children.at(3).headingLevel, std::optional(HeadingLevel::two));
    }

    // Board names are shown exactly as stored: no format specifiers read, no mnemonics.
    void boardNamesStayVerbatim() {
        Model model;
        model.canReorder = true;
        const QUuid id = QUuid::createUuid();
        model.destinationBoards.append({id, QStringLiteral("R&D %@ %1")});
        // Items that can't be used are disabled, not removed, so the board submenu is at index 6
        // although neither move is allowed here.
        const Item boards = model.items().at(6);
        QCOMPARE(boards.children.size(), 1);
        QCOMPARE(boards.children.front().title, QStringLiteral("R&D %@ %1"));
        // Qt reads a single & in an action's text as the mark of a mnemonic, so actionText()
        // doubles it while title keeps the stored name.
        QCOMPARE(boards.children.front().actionText(), QStringLiteral("R&&D %@ %1"));
        QCOMPARE(boards.children.front().boardID, id);
        QCOMPARE(boards.children.front().command, Model::Command::moveToBoard);
    }

    // No item carries keys, not even the moves: the list has its own.
    void itemsCarryNoKeys_data() {
        QTest::addColumn<bool>("todo");
        QTest::newRow("text entry") << false;
        QTest::newRow("todo") << true;
    }
    void itemsCarryNoKeys() {
        QFETCH(bool, todo);
        Model model;
        model.type = todo ? EntryType::todo : EntryType::text;
        // All moves are allowed and a board is given, so that the check covers enabled items and a
        // filled submenu.
        model.canReorder = model.canMoveUp = model.canMoveDown = true;
        model.destinationBoards.append({QUuid::createUuid(), QStringLiteral("B")});
        QList<Item> items = model.items();
        // Children are appended to the list being walked, so submenu items get checked in later
        // turns. The size is read again each time for that reason, and the walk ends because items
        // without children add nothing.
        for (qsizetype i = 0; i < items.size(); ++i) {
            items.append(items.at(i).children);
            // Qt menus show whatever follows a tab in an action's text as its shortcut, so a tab
            // would put keys beside the item.
            QVERIFY2(!items.at(i).actionText().contains(QLatin1Char('\t')),
                     qPrintable(items.at(i).actionText()));
        }
    }

    // A menu shows no more of a name than fits on a screen: a bounded prefix, however long the name.
    void longBoardNamesAreCut() {
        Model model;
        model.canReorder = true;
        model.destinationBoards.append({QUuid::createUuid(), QString(200'000, QLatin1Char('n'))});
        const Item boards = model.items().at(6);
        // The 200,000 letters come back as the first 1,000 and an ellipsis, 1,001 characters in
        // all.
        QCOMPARE(boards.children.front().title, QString(1'000, QLatin1Char('n')) + QChar(u'\u2026'));
    }
};

VARNIK_TEST_MAIN(EntryContextMenuModelTests)
#include "tst_entry_context_menu_model.moc"
