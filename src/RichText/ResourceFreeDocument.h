#pragma once

#include <QTextDocument>

namespace varnik {

// A text document for HTML or other formatted text from outside: it never loads an image, a style sheet or
// a file that the text names (a named pipe would block, a large file would fill memory). Every parse of
// outside markup goes through one of these.
class ResourceFreeDocument final : public QTextDocument {
public:
    using QTextDocument::QTextDocument;

protected:
    QVariant loadResource(int type, const QUrl& name) override;
};

} // namespace varnik
