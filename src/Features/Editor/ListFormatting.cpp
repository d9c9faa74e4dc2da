#include "Features/Editor/ListFormatting.h"

#include <algorithm>

namespace varnik::ListFormatting {

Outcome toggling(const AttributedString& text, TextRange selection) {
    AttributedString listed = text;
    qsizetype start = text.string().lastIndexOf(u'\n', std::max<qsizetype>(selection.location - 1, 0));
    start = selection.location == 0 ? 0 : start + 1;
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
        const qsizetype next = listed.string().indexOf(u'\n', position);
        if (next < 0 || next >= end)
            break;
        position = next + 1;
    }
    return Outcome{listed, TextRange{start, end - start}};
}

} // namespace varnik::ListFormatting
