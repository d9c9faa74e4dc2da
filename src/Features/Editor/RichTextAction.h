#pragma once

#include "RichText/HeadingLevel.h"

#include <QString>
#include <QUrl>
#include <QUuid>

namespace varnik {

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
        lists,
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

    static RichTextAction heading(HeadingLevel level) {
        return {.kind = Kind::heading, .headingLevel = level};
    }
    static RichTextAction codeBlock(const QString& language = QStringLiteral("auto")) {
        return {.kind = Kind::codeBlock, .language = language};
    }
    static RichTextAction table(int rows, int columns) {
        return {.kind = Kind::table, .rows = rows, .columns = columns};
    }

    friend bool operator==(const RichTextAction&, const RichTextAction&) = default;
};

// A one-shot command: an editor applies each new `id` once.
struct RichTextCommand {
    QUuid id;
    RichTextAction action;
    friend bool operator==(const RichTextCommand&, const RichTextCommand&) = default;
};

} // namespace varnik
