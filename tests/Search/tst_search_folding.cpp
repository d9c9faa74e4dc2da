// Every way a search reaches the stored texts finds the same rows in the same order as the rule applied to
// each text as a string: the first search of a store just opened (the engine tests each text while it reads),
// the searches after it (a folded copy kept in memory) and a search while the context holds unsaved changes
// (the context's own records).
#include "Services/SearchCorpusCache.h"
#include "Services/SearchService.h"
#include "Services/ServiceFixtures.h"
#include "Support/TestSupport.h"

#include <QFile>
#include <QSignalSpy>

using namespace varnik;
using namespace varnik::test;

namespace {

// Texts whose folding is not plain ASCII case, spread over two boards in an order the store does not hold
// them in (sort orders fall as they are written).
const QStringList texts = {
    QString::fromUtf8("Café crème"),
    QStringLiteral("CAFE CREME"),
    QString::fromUtf8("Cafe\u0301 au lait"),
    QString::fromUtf8("Straße"),
    QStringLiteral("STRASSE"),
    QString::fromUtf8("strasse und Maß"),
    QString::fromUtf8("Ångström"),
    QString::fromUtf8("ÅNGSTRÖM"),
    QString::fromUtf8("东京タワー"),
    QString::fromUtf8("東京 and 東京"),
    QString::fromUtf8("party 🎉 time"),
    QString::fromUtf8("😀😃 faces"),
    QString::fromUtf8("ΣΊΣΥΦΟΣ"),
    QString::fromUtf8("σίσυφος"),
    QString::fromUtf8("İstanbul"),
    QString::fromUtf8("ǅemal"),
    QStringLiteral("Garden TAX return"),
    QString::fromUtf8("garden tax café"),
    QString(),
    QStringLiteral("plain words only"),
};

QList<SearchResult::ID> ids(const SearchResults& results) {
    QList<SearchResult::ID> got;
    for (std::size_t row = 0; row < results.size(); ++row)
        got.append(results.id(row));
    return got;
}

QStringList contents(const SearchResults& results) {
    QStringList got;
    for (const SearchResult& row : results)
        got.append(row.content);
    return got;
}

} // namespace

class SearchFoldingTests : public QObject {
    Q_OBJECT

    QString m_path;

private Q_SLOTS:
    void initTestCase() {
        m_path = homePath(QStringLiteral("folding.store"));
        QFile::remove(m_path);
        ModelConfiguration configuration;
        configuration.url = m_path;
        auto container = ModelContainer::create(configuration);
        QVERIFY(container);
        auto context = (*container)->makeContext();
        BoardTable boards;
        boards.add(*context, {"A 1 0", "B 2 1"});
        EntryTable entries;
        QStringList specs;
        for (qsizetype i = 0; i < texts.size(); ++i) {
            specs.append(QStringLiteral("e%1 %2 text %3").arg(i).arg(i % 3 == 0 ? "B" : "A").arg(100 - i));
        }
        specs.append(QStringLiteral("qqq A text 1000")); // no query finds it
        entries.add(*context, boards, specs);
        for (qsizetype i = 0; i < texts.size(); ++i)
            entries[QStringLiteral("e%1").arg(i)]->setContent(texts[i]);
        QVERIFY(context->save());
    }

    void everyPathFindsWhatTheRuleFinds_data() {
        QTest::addColumn<QString>("query");
        for (const char* query :
             {"cafe",     "CRÈME",   "café au",  "straße", "strasse",    "ß",       "MASS",
              "angstrom", "ÅNG",     "東京",     "タワー", "🎉",          "party 🎉", "😃",
              "σισυφος",  "ΣΊΣΥΦΟΣ", "istanbul", "ǆ",      "garden tax", "e",       "nothing"})
            QTest::newRow(query) << QString::fromUtf8(query);
    }
    void everyPathFindsWhatTheRuleFinds() {
        QFETCH(QString, query);
        QStringList expected;
        for (const QString& text : texts) {
            if (SearchService::matches(text, query))
                expected.append(text);
        }
        expected.sort();

        ModelConfiguration configuration;
        configuration.url = m_path;
        auto container = ModelContainer::create(configuration);
        QVERIFY(container);
        auto context = (*container)->makeContext();
        QSignalSpy copied(&SearchCorpusCache::of(*context), &SearchCorpusCache::copyReady);

        const auto first = SearchService{*context}.search(query);
        QVERIFY(first);
        QStringList found = contents(*first);
        found.sort();
        QCOMPARE(found, expected);

        QVERIFY(copied.wait());
        const auto kept = SearchService{*context}.search(query);
        QVERIFY(kept);
        QCOMPARE(ids(*kept), ids(*first));

        // An unsaved change that no query matches: the context's own records are searched.
        auto spare = context->fetch(
            EntryFetch{EntryPredicate::equal(EntryField::content, QStringLiteral("qqq")), {}, {}});
        QVERIFY(spare && spare->size() == 1);
        spare->front()->setContent(QStringLiteral("qqqq"));
        QVERIFY(context->hasChanges());
        const auto unsaved = SearchService{*context}.search(query);
        QVERIFY(unsaved);
        QCOMPARE(ids(*unsaved), ids(*first));
    }
};

VARNIK_TEST_MAIN(SearchFoldingTests)
#include "tst_search_folding.moc"
