/*
 * Gives code inside formatted text its attributes and syntax colours. The centre is highlighted(),
 * which finds the code ranges, asks the highlighter for tokens, and rebuilds the text with a base
 * look plus token colours. applying() first turns arbitrary text into code and then passes it
 * there, while highlightAround() sends only the code runs in or next to a given range. With a null
 * highlighter the base look is still set and token colours are left out. The language list is
 * built once from the shared highlighter, so asking for it can wait for the script engine.
 */
#include "RichText/CodeSyntax.h"

#include "Shared/Translate.h"

#include <QCollator>
#include <QLocale>

#include <algorithm>

namespace varnik::CodeSyntax {

QList<Language> makeLanguages(const QList<HighlighterLanguage>& fromHighlighter) {
    QList<Language> result{{autoLanguage, tr("Automatic")}, {plainTextLanguage, tr("Plain Text")}};
    QList<Language> library;
    for (const auto& language : fromHighlighter) {
        // Entries without an id or name cannot be offered, and the plain text entry is already at
        // the front of the result, so the library's own would appear twice.
        if (language.id.isEmpty() || language.name.isEmpty() || language.id == plainTextLanguage)
            continue;
        library.append(language);
    }
    // The C locale's collator compares code points and ignores numeric mode; fall back to English then.
    const QLocale locale = QLocale().language() == QLocale::C ? QLocale(QLocale::English) : QLocale();
    QCollator collator(locale);
    // Compares digit sequences by value, so a name ending in 2 sorts before the same name ending
    // in 10. The stable sort below keeps the library's order for names that compare equal.
    collator.setNumericMode(true);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::stable_sort(library.begin(), library.end(), [&](const Language& a, const Language& b) {
        return collator.compare(a.name, b.name) < 0;
    });
    result.append(library);
    return result;
}

// Built on the first call and kept for the life of the process. If the highlighter is unavailable,
// the list holds just the two fixed entries from then on.
const QList<Language>& languages() {
    static const QList<Language> list = makeLanguages(CodeHighlighter::shared().libraryLanguages());
    return list;
}

QString title(const QString& id) {
    // The two the list always begins with, named without building the list: that needs the highlighter,
    // and choosing a code block must not wait for it.
    if (id == autoLanguage)
        return tr("Automatic");
    if (id == plainTextLanguage)
        return tr("Plain Text");
    for (const auto& language : languages()) {
        if (language.id == id)
            return language.name;
    }
    // An id that the list does not know gets the same title as automatic detection.
    return tr("Automatic");
}

// Only the part before the first dot decides, so "title.function" is coloured as "title", in blue.
// A scope that matches no group gets the ordinary label colour.
TextColor color(const QString& scope) {
    const qsizetype dot = scope.indexOf(u'.');
    const QStringView first = dot < 0 ? QStringView(scope) : QStringView(scope).left(dot);
    const auto is = [&](std::initializer_list<const char*> names) {
        return std::any_of(names.begin(), names.end(),
                           [&](const char* name) { return first == QLatin1String(name); });
    };
    if (is({"keyword", "selector-tag", "type"}))
        return TextColor::semantic(SemanticColor::systemPurple);
    if (is({"string", "regexp", "symbol", "bullet", "addition"}))
        return TextColor::semantic(SemanticColor::systemGreen);
    if (is({"number", "literal", "attr", "attribute"}))
        return TextColor::semantic(SemanticColor::systemOrange);
    if (is({"title", "built_in", "section"}))
        return TextColor::semantic(SemanticColor::systemBlue);
    if (is({"comment", "doctag"}))
        return TextColor::semantic(SemanticColor::secondaryLabel);
    if (is({"meta", "tag", "name", "variable"}))
        return TextColor::semantic(SemanticColor::systemPink);
    if (is({"deletion"}))
        return TextColor::semantic(SemanticColor::systemRed);
    return TextColor::semantic(SemanticColor::label);
}

namespace {

// Sets attributes but clears none: a block gets the flag and no background, inline code a
// background and no flag. Callers starting from existing attributes must reset both first, as
// madeCode() does.
void addCodeAttributes(TextAttributes& target, const QString& language, bool block) {
    target.font = TextFont::monospaced();
    target.codeLanguage = language;
    target.foregroundColor = TextColor::semantic(SemanticColor::label);
    if (block)
        target.codeBlock = true;
    else
        target.backgroundColor = TextColor::semantic(SemanticColor::quaternaryLabel);
}

} // namespace

TextAttributes attributes(const QString& language, bool block) {
    TextAttributes result;
    addCodeAttributes(result, language, block);
    return result;
}

namespace {

AttributedString madeCode(const QString& language, bool block, const AttributedString& text) {
    AttributedString copy = text;
    copy.modify(copy.wholeRange(), [&](TextAttributes& a) {
        // Cleared before the code attributes are added, since those set only one of the flag and
        // the background. Without this, a block turned into inline code would stay a block.
        a.codeBlock = false;
        a.backgroundColor.reset();
        a.link.reset();
        addCodeAttributes(a, language, block);
        // A fresh style replaces the whole previous one, so no other paragraph setting of the
        // source text carries over into the code.
        ParagraphStyle style;
        style.lineSpacing = block ? 3.0 : 0.0;
        a.paragraphStyle = style;
    });
    return copy;
}

} // namespace

AttributedString applying(const QString& language, bool block, const AttributedString& text) {
    return highlighted(madeCode(language, block, text));
}

AttributedString applying(const QString& language, bool block, const AttributedString& text,
                          CodeHighlighter* highlighter) {
    return highlighted(madeCode(language, block, text), highlighter);
}

namespace {

// Token colours resolved per code unit of the text (-1: none); later tokens override earlier ones. Working on
// the whole text and rebuilding it once keeps highlighting linear in the number of runs.
struct ColorSlots {
    // Stays empty until the first valid token arrives, so text without tokens pays for no
    // per-character array. The other values are indexes into the palette.
    std::vector<int> slots;
    QList<TextColor> palette;

    // Records the valid tokens of one range; false when none was valid.
    bool add(qsizetype textLength, TextRange range, const QList<HighlightToken>& tokens) {
        bool any = false;
        for (const auto& token : tokens) {
            // Token locations count from the start of the range, not of the text. Comparing with
            // the remaining length avoids an overflowing sum: in a range of 10, a token at 8 with
            // length 3 is skipped, as 3 exceeds 2.
            if (token.location < 0 || token.length < 1 || token.location > range.length ||
                token.length > range.length - token.location)
                continue;
            if (slots.empty())
                slots.assign(size_t(textLength), -1);
            const TextColor tokenColor = color(token.scope);
            // Each colour is stored once, so equal slot numbers mean equal colours and append()
            // can compare integers to find where a colour changes.
            qsizetype slot = palette.indexOf(tokenColor);
            if (slot < 0) {
                palette.append(tokenColor);
                slot = palette.size() - 1;
            }
            const auto first = slots.begin() + range.location + token.location;
            std::fill(first, first + token.length, int(slot));
            any = true;
        }
        return any;
    }

    // Appends the characters of a run, split where the token colour changes.
    void append(AttributedString& target, const AttributedString& source, const AttributeRun& run) const {
        if (slots.empty()) {
            target.append(source.string().mid(run.range.location, run.range.length), run.attributes);
            return;
        }
        // Walks the run in stretches of one slot value. For a run of five characters with slots 0,
        // 0, -1, -1, 1 it appends characters 0-1, 2-3 and 4 as three pieces; the middle one keeps
        // the run's own colour.
        qint64 start = run.range.location;
        while (start < rangeEnd(run.range)) {
            const int slot = slots[size_t(start)];
            qint64 end = start + 1;
            while (end < rangeEnd(run.range) && slots[size_t(end)] == slot)
                ++end;
            TextAttributes attributes = run.attributes;
            if (slot >= 0)
                attributes.foregroundColor = palette[slot];
            target.append(source.string().mid(start, end - start), attributes);
            start = end;
        }
    }
};

} // namespace

// The range must lie inside the text, since the slots are filled without clamping it. If no token
// is valid, the text is left untouched.
void applyTokens(AttributedString& text, TextRange range, const QList<HighlightToken>& tokens) {
    ColorSlots colors;
    if (!colors.add(text.length(), range, tokens))
        return;
    AttributedString rebuilt;
    for (const auto& run : text.runs())
        colors.append(rebuilt, text, run);
    text = std::move(rebuilt);
}

AttributedString highlighted(const AttributedString& text) {
    // The highlighter's script engine takes a while to start: text without code to colour never starts it.
    const QList<AttributeRun> runs = text.runs();
    const bool holdsCode = std::any_of(runs.begin(), runs.end(), [](const AttributeRun& run) {
        const TextAttributes& a = run.attributes;
        // An explicit language decides by itself, so plain text in a fixed-pitch font does not
        // count. Without one, a fixed-pitch font does, matching what markFixedPitchAsCode() will
        // mark later.
        return a.codeLanguage ? *a.codeLanguage != plainTextLanguage : a.font && a.font->isFixedPitch();
    });
    // The null highlighter still gives plain text code its base colours.
    if (!holdsCode)
        return highlighted(text, nullptr);
    CodeHighlighter& shared = CodeHighlighter::shared();
    return highlighted(text, shared.isAvailable() ? &shared : nullptr);
}

namespace {

// Fixed-pitch text without a language is code of language "auto".
void markFixedPitchAsCode(TextAttributes& attributes) {
    if (!attributes.codeLanguage && attributes.font && attributes.font->isFixedPitch())
        attributes.codeLanguage = autoLanguage;
}

template <typename Colouring>
void colourAround(AttributedString& text, TextRange range, const Colouring& colouring) {
    // Has to come first, because the loop below recognises code by its language alone and would
    // pass over fixed-pitch text that has none yet.
    text.modify(range, markFixedPitchAsCode);
    // Widened by one character on each side, so that code merely touching the range is coloured
    // again too. For location 5 and length 2 in a text of 20, the scan covers 4 up to 8. Both ends
    // are held inside the text.
    qsizetype at = std::max<qsizetype>(range.location - 1, 0);
    const qsizetype end = std::min<qsizetype>(rangeEnd(range) + 1, text.length());
    while (at < end) {
        TextRange run;
        const std::optional<QString> language = text.attributesAt(at, &run).codeLanguage;
        if (!language) {
            at = rangeEnd(run);
            continue;
        }
        // The whole code run, as highlighted() finds it: the neighbouring runs of the same language.
        qsizetype first = run.location;
        qsizetype last = rangeEnd(run);
        TextRange next;
        // attributesAt() reports ranges in which all attributes are equal, and earlier token
        // colours split code into many of those. Joining neighbours by language gives the
        // highlighter the complete code instead of a fragment.
        while (first > 0 && text.attributesAt(first - 1, &next).codeLanguage == language)
            first = next.location;
        while (last < text.length() && text.attributesAt(last, &next).codeLanguage == language)
            last = rangeEnd(next);
        const TextRange code{first, last - first};
        // Colouring changes attributes and not characters, so the length stays the same, and both
        // last and end remain correct after the replacement.
        text.replace(code, colouring(text.substring(code)));
        at = last;
    }
}

} // namespace

void highlightAround(AttributedString& text, TextRange range) {
    colourAround(text, range, [](const AttributedString& code) { return highlighted(code); });
}

void highlightAround(AttributedString& text, TextRange range, CodeHighlighter* highlighter) {
    colourAround(text, range,
                 [highlighter](const AttributedString& code) { return highlighted(code, highlighter); });
}

AttributedString highlighted(const AttributedString& text, CodeHighlighter* highlighter) {
    AttributedString copy = text;
    copy.transformRuns([](TextAttributes& a, TextRange) { markFixedPitchAsCode(a); });

    struct CodeRange {
        TextRange range;
        bool block;
    };
    QList<CodeRange> codeRanges;
    ColorSlots colors;
    // Ranges are formed by language alone, so differences in colour or font do not cut a piece of
    // code in two before the script sees it.
    for (const auto& run : copy.ranges(AttributeKey::codeLanguage)) {
        if (!run.attributes.codeLanguage)
            continue;
        // Recorded before the checks below, so plain text, overlong code and code without a
        // highlighter still get the base look.
        codeRanges.append(CodeRange{run.range, run.attributes.codeBlock});
        const QString& language = *run.attributes.codeLanguage;
        if (language == plainTextLanguage || !highlighter || run.range.length > maximumHighlightedLength)
            continue;
        const QString code = copy.string().mid(run.range.location, run.range.length);
        colors.add(copy.length(), run.range, highlighter->highlight(code, language));
    }
    if (codeRanges.isEmpty())
        return copy;

    AttributedString result;
    qsizetype current = 0;
    // Ranges and runs are both in text order, so current just moves forward and the walk stays
    // linear. A run has one language throughout and therefore lies wholly inside or outside a code
    // range, which is why comparing its start is enough.
    for (auto run : copy.runs()) {
        while (current < codeRanges.size() && rangeEnd(codeRanges[current].range) <= run.range.location)
            ++current;
        if (current < codeRanges.size() && codeRanges[current].range.location <= run.range.location) {
            // Old colours are overwritten first, or those of an earlier highlighting would survive
            // where no token falls now. append() then puts the new token colours on top.
            run.attributes.foregroundColor = TextColor::semantic(SemanticColor::label);
            run.attributes.backgroundColor.reset();
            if (!codeRanges[current].block)
                run.attributes.backgroundColor = TextColor::semantic(SemanticColor::quaternaryLabel);
        }
        colors.append(result, copy, run);
    }
    return result;
}

// The first character decides for the whole text. The emptiness check comes first because
// attributesAt() needs an index inside the text.
bool isBlock(const AttributedString& text) {
    return !text.isEmpty() && text.attributesAt(0).codeBlock;
}

// Answers for one character without changing the text, treating fixed-pitch text as automatic just
// as highlighting does. The position after the last character has no language, so an index equal
// to the length gives nothing.
std::optional<QString> language(const AttributedString& text, qint64 index) {
    if (index < 0 || index >= text.length())
        return std::nullopt;
    const TextAttributes& attributes = text.attributesAt(index);
    if (attributes.codeLanguage)
        return attributes.codeLanguage;
    if (attributes.font && attributes.font->isFixedPitch())
        return autoLanguage;
    return std::nullopt;
}

} // namespace varnik::CodeSyntax
