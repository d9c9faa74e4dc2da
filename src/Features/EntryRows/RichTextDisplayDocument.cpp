/*
 * Fills a text document for read-only display in two passes. The converter first writes the
 * formatted text with fonts, scale and colours resolved; a second pass then walks the finished
 * blocks and styles links, so it has to run after the writing. Whether a link may be opened is
 * decided separately, so an anchor can look like a link and still be refused.
 */
#include "Features/EntryRows/RichTextDisplayDocument.h"

#include "Features/Editor/DocumentConversion.h"
#include "Features/EntryRows/WebAddressDetector.h"
#include "RichText/RichTextSerializer.h"
#include "RichText/TextFont.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QUrl>

namespace varnik::RichTextDisplayDocument {

namespace {

QTextCharFormat linkLook(bool dark) {
    QTextCharFormat look;
    look.setForeground(DocumentConversion::linkColor(dark));
    look.setFontUnderline(true);
    return look;
}

// Gives every stored link the link look, and makes the addresses found in text outside links into links.
void markLinks(QTextDocument& document, bool dark) {
    const QTextCharFormat look = linkLook(dark);
    // Walking by block also reaches the text inside table cells, as each cell holds blocks of its
    // own.
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        const QString text = block.text();
        if (text.isEmpty())
            continue;
        QList<QPair<int, int>> stored; // document positions [from, to) of the block's stored links
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (fragment.isValid() && fragment.charFormat().isAnchor())
                stored.append({fragment.position(), fragment.position() + fragment.length()});
        }
        // Formats are merged only once the fragment walk is over, since a merge can split or join
        // the fragments under the iterator.
        QTextCursor cursor(&document);
        for (const auto& [from, to] : stored) {
            cursor.setPosition(from);
            cursor.setPosition(to, QTextCursor::KeepAnchor);
            // Merging sets just the colour and underline, so the stored address stays.
            cursor.mergeCharFormat(look);
        }
        for (const WebAddressDetector::Address& address : WebAddressDetector::find(text)) {
            const int from = block.position() + int(address.start);
            const int to = from + int(address.length);
            // Both ranges are half-open: a link at [10, 20) overlaps an address at [15, 30), which
            // is then skipped, while an address starting at 20 merely touches it and becomes its
            // own link.
            const bool linked = std::any_of(stored.cbegin(), stored.cend(), [&](const QPair<int, int>& link) {
                return link.first < to && from < link.second;
            });
            if (linked)
                continue;
            QTextCharFormat format = look;
            format.setAnchor(true);
            format.setAnchorHref(address.href);
            cursor.setPosition(from);
            cursor.setPosition(to, QTextCursor::KeepAnchor);
            cursor.mergeCharFormat(format);
        }
    }
}

} // namespace

bool mayOpenLink(const QString& href) {
    return RichTextSerializer::canOpenLink(QVariant(QUrl(href)));
}

void fill(QTextDocument& document, const AttributedString& text, double scale, bool dark) {
    const DocumentConversion::Appearance appearance{
        .dark = dark,
        .systemFamily = QGuiApplication::font().family(),
        .monospacedFamily = QFontDatabase::systemFont(QFontDatabase::FixedFont).family(),
        .scale = scale,
        .roomForTableControls = false,
    };
    QFont body(appearance.systemFamily);
    body.setPointSizeF(systemFontSize * scale);
    document.setDefaultFont(body);
    DocumentConversion::write(text, document, appearance);
    markLinks(document, dark);
}

} // namespace varnik::RichTextDisplayDocument
