#pragma once

#include "RichText/HeadingLevel.h"

#include <QString>
#include <QUrl>
#include <QUuid>

namespace varnik {

// What the lines of a list start with: a symbol, or their number in the list as a figure or a letter; none
// takes the list's markers away.
enum class ListMarker { none, bullet, circle, square, dash, numbered, lettered };

// A formatting or insertion intent an editor applies. Cases with a payload carry it in the matching
// field; the others ignore every field.
struct RichTextAction {
    enum class Kind {
        heading,      // `headingLevel`
        codeLanguage, // `language`
        codeBlock,    // `language` ("auto" lets the highlighter guess)
        table,        // `rows` by `columns`
        link,         // `url`
        normalText,
        bold,
        italic,
        underline,
        strikethrough,
        code,
        lists, // `listMarker`
        tableRow,
        tableColumn,
        deleteTable,
    };

    Kind kind = Kind::normalText;
    HeadingLevel headingLevel = HeadingLevel::one;
    QString language{};
    int rows = 0;
    int columns = 0;
    QUrl url{};
    ListMarker listMarker = ListMarker::bullet;

    static RichTextAction heading(HeadingLevel level) {
        return {.kind = Kind::heading, .headingLevel = level};
    }
    static RichTextAction codeBlock(const QString& language = QStringLiteral("auto")) {
        return {.kind = Kind::codeBlock, .language = language};
    }
    static RichTextAction table(int rows, int columns) {
        return {.kind = Kind::table, .rows = rows, .columns = columns};
    }
    static RichTextAction lists(ListMarker marker) { return {.kind = Kind::lists, .listMarker = marker}; }

    friend bool operator==(const RichTextAction&, const RichTextAction&) = default;
};

// A one-shot command: an editor applies each new `id` once.
struct RichTextCommand {
    QUuid id;
    RichTextAction action;
    friend bool operator==(const RichTextCommand&, const RichTextCommand&) = default;
};

} // namespace varnik
