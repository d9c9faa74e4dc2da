#pragma once

#include <QByteArray>
#include <QString>

namespace varnik {

// What opening an attachment with the desktop's opener may do. Launchers, scripts, programs and packages
// can run content that arrived with a backup, so the strip asks before opening those, and before opening
// anything it cannot tell is a document.
namespace AttachmentOpening {

// True when the desktop's type database, by the file's name or its bytes, calls it a program, script,
// launcher or package, when it starts with a "#!" line, or when its type is not one a viewer opens.
bool mayRunCode(const QString& filename, const QByteArray& data);

} // namespace AttachmentOpening

} // namespace varnik
