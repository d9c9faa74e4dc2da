/*
 * Turns list items into plain paragraphs that begin with their marker as text, collecting the
 * items first and then rewriting them from last to first.
 */
#include "Features/Editor/PastedLists.h"

#include <QList>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>

#include <algorithm>

namespace varnik::PastedLists {

namespace {

// The block must still be in `list`, as itemText() goes by its place there.
QString marker(const QTextList& list, const QTextBlock& block) {
    switch (list.format().style()) {
    case QTextListFormat::ListDisc:
        return QStringLiteral("•");
    case QTextListFormat::ListCircle:
        return QStringLiteral("◦");
    case QTextListFormat::ListSquare:
        return QStringLiteral("▪");
    default:
        return list.itemText(block); // "1.", "a.", "iv."
    }
}

} // namespace

void markItems(QTextDocument& document) {
    QList<QTextBlock> items;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        if (block.textList())
            items.append(block);
    }
    if (items.isEmpty())
        return;
    QTextCursor cursor(&document);
    cursor.beginEditBlock();
    // From the last item back: an item's number depends only on the items before it.
    for (auto it = items.crbegin(); it != items.crend(); ++it) {
        const QTextBlock& block = *it;
        QTextList* list = block.textList();
        const int level = std::max(list->format().indent(), 1);
        // Built before the block leaves the list: the second item of a numbered list at level 2
        // gives a tab, "2." and a tab.
        const QString text = QString(level - 1, QLatin1Char('\t')) + marker(*list, block) + QLatin1Char('\t');
        list->remove(block);
        QTextCursor at(block);
        QTextBlockFormat format = block.blockFormat();
        // The tabs already show the level; an indent left on the block would push the item in
        // twice.
        format.setIndent(0);
        at.setBlockFormat(format);
        at.insertText(text);
    }
    cursor.endEditBlock();
}

} // namespace varnik::PastedLists
