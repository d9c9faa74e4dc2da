#pragma once

#include "Support/FifoProbe.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <memory>
#include <utility>
#include <vector>

namespace varnik::test {

// Something that is no file of the application's own, put where it reads one of its files: a named pipe
// (a FifoProbe, so a reader that opens it does not hang the test), a link to /dev/zero, a link to a good
// file elsewhere, or a file far larger than any of them may be.
// A character device to stand for "a device chosen as a file": /dev/null, or /dev/zero or /dev/full on a
// machine where something has replaced /dev/null with a plain file; empty when there is none.
QString characterDevice();

class ForeignFile {
public:
    enum class Kind { pipe, linkToZero, linkToGoodFile, oversize };

    // Every kind with its name for a test row.
    static const std::vector<std::pair<const char*, Kind>>& kinds();
    // The column "kind" (an int), and one row per kind.
    static void addColumn();
    static void addRows();

    // Puts the kind at `path`; `good` is what the linked good file holds.
    ForeignFile(Kind kind, const QString& path, const QByteArray& good = {});
    ~ForeignFile();
    ForeignFile(const ForeignFile&) = delete;
    ForeignFile& operator=(const ForeignFile&) = delete;

    Kind kind() const { return m_kind; }
    // True when the pipe was opened by anyone (always false for the other kinds).
    bool pipeWasOpened();
    // The names the reader set `path` aside under ("<name>.broken-*").
    QStringList keptAside() const;
    // Whether what was kept aside under `name` is the very thing put there (same kind, and a link still
    // a link).
    bool isWhatWasPut(const QString& name) const;

private:
    Kind m_kind;
    QString m_path;
    QString m_goodFile;
    std::unique_ptr<FifoProbe> m_pipe;
};

} // namespace varnik::test
