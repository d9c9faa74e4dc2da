// The editor's scenes as people review them: a heading over a table with its handles, a table with merged
// cells, the formatting panel over a selection, a code block with its language menu open, the "/" block
// menu and the "Insert Link" sheet, in the light and the dark palette. With VARNIK_EDITOR_SCENES naming a
// folder, each scene is also written there as a PNG (scripts/screenshots does so), the editor's window with
// the windows it opened drawn where they stand; the test itself checks only that each scene shows what it is
// for.
#include "App/AppTestSupport.h"
#include "App/SceneSupport.h"
#include "Features/Editor/FormattingPanel.h"
#include "Features/Editor/InsertLinkDialog.h"
#include "Features/Editor/RichTextEditor.h"
#include "Features/Editor/TableControlsView.h"
#include "RichText/CodeHighlighter.h"
#include "RichText/CodeSyntax.h"
#include "RichText/RichTextSerializer.h"
#include "RichText/RichTextTable.h"

#include <QDir>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QTest>
#include <QTextEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include <tuple>

using namespace varnik;
using namespace varnik::test;

namespace {

AttributedString body(const QString& text) {
    return RichTextSerializer::plainRichText(text);
}

// A table of `rows` x `columns` whose cells hold the given texts, row by row.
AttributedString filledTable(int rows, int columns, const QStringList& cells) {
    AttributedString table = RichTextTable::make(rows, columns);
    // Each empty cell is one line feed, the table's paragraph follows; filling from the end keeps the
    // earlier offsets.
    for (qsizetype at = qsizetype(rows) * columns - 1; at >= 0; --at) {
        if (at < cells.size() && !cells[at].isEmpty())
            table.replace(TextRange{at, 0}, AttributedString(cells[at], table.attributesAt(at)));
    }
    return table;
}

struct Scene {
    // With `onChooseType`, an empty editor offers the "/" block menu.
    explicit Scene(const AttributedString& text, QSize size = QSize(560, 320),
                   std::function<void(EntryType)> onChooseType = {}) {
        window.resize(size);
        // Room above on the screen, where the formatting panel goes.
        window.move(40, 120);
        window.setAutoFillBackground(true);
        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(20, 20, 20, 20);
        editor = new RichTextEditor({.placeholder = QString(),
                                     .onChooseType = std::move(onChooseType),
                                     .textContainerInset = QMargins(6, 6, 6, 6)},
                                    &window);
        layout->addWidget(editor);
        window.show();
        (void)QTest::qWaitForWindowExposed(&window);
        QApplication::setActiveWindow(&window);
        editor->setText(text);
        editor->textView().setFocus();
        settle();
    }
    void settle() {
        for (int turn = 0; turn < 4; ++turn) {
            QCoreApplication::processEvents();
            QTest::qWait(1);
        }
    }
    // The window with the given windows of its own drawn over it where they stand on the screen.
    void save(const QString& name, const QList<QWidget*>& overlays = {}) {
        QVERIFY(saveScene(window, "VARNIK_EDITOR_SCENES", name, overlays,
                          {.margin = 12, .background = QPalette::Mid}));
    }

    QWidget window;
    RichTextEditor* editor = nullptr;
};

QMenu* shownMenu() {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* menu = qobject_cast<QMenu*>(widget); menu && menu->isVisible())
            return menu;
    }
    return nullptr;
}

} // namespace

class EditorScenesTests : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void scenes_data() { addAppearanceRows(); }
    void scenes() {
        QFETCH(bool, dark);
        const QString suffix = useAppearance(dark);

        {
            AttributedString text =
                RichTextSerializer::applyingHeading(HeadingLevel::one, body("Packing list\n"));
            text.append(filledTable(
                3, 3, {"Item", "Who", "Packed", "Tent", "Ana", "yes", "Stove", "Ben", "not yet"}));
            Scene scene(text, QSize(560, 300));
            // The caret in the middle cell: its outline, the handles and the plus buttons show.
            const qsizetype cell = scene.editor->text().string().indexOf(QStringLiteral("Ana"));
            scene.editor->setSelectedRange(TextRange{cell + 1, 0});
            scene.settle();
            auto* controls = scene.editor->findChild<TableControlsView*>();
            QVERIFY(controls && controls->isVisible());
            QCOMPARE(controls->cells().size(), 9);
            scene.save(QStringLiteral("editor-table") + suffix);
        }
        {
            // A table with merged cells, as stored text from other applications may hold: the grid lines
            // run only between different cells.
            const std::shared_ptr<const TextTable> table = RichTextTable::newTable(4);
            AttributedString text = body("Week plan\n");
            const QList<std::tuple<int, int, int, int, QString>> cells = {
                {0, 0, 1, 2, "Monday and Tuesday\n"},
                {0, 2, 1, 1, "Wednesday\n"},
                {0, 3, 3, 1, "Trip\n"},
                {1, 0, 2, 1, "Garden\n"},
                {1, 1, 1, 1, "Shop\n"},
                {1, 2, 1, 1, "Cook\n"},
                {2, 1, 1, 2, "Visit Ana\n"},
                {3, 0, 1, 4, "Rest\n"}};
            for (const auto& [row, column, rs, cs, string] : cells) {
                auto block = RichTextTable::newCellBlock(table, row, column);
                block->rowSpan = rs;
                block->columnSpan = cs;
                TextAttributes attributes = body(" ").attributesAt(0);
                attributes.paragraphStyle = ParagraphStyle{};
                attributes.paragraphStyle->textBlocks = {block};
                text.append(string, attributes);
            }
            text.append(body("Bring the map."));
            Scene scene(text, QSize(600, 330));
            scene.save(QStringLiteral("editor-table-merged") + suffix);
        }
        {
            Scene scene(body("Pack the tent, the stove and two sleeping bags before Friday."));
            const qsizetype from = scene.editor->text().string().indexOf(QStringLiteral("the stove"));
            QVERIFY(scene.editor->textView().hasFocus());
            // Drawn before the next turn of the event loop: the offscreen platform takes the activation
            // from the window when the panel shows, which a desktop's window manager does not.
            scene.editor->setSelectedRange(TextRange{from, 9});
            scene.editor->showFormatting();
            FormattingPanel* panel = scene.editor->formattingPanel();
            QVERIFY(panel && panel->isVisible());
            scene.save(QStringLiteral("editor-formatting-panel") + suffix, {panel});
        }
        {
            // The code in its colours, which an editor shows once the highlighter is prepared.
            CodeHighlighter::sharedPrepared().waitForFinished();
            Scene scene(CodeSyntax::applying(
                QStringLiteral("javascript"), true,
                body(QStringLiteral("const total = items.reduce((sum, item) => sum + item.price, 0);\n"
                                    "console.log(total);"))));
            QToolButton* language = nullptr;
            for (auto* button : scene.editor->findChildren<QToolButton*>()) {
                if (button->accessibleName() == QStringLiteral("Code language"))
                    language = button;
            }
            QVERIFY(language && language->isVisible());
            QTest::mousePress(language, Qt::LeftButton);
            scene.settle();
            QMenu* menu = shownMenu();
            QVERIFY(menu);
            QVERIFY(menu->actions().size() > 3);
            scene.save(QStringLiteral("editor-code-language") + suffix, {menu});
            menu->close();
            scene.settle();
        }
        {
            // "/" in an empty editor: the block menu, each item with its symbol.
            Scene scene(body(QString()), QSize(560, 300), [](EntryType) {});
            QTest::keyClick(&scene.editor->textView(), Qt::Key_Slash);
            scene.settle();
            QMenu* menu = shownMenu();
            QVERIFY(menu);
            QCOMPARE(menu->actions().size(), 7);
            scene.save(QStringLiteral("editor-block-menu") + suffix, {menu});
            menu->close();
            scene.settle();
        }
        {
            Scene scene(body("Directions to the campsite are on the park's page."));
            const qsizetype from = scene.editor->text().string().indexOf(QStringLiteral("park's page"));
            scene.editor->setSelectedRange(TextRange{from, 11});
            scene.settle();
            scene.editor->showLinkSheet();
            scene.settle();
            auto* sheet = scene.window.findChild<InsertLinkDialog*>();
            QVERIFY(sheet && sheet->isVisible());
            auto* address = sheet->findChild<QLineEdit*>();
            QVERIFY(address);
            QTest::keyClicks(address, "example.org/campsite");
            scene.settle();
            scene.save(QStringLiteral("editor-link-sheet") + suffix, {sheet});
            sheet->reject();
            scene.settle();
        }
    }
};

VARNIK_WIDGET_TEST_MAIN(EditorScenesTests)
#include "tst_editor_scenes.moc"
