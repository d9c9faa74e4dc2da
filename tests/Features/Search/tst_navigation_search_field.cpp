// The search field as a person types in it: which keys become intents for the results (and are consumed,
// leaving the text and the insertion point alone) and which edit as in any field; and giving up the focus
// on a click elsewhere in its window, never on a click inside it.
#include "Features/Search/NavigationSearchFieldWidget.h"

#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

using namespace varnik;

namespace {

struct Fixture {
    QWidget window;
    NavigationSearchFieldWidget* field = new NavigationSearchFieldWidget(QStringLiteral("Search all boards"));
    QPushButton* other = new QPushButton(QStringLiteral("Other"));
    std::vector<BoardKeyboardAction> keys;

    Fixture() {
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(field);
        layout->addWidget(other);
        field->onKey = [this](const BoardKeyboardAction& action) { keys.push_back(action); };
        window.show();
        window.activateWindow();
    }
};

} // namespace

class NavigationSearchFieldTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void keys_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<std::optional<BoardKeyboardAction>>("action");
        QTest::addColumn<QString>("text"); // after the key, from "ab|c"
        using A = BoardKeyboardAction;
        const int none = Qt::NoModifier;
        QTest::newRow("down") << int(Qt::Key_Down) << none << std::optional(A::navigate(1)) << "abc";
        QTest::newRow("up") << int(Qt::Key_Up) << none << std::optional(A::navigate(-1)) << "abc";
        QTest::newRow("return") << int(Qt::Key_Return) << none << std::optional(A::edit()) << "abc";
        QTest::newRow("keypad enter")
            << int(Qt::Key_Enter) << int(Qt::KeypadModifier) << std::optional(A::edit()) << "abc";
        QTest::newRow("escape keeps the text")
            << int(Qt::Key_Escape) << none << std::optional(A::clearSelection()) << "abc";
        QTest::newRow("backspace edits") << int(Qt::Key_Backspace) << none << std::optional<A>() << "ac";
        QTest::newRow("letters edit") << int(Qt::Key_X) << none << std::optional<A>() << "abxc";
        QTest::newRow("shift down selects")
            << int(Qt::Key_Down) << int(Qt::ShiftModifier) << std::optional<A>() << "abc";
        QTest::newRow("left moves the cursor") << int(Qt::Key_Left) << none << std::optional<A>() << "abc";
    }
    void keys() {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(std::optional<BoardKeyboardAction>, action);
        QFETCH(QString, text);
        Fixture f;
        f.field->setText(QStringLiteral("abc"));
        f.field->setCursorPosition(2);
        QTest::keyClick(f.field, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QCOMPARE(f.keys.size(), action ? std::size_t(1) : std::size_t(0));
        if (action)
            QCOMPARE(f.keys.front(), *action);
        QCOMPARE(f.field->text(), text);
        if (action)
            QCOMPARE(f.field->cursorPosition(), 2);
    }

    void clicksElsewhereEndEditing() {
        Fixture f;
        QVERIFY(QTest::qWaitForWindowActive(&f.window));
        QTRY_VERIFY(f.field->hasFocus()); // taken when shown, without a click
        QTest::mouseClick(f.field, Qt::LeftButton, {}, f.field->rect().center());
        QVERIFY(f.field->hasFocus());
        QTest::mouseClick(f.other, Qt::RightButton, {}, f.other->rect().center());
        QVERIFY(!f.field->hasFocus());
        // Coming back to the window gives it the focus again.
        f.field->focusField();
        QTRY_VERIFY(f.field->hasFocus());
    }
};

QTEST_MAIN(NavigationSearchFieldTest)
#include "tst_navigation_search_field.moc"
