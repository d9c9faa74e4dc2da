/*
 * Supports tests that compare attributed strings, by printing their runs as one line of text and
 * by comparing two texts structurally. The comparison walks both run lists in step and treats
 * block objects as equal when they can be paired one to one, since two separately built texts hold
 * different objects for the same table or cell. The pairing lasts for one call and spans its runs,
 * so a block shared by several runs must be matched by one shared block on the other side.
 */
#pragma once

#include "RichText/AttributedString.h"

#include <QTest>

namespace varnik::test {

// A readable description of the runs of a text, so a failing comparison shows where the texts differ.
inline QString describeRuns(const AttributedString& text) {
    QStringList parts;
    // Attributes that are unset leave no trace, so the output stays short. Five units in a bold
    // 20-point system font at the start of the text give "[0+5 sys 20 b]".
    for (const auto& run : text.runs()) {
        const TextAttributes& a = run.attributes;
        QString part = QStringLiteral("[%1+%2").arg(run.range.location).arg(run.range.length);
        if (a.font)
            part += QStringLiteral(" %1 %2%3%4")
                        .arg(a.font->isFixedPitch() ? "mono" : "sys")
                        .arg(a.font->pointSize)
                        .arg(a.font->bold ? " b" : "")
                        .arg(a.font->italic ? " i" : "");
        if (a.underline)
            part += QStringLiteral(" ul");
        if (a.strikethrough)
            part += QStringLiteral(" st");
        if (a.foregroundColor)
            part += QStringLiteral(" fg=") + a.foregroundColor->name();
        if (a.backgroundColor)
            part += QStringLiteral(" bg=") + a.backgroundColor->name();
        if (a.link)
            part += QStringLiteral(" link=") + *a.link;
        if (a.codeLanguage)
            part += QStringLiteral(" code=") + *a.codeLanguage;
        if (a.codeBlock)
            part += QStringLiteral(" block");
        const ParagraphStyle& style = a.paragraphStyleOrDefault();
        // A paragraph style whose three printed values are zero or empty looks the same here as no
        // style.
        if (style.paragraphSpacingBefore != 0 || style.lineSpacing != 0 || !style.textBlocks.isEmpty())
            part += QStringLiteral(" para(%1,%2,%3 blocks)")
                        .arg(style.paragraphSpacingBefore)
                        .arg(style.lineSpacing)
                        .arg(style.textBlocks.size());
        parts << part + u']';
    }
    return parts.join(u' ');
}

} // namespace varnik::test

#include <QHash>

namespace varnik::test {

// Whether two texts are the same up to the identity of their block objects: blocks must correspond one to
// one, with equal values, and cells must point at corresponding tables.
inline bool sameUpToBlockIdentity(const AttributedString& a, const AttributedString& b) {
    if (a.string() != b.string())
        return false;
    const auto runsA = a.runs();
    const auto runsB = b.runs();
    if (runsA.size() != runsB.size())
        return false;
    // Two maps are needed: with the forward one alone, two different blocks of a could both be
    // paired with a single block of b.
    QHash<const TextBlock*, const TextBlock*> forward;
    QHash<const TextBlock*, const TextBlock*> backward;
    const auto correspond = [&](const TextBlock* x, const TextBlock* y) {
        if (!x || !y)
            return x == y;
        // If just one side is already paired, value() yields a null pointer for the other, which
        // differs from the non-null x or y, so the comparison fails as intended.
        if (forward.contains(x) || backward.contains(y))
            return forward.value(x) == y && backward.value(y) == x;
        forward.insert(x, y);
        backward.insert(y, x);
        return true;
    };
    const auto sameBlock = [&](const TextBlockRef& x, const TextBlockRef& y) -> bool {
        if (!correspond(x.get(), y.get()) || x->kind() != y->kind() || !(x->geometry == y->geometry))
            return false;
        if (const auto tx = asTable(x)) {
            const auto ty = asTable(y);
            return tx->numberOfColumns == ty->numberOfColumns && tx->layout == ty->layout &&
                   tx->collapsesBorders == ty->collapsesBorders && tx->hidesEmptyCells == ty->hidesEmptyCells;
        }
        if (const auto cx = asTableCell(x)) {
            const auto cy = asTableCell(y);
            if (cx->startingRow != cy->startingRow || cx->rowSpan != cy->rowSpan ||
                cx->startingColumn != cy->startingColumn || cx->columnSpan != cy->columnSpan)
                return false;
            // The table is compared through its cell, so a difference is found even if the table
            // itself is not among the blocks of the paragraph.
            const auto& tx = cx->table;
            const auto& ty = cy->table;
            return correspond(tx.get(), ty.get()) && tx->geometry == ty->geometry &&
                   tx->numberOfColumns == ty->numberOfColumns && tx->layout == ty->layout &&
                   tx->collapsesBorders == ty->collapsesBorders && tx->hidesEmptyCells == ty->hidesEmptyCells;
        }
        return true;
    };
    for (qsizetype i = 0; i < runsA.size(); ++i) {
        if (!(runsA[i].range == runsB[i].range))
            return false;
        // Copies are taken because their block lists are emptied below. The final == then judges
        // the remaining attributes without tripping over differing block objects.
        TextAttributes x = runsA[i].attributes;
        TextAttributes y = runsB[i].attributes;
        const auto blocksX = x.paragraphStyleOrDefault().textBlocks;
        const auto blocksY = y.paragraphStyleOrDefault().textBlocks;
        if (blocksX.size() != blocksY.size())
            return false;
        for (qsizetype j = 0; j < blocksX.size(); ++j) {
            if (!sameBlock(blocksX[j], blocksY[j]))
                return false;
        }
        if (x.paragraphStyle)
            x.paragraphStyle->textBlocks.clear();
        if (y.paragraphStyle)
            y.paragraphStyle->textBlocks.clear();
        if (!(x == y))
            return false;
    }
    return true;
}

} // namespace varnik::test
