/*
 * Fills one mime object with plain text and, if encoding succeeds, the same RTF bytes under two
 * type names, so a receiver looking for either finds them.
 */
#include "Features/Common/TextDraftClipboard.h"

#include "RichText/RichTextSerializer.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

namespace varnik::TextDraftClipboard {

void copy(const AttributedString& draft) {
    auto* mime = new QMimeData;
    mime->setText(draft.string());
    if (const auto rtf = RichTextSerializer::encode(draft)) {
        mime->setData(QStringLiteral("text/rtf"), *rtf);
        mime->setData(QStringLiteral("application/rtf"), *rtf);
    }
    // The clipboard takes ownership of the object, so it must not be deleted here.
    QGuiApplication::clipboard()->setMimeData(mime);
}

} // namespace varnik::TextDraftClipboard
