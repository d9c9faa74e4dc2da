#include "Features/Editor/ListFormatting.h"

#include <algorithm>

namespace varnik::ListFormatting {

namespace {

// A line the person sees ends at a paragraph's end and at a line broken with Shift+Return.
bool isLineBreak(QChar character) {
    return character == u'\n' || character == QChar::LineSeparator || character == QChar::ParagraphSeparator;
}

qsizetype lineStart(const QString& string, qsizetype at) {
    while (at > 0 && !isLineBreak(string.at(at - 1)))
        --at;
    return at;
}

qsizetype nextLineBreak(const QString& string, qsizetype from) {
    for (qsizetype at = from; at < string.size(); ++at) {
        if (isLineBreak(string.at(at)))
            return at;
    }
    return -1;
}

} // namespace

Outcome toggling(const AttributedString& text, TextRange selection) {
    AttributedString listed = text;
    const qsizetype start =
        lineStart(text.string(), std::clamp<qsizetype>(selection.location, 0, text.length()));
    const QString bullet = QStringLiteral("\u2022 ");
    const bool removing = text.string().mid(start, bullet.size()) == bullet;
    qsizetype end = rangeEnd(selection);
    qsizetype position = start;
    while (position <= end && position <= listed.length()) {
        if (removing) {
            if (listed.string().mid(position, bullet.size()) == bullet) {
                listed.remove(TextRange{position, bullet.size()});
                end -= bullet.size();
            }
        } else {
            listed.replace(
                TextRange{position, 0},
                AttributedString(bullet, listed.attributesAt(std::min(position, listed.length() - 1))));
            end += bullet.size();
        }
        const qsizetype next = nextLineBreak(listed.string(), position);
        if (next < 0 || next >= end)
            break;
        position = next + 1;
    }
    return Outcome{listed, TextRange{start, end - start}};
}

} // namespace varnik::ListFormatting
