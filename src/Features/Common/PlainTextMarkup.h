#pragma once

#include <QString>

namespace varnik::PlainTextMarkup {

// Text that is shown exactly as written where Qt decides by the text itself whether it is markup (tool
// tips, message-box texts, labels in the automatic format): a text that might read as markup comes back
// escaped inside a paragraph, any other text unchanged. For names and text that come from people or files.
QString escaped(const QString& text);

} // namespace varnik::PlainTextMarkup
