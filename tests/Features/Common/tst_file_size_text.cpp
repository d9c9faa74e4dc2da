// Sizes of files as people read them: counts of bytes in the language's plural forms, larger sizes in units.
#include "App/AppTestSupport.h"
#include "Features/Common/FileSizeText.h"
#include "Features/EntryRows/AttachmentChipView.h"

#include <QLabel>
#include <QTranslator>

using namespace varnik;

namespace {

// A language with three plural forms for whole numbers.
class PolishTranslator final : public QTranslator {
public:
    // Answers for the byte count message alone; the empty string for anything else tells Qt that
    // there is no translation here. The plural forms sit inside the message, so the count that Qt
    // passes as the last argument is not used.
    QString translate(const char* context, const char* source, const char*, int) const override {
        if (qstrcmp(context, "Varnik") == 0 &&
            qstrcmp(source, "{0, plural, one {# byte} other {# bytes}}") == 0)
            return QString::fromUtf8(
                "{0, plural, one {# bajt} few {# bajty} many {# bajtów} other {# bajta}}");
        return {};
    }
    // With no file loaded the base class would call itself empty, and installTranslator reports
    // failure for an empty translator.
    bool isEmpty() const override { return false; }
};

} // namespace

class FileSizeTextTests : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs init and cleanup around every data row, so a test may change the default locale
    // without restoring it.
    void init() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
    void cleanup() { QLocale::setDefault(QLocale::c()); }

    void english_data() {
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<QString>("text");
        QTest::newRow("none") << qint64(0) << "0 bytes";
        QTest::newRow("one") << qint64(1) << "1 byte";
        QTest::newRow("two") << qint64(2) << "2 bytes";
        QTest::newRow("just under a kilobyte") << qint64(999) << "999 bytes";
        QTest::newRow("a kilobyte") << qint64(1000) << "1.0 kB";
        // Units step by 1000: 10,485,760 / 1,000,000 is 10.48576, rounded to 10.5.
        QTest::newRow("the largest file") << qint64(10'485'760) << "10.5 MB";
    }
    void english() {
        QFETCH(qint64, bytes);
        QFETCH(QString, text);
        QCOMPARE(FileSizeText::of(bytes), text);
    }

    void pluralFormsOfTheLanguage_data() {
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<QString>("text");
        QTest::newRow("one") << qint64(1) << QString::fromUtf8("1 bajt");
        QTest::newRow("few") << qint64(2) << QString::fromUtf8("2 bajty");
        QTest::newRow("many") << qint64(5) << QString::fromUtf8("5 bajtów");
        // Polish uses "few" for numbers ending in 2 to 4 except 12 to 14, so 22 goes with 2, while
        // 12 goes with 5.
        QTest::newRow("few again") << qint64(22) << QString::fromUtf8("22 bajty");
        QTest::newRow("many, teens") << qint64(12) << QString::fromUtf8("12 bajtów");
    }
    void pluralFormsOfTheLanguage() {
        QFETCH(qint64, bytes);
        QFETCH(QString, text);
        // Both halves are needed: the locale decides which plural form a number takes, and the
        // translator supplies the words.
        QLocale::setDefault(QLocale(QLocale::Polish, QLocale::Poland));
        PolishTranslator polish;
        QCoreApplication::installTranslator(&polish);
        const QString shown = FileSizeText::of(bytes);
        QCoreApplication::removeTranslator(&polish);
        QCOMPARE(shown, text);
    }

    // The attachment's chip says it.
    void aOneByteAttachmentReadsOneByte() {
        AttachmentChipView chip({.id = QUuid::createUuid(), .filename = QStringLiteral("a.txt"), .size = 1});
        QStringList texts;
        for (const QLabel* label : chip.findChildren<QLabel*>())
            texts.append(label->text());
        // One label must read exactly "1 byte"; on failure the message lists every label's text.
        QVERIFY2(texts.contains(QStringLiteral("1 byte")), qPrintable(texts.join(QStringLiteral(" | "))));
    }
};

VARNIK_WIDGET_TEST_MAIN(FileSizeTextTests)
#include "tst_file_size_text.moc"
