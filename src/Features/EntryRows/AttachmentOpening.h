#pragma once

#include <QByteArray>
#include <QString>

namespace varnik {

// What opening an attachment with the desktop's opener may do. Launchers, scripts, programs and runnable
// archives can run content that arrived with a backup, so the strip asks before opening those.
namespace AttachmentOpening {

// True when the file's name or bytes make it a program, script, launcher or runnable archive.
bool mayRunCode(const QString& filename, const QByteArray& data);

} // namespace AttachmentOpening

} // namespace varnik
