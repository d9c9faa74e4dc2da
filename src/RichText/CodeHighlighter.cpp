/*
 * Runs the bundled script library inside one JavaScriptCore context and turns its answers into
 * plain C++ values. The constructor keeps the context only if all three scripts load, so a null
 * context marks an unavailable object whose queries return empty results. Requests pass strings to
 * a global script function through callForJson(), and its JSON answer is checked and unpacked by
 * libraryLanguages() or callHighlight(). The mutex covers both the script context and the cache.
 * It is taken in prepare(), libraryLanguages() and highlight(); callHighlight() and callForJson()
 * expect it to be held already.
 */
#include "RichText/CodeHighlighter.h"

#include "Shared/Logging.h"

#include <JavaScriptCore/JavaScript.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutexLocker>
#include <QStringDecoder>
#include <QtConcurrent/QtConcurrentRun>

#include <cmath>

namespace varnik {

namespace {

// The cache keeps at most this much code (UTF-16 units) or this many runs; the oldest go first.
constexpr qsizetype cacheUnitBudget = 4'000'000;
// Bounds the entry count separately, since many tiny runs would hardly touch the unit budget: 512
// runs of 10 units are just 5,120 units.
constexpr qsizetype cacheEntryBudget = 512;

// What each language is tried on while it is prepared: a little of what most grammars know (an
// assignment, a call, a string, a number, a comment, a tag), so their common rules are compiled too.
constexpr char preparationSample[] = "x = f(\"a\", 1); // b\n<c d=\"e\">";

// Declared with var at the top level, so the object is a global that the scripts evaluated after
// it can see. It has to run first.
constexpr char consoleStub[] = "var console = { log: function () {}, error: function () {}, "
                               "warn: function () {}, info: function () {}, debug: function () {} };";

// Owns one reference to a script string: both create functions return a reference that the
// destructor gives back. Copying is deleted because two owners would release the same reference
// twice.
struct ScriptString {
    explicit ScriptString(QStringView text)
        : ref(JSStringCreateWithCharacters(reinterpret_cast<const JSChar*>(text.utf16()),
                                           size_t(text.size()))) {}
    explicit ScriptString(const char* text)
        : ref(JSStringCreateWithUTF8CString(text)) {}
    ~ScriptString() { JSStringRelease(ref); }
    ScriptString(const ScriptString&) = delete;
    ScriptString& operator=(const ScriptString&) = delete;
    JSStringRef ref;
};

// Copies the characters, so the result stays valid after the script string is released.
QString toQString(JSStringRef string) {
    return QString(reinterpret_cast<const QChar*>(JSStringGetCharactersPtr(string)),
                   qsizetype(JSStringGetLength(string)));
}

std::optional<QString> decodeUtf8(const QByteArray& bytes) {
    QStringDecoder decoder(QStringDecoder::Utf8);
    // decode() returns a lazy proxy; naming the type QString makes the conversion run here, before
    // hasError() is asked about it.
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

// The script's completion value is dropped; success means only that nothing was thrown. The engine
// writes to exception just when a script throws, hence the null start.
bool evaluate(JSGlobalContextRef context, const QString& source) {
    const ScriptString script(source);
    JSValueRef exception = nullptr;
    JSEvaluateScript(context, script.ref, nullptr, nullptr, 1, &exception);
    return exception == nullptr;
}

// Accepts whole numbers a double holds exactly: the limit lies just below 2^53, about 9.007e15. So
// 12.0 gives 12 and 12.5 gives nothing, while -3.0 passes, as the sign is left to the callers.
std::optional<qint64> integer(const QJsonValue& value) {
    if (!value.isDouble())
        return std::nullopt;
    const double number = value.toDouble();
    if (!std::isfinite(number) || std::floor(number) != number || std::abs(number) > 9.0e15)
        return std::nullopt;
    return qint64(number);
}

std::optional<QByteArray> readResource(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return file.readAll();
}

} // namespace

CodeHighlighter::CodeHighlighter(const std::optional<QByteArray>& librarySource,
                                 const std::optional<QByteArray>& adapterSource) {
    // A missing source and one that is not valid UTF-8 both end as nullopt here, so a single check
    // covers them.
    const auto library = librarySource ? decodeUtf8(*librarySource) : std::nullopt;
    const auto adapter = adapterSource ? decodeUtf8(*adapterSource) : std::nullopt;
    if (!library || !adapter) {
        qCWarning(logCodeSyntax, "Bundled code highlighter unavailable");
        return;
    }
    JSGlobalContextRef context = JSGlobalContextCreate(nullptr);
    if (!context) {
        qCWarning(logCodeSyntax, "Bundled code highlighter unavailable");
        return;
    }
    // The order matters and the first failure stops the chain: each script may use globals that an
    // earlier one defined.
    if (!evaluate(context, QString::fromLatin1(consoleStub)) || !evaluate(context, *library) ||
        !evaluate(context, *adapter)) {
        qCWarning(logCodeSyntax, "Bundled code highlighter failed to initialize");
        JSGlobalContextRelease(context);
        return;
    }
    // Set last, after every script has succeeded. The failure paths release the context themselves
    // and leave the member null, so the destructor has nothing to release for them.
    m_context = context;
}

CodeHighlighter::~CodeHighlighter() {
    if (m_context)
        JSGlobalContextRelease(m_context);
}

CodeHighlighter& CodeHighlighter::shared() {
    // Built once, safely under concurrent first use. Never destroyed, so no static teardown at exit can
    // release the script context after the engine's own state is gone.
    static CodeHighlighter* const instance =
        new CodeHighlighter(readResource(QStringLiteral(":/highlight/highlight.min.js")),
                            readResource(QStringLiteral(":/highlight/adapter.js")));
    return *instance;
}

QFuture<void> CodeHighlighter::sharedPrepared() {
    // The static starts the task once, and later calls get the same future.
    static const QFuture<void> preparation = QtConcurrent::run([] { shared().prepare(); });
    return preparation;
}

CodeHighlighter* CodeHighlighter::sharedIfPrepared() {
    // Tested before shared() is called, because shared() would block while the worker thread is
    // still constructing the object.
    if (!sharedPrepared().isFinished())
        return nullptr;
    CodeHighlighter& highlighter = shared();
    return highlighter.isAvailable() ? &highlighter : nullptr;
}

void CodeHighlighter::prepare() {
    const QString sample = QString::fromLatin1(preparationSample);
    for (const auto& language : libraryLanguages()) {
        // QMutex is not recursive. libraryLanguages() has already released the lock when the loop
        // body runs, and this one ends with each iteration.
        QMutexLocker lock(&m_mutex);
        // The answer is discarded, as the compiling inside the script is what counts. Going round
        // highlight() also keeps the sample out of the cache.
        callForJson("varnikHighlight", {sample, language.id});
    }
    {
        // Detection itself, over the languages now compiled.
        QMutexLocker lock(&m_mutex);
        callForJson("varnikHighlight", {sample, QStringLiteral("auto")});
    }
}

// The caller must hold the mutex. Every failure gives an empty array, which parses to a document
// that is not an array, so callers need no separate error path.
QByteArray CodeHighlighter::callForJson(const char* function, const QList<QString>& arguments) {
    // Calls a global function and hands back its result as JSON; one crossing of the engine boundary
    // however many runs the result holds.
    if (!m_context)
        return {};
    JSObjectRef global = JSContextGetGlobalObject(m_context);
    const ScriptString name(function);
    JSValueRef exception = nullptr;
    const JSValueRef value = JSObjectGetProperty(m_context, global, name.ref, &exception);
    if (exception || !value || !JSValueIsObject(m_context, value))
        return {};
    JSObjectRef callable = JSValueToObject(m_context, value, &exception);
    if (exception || !callable || !JSObjectIsFunction(m_context, callable))
        return {};

    std::vector<JSValueRef> values;
    values.reserve(size_t(arguments.size()));
    for (const auto& argument : arguments) {
        const ScriptString text(argument);
        values.push_back(JSValueMakeString(m_context, text.ref));
    }
    const JSValueRef result =
        JSObjectCallAsFunction(m_context, callable, nullptr, values.size(), values.data(), &exception);
    if (exception || !result)
        return {};
    JSStringRef json = JSValueCreateJSONString(m_context, result, 0, &exception);
    if (exception || !json)
        return {};
    const QString text = toQString(json);
    JSStringRelease(json);
    return text.toUtf8();
}

// Strict about types, lenient about absent keys: an entry that is no object, or has a value that
// is no string, empties the whole list, while an object without an id or name is skipped alone. So
// {"id":"c"} is left out, but {"id":"c","name":5} discards everything.
QList<HighlighterLanguage> CodeHighlighter::libraryLanguages() {
    QMutexLocker lock(&m_mutex);
    const QJsonDocument document = QJsonDocument::fromJson(callForJson("varnikLanguages", {}));
    QList<HighlighterLanguage> result;
    if (!document.isArray())
        return result;
    for (const auto& item : document.array()) {
        if (!item.isObject())
            return {};
        const QJsonObject object = item.toObject();
        for (auto it = object.begin(); it != object.end(); ++it) {
            if (!it.value().isString())
                return {};
        }
        if (object.isEmpty() || !object.contains(QLatin1String("id")) ||
            !object.contains(QLatin1String("name")))
            continue;
        result.append(HighlighterLanguage{object.value(QLatin1String("id")).toString(),
                                          object.value(QLatin1String("name")).toString()});
    }
    return result;
}

QList<HighlightToken> CodeHighlighter::callHighlight(const QString& code, const QString& language) {
    const QJsonDocument document = QJsonDocument::fromJson(callForJson("varnikHighlight", {code, language}));
    QList<HighlightToken> tokens;
    if (!document.isArray())
        return tokens;
    const QJsonArray array = document.array();
    tokens.reserve(array.size());
    for (const auto& item : array) {
        // An item that is no object becomes an empty one here, fails the checks below and is
        // dropped alone; the other tokens are kept.
        const QJsonObject object = item.toObject();
        const auto location = integer(object.value(QLatin1String("location")));
        const auto length = integer(object.value(QLatin1String("length")));
        const QJsonValue scope = object.value(QLatin1String("scope"));
        if (location && length && scope.isString())
            tokens.append(HighlightToken{*location, *length, scope.toString()});
    }
    return tokens;
}

QList<HighlightToken> CodeHighlighter::highlight(const QString& code, const QString& language) {
    if (!m_context)
        return {};
    // Held across the script call too, so a second thread asking for the same code waits and then
    // finds the cached answer.
    QMutexLocker lock(&m_mutex);
    const CacheKey key{language, code};
    if (const auto found = m_cache.constFind(key); found != m_cache.cend())
        return *found;

    QList<HighlightToken> tokens = callHighlight(code, language);
    // Makes room before inserting. With 3,999,000 units cached, a new run of 2,000 would reach
    // 4,001,000, so the oldest entries go until it fits. Age means insertion order; a cache hit
    // does not renew an entry.
    while (!m_cacheOrder.isEmpty() &&
           (m_cachedUnits + code.size() > cacheUnitBudget || m_cacheOrder.size() >= cacheEntryBudget)) {
        const CacheKey oldest = m_cacheOrder.takeFirst();
        m_cachedUnits -= oldest.code.size();
        m_cache.remove(oldest);
    }
    // Code larger than the whole budget is returned uncached. Otherwise the map, the order list
    // and the unit count must change together, or eviction would miscount.
    if (code.size() <= cacheUnitBudget) {
        m_cache.insert(key, tokens);
        m_cacheOrder.append(key);
        m_cachedUnits += code.size();
    }
    return tokens;
}

} // namespace varnik
