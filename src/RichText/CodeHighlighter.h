#pragma once

#include <QByteArray>
#include <QFuture>
#include <QHash>
#include <QList>
#include <QMutex>
#include <QString>

#include <optional>

typedef const struct OpaqueJSContext* JSContextRef;
typedef struct OpaqueJSContext* JSGlobalContextRef;

namespace varnik {

// One coloured run the highlighter reports, relative to the code it was given (UTF-16 units). Values are
// as the script gave them; callers check them against the code's length.
struct HighlightToken {
    qint64 location = 0;
    qint64 length = 0;
    QString scope;
    bool operator==(const HighlightToken&) const = default;
};

struct HighlighterLanguage {
    QString id;
    QString name;
    bool operator==(const HighlighterLanguage&) const = default;
};

// Highlight.js running in a JavaScriptCore context, with our adapter script. Calls are serialised by a
// mutex: the application calls it from the main thread, and builds and prepares the process's highlighter
// on a worker thread so that its first use never pauses the main thread. Results are cached by (language,
// code), so the normalisation that every read and write runs costs one script call per distinct code run.
class CodeHighlighter {
public:
    // Evaluates a console stub, the library and the adapter; unavailable when any of them is missing or
    // throws (logged once, here).
    CodeHighlighter(const std::optional<QByteArray>& librarySource,
                    const std::optional<QByteArray>& adapterSource);
    ~CodeHighlighter();
    CodeHighlighter(const CodeHighlighter&) = delete;
    CodeHighlighter& operator=(const CodeHighlighter&) = delete;

    // The process's highlighter, loaded from the bundled resources on first use and never rebuilt.
    static CodeHighlighter& shared();

    // The process's highlighter once it is built and prepared; null until then, and when it is unavailable.
    // Never waits: the first call starts building and preparing it on a worker thread.
    static CodeHighlighter* sharedIfPrepared();
    // Finishes once the process's highlighter is built and prepared (or found unavailable); starts both.
    static QFuture<void> sharedPrepared();

    bool isAvailable() const { return m_context != nullptr; }

    // Compiles every language of the library, as detection ("auto") goes through all of them: the script
    // does that on a language's first use, and for detection that first use takes far longer than a frame.
    // The lock is taken once per language, so another caller waits for one language at most.
    void prepare();

    // The library's languages in its own order; empty when unavailable or when the script's answer has
    // another shape.
    QList<HighlighterLanguage> libraryLanguages();

    // The runs for code in a language ("auto" detects it). Empty when unavailable or the script throws.
    QList<HighlightToken> highlight(const QString& code, const QString& language);

private:
    QList<HighlightToken> callHighlight(const QString& code, const QString& language);
    QByteArray callForJson(const char* function, const QList<QString>& arguments);

    JSGlobalContextRef m_context = nullptr;
    QMutex m_mutex;

    struct CacheKey {
        QString language;
        QString code;
        bool operator==(const CacheKey&) const = default;
    };
    friend size_t qHash(const CacheKey& key, size_t seed) { return qHashMulti(seed, key.language, key.code); }
    QHash<CacheKey, QList<HighlightToken>> m_cache;
    QList<CacheKey> m_cacheOrder;
    qsizetype m_cachedUnits = 0;
};

} // namespace varnik
