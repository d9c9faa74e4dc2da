/*
 * Checks how Qt key codes and modifier flags turn into X11 key symbols and modifier masks. The
 * table in symbols_data feeds symbols one row at a time, while modifiers tests combined flags
 * directly.
 */
#include "Platform/HotKeys/X11KeySymbols.h"
#include "Support/TestSupport.h"

using namespace varnik;

class X11KeySymbolsTests : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void symbols_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<std::optional<quint32>>("symbol");
        QTest::newRow("Space") << int(Qt::Key_Space) << std::optional<quint32>(0x20);
        // Qt::Key_K is 0x4b, the code of the capital letter, but the expected symbol is 0x6b, the
        // small letter.
        QTest::newRow("K: first level") << int(Qt::Key_K) << std::optional<quint32>('k');
        QTest::newRow("comma") << int(Qt::Key_Comma) << std::optional<quint32>(0x2c);
        QTest::newRow("tilde") << int(Qt::Key_AsciiTilde) << std::optional<quint32>(0x7e);
        QTest::newRow("Return") << int(Qt::Key_Return) << std::optional<quint32>(0xff0d);
        QTest::newRow("keypad Enter") << int(Qt::Key_Enter) << std::optional<quint32>(0xff8d);
        QTest::newRow("F1") << int(Qt::Key_F1) << std::optional<quint32>(0xffbe);
        // Function keys run in sequence: F24 lies 23 past F1, and 0xffbe + 23 = 0xffd5.
        QTest::newRow("F24") << int(Qt::Key_F24) << std::optional<quint32>(0xffd5);
        QTest::newRow("Page Down") << int(Qt::Key_PageDown) << std::optional<quint32>(0xff56);
        // An empty optional means the key has no symbol to offer.
        QTest::newRow("modifier key") << int(Qt::Key_Control) << std::optional<quint32>();
    }
    void symbols() {
        QFETCH(int, key);
        QFETCH(std::optional<quint32>, symbol);
        QCOMPARE(X11KeySymbols::keySymbol(key), symbol);
    }

    void modifiers() {
        QCOMPARE(X11KeySymbols::modifierMask(Qt::ControlModifier | Qt::AltModifier), quint16(0x04 | 0x08));
        // The keypad flag adds no bit: 0x01 | 0x40 gives 0x41.
        QCOMPARE(X11KeySymbols::modifierMask(Qt::ShiftModifier | Qt::MetaModifier | Qt::KeypadModifier),
                 quint16(0x01 | 0x40));
    }
};

VARNIK_TEST_MAIN(X11KeySymbolsTests)
#include "tst_x11_key_symbols.moc"
