/*
 * Chooses what a paste inserts from the formats the clipboard offers, trying the plain string,
 * then HTML, then RTF.
 */
#include "Features/QuickEntry/QuickEntryPaste.h"

#include "Features/Editor/PastedHtml.h"
#include "RichText/RtfReader.h"

#include <QMimeData>

namespace varnik {

namespace {

const QString rtfType = QStringLiteral("text/rtf");
const QString htmlType = QStringLiteral("text/html");

} // namespace

QuickEntryPaste QuickEntryPaste::decide(const QMimeData& data) {
    const bool hasRtf = data.hasFormat(rtfType);
    const bool hasHtml = data.hasHtml();
    const QByteArray rtf = hasRtf ? data.data(rtfType) : QByteArray();
    const QByteArray html = hasHtml ? data.data(htmlType) : QByteArray();
    // Measures the raw bytes of both rich formats, before any parsing. A format that is absent
    // counts as 0 bytes.
    if (rtf.size() > maximumRichTextSize || html.size() > maximumRichTextSize)
        return {Outcome::tooLarge, {}};
    if (data.hasText())
        return {Outcome::insert, data.text()};
    // HTML settles the result either way: if it cannot be read, RTF beside it is not tried.
    if (hasHtml) {
        const auto read = PastedHtml::readForEntry(data.html());
        return read ? QuickEntryPaste{Outcome::insert, read->string()}
                    : QuickEntryPaste{Outcome::tooLarge, {}};
    }
    if (hasRtf) {
        if (const auto text = RtfReader::read(rtf))
            return {Outcome::insert, text->string()};
    }
    return {Outcome::nothing, {}};
}

} // namespace varnik
