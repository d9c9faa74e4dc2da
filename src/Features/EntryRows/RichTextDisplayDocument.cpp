#include "Features/EntryRows/RichTextDisplayDocument.h"

#include "Features/Editor/DocumentConversion.h"
#include "RichText/RichTextSerializer.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <QPalette>
#include <QTextCursor>
#include <QTextDocument>
#include <QUrl>

namespace varnik::RichTextDisplayDocument {

namespace {

QTextCharFormat format(const TextAttributes& attributes, double scale, bool dark) {
    QTextCharFormat result;
    const TextFont font = attributes.font.value_or(TextFont::system());
    QFont qfont =
        font.isFixedPitch() ? QFontDatabase::systemFont(QFontDatabase::FixedFont) : QGuiApplication::font();
    qfont.setPointSizeF(std::max(1.0, font.pointSize * scale));
    qfont.setBold(font.bold);
    qfont.setItalic(font.italic);
    result.setFont(qfont);
    result.setFontUnderline(attributes.underline);
    result.setFontStrikeOut(attributes.strikethrough);
    // The stored colours, code's highlighting among them, as the editor shows them.
    if (attributes.foregroundColor)
        result.setForeground(DocumentConversion::resolvedColor(*attributes.foregroundColor, dark));
    if (attributes.backgroundColor)
        result.setBackground(DocumentConversion::resolvedColor(*attributes.backgroundColor, dark));
    if (attributes.link) {
        result.setAnchor(true);
        result.setAnchorHref(*attributes.link);
        result.setFontUnderline(true);
        result.setForeground(QGuiApplication::palette().color(QPalette::Link));
    }
    return result;
}

} // namespace

bool mayOpenLink(const QString& href) {
    return RichTextSerializer::canOpenLink(QVariant(QUrl(href)));
}

void fill(QTextDocument& document, const AttributedString& text, double scale, bool dark) {
    document.clear();
    QTextCursor cursor(&document);
    const QString& string = text.string();
    for (const AttributeRun& run : text.runs()) {
        QString piece = string.mid(run.range.location, run.range.length);
        piece.replace(QChar::LineSeparator, QLatin1Char('\n'));
        cursor.insertText(piece, format(run.attributes, scale, dark));
    }
}

} // namespace varnik::RichTextDisplayDocument
