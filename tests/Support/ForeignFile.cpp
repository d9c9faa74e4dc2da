/*
 * Puts one of four unusual things at a path, then inspects what a reader did with it. The
 * constructor plants the kind, keptAside lists names beside the path, and isWhatWasPut checks one
 * of those names against the planted kind. Rows for data-driven tests come from the same list of
 * kinds.
 */
#include "Support/ForeignFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

namespace varnik::test {

namespace {
// Past every bound the application sets for a file of its own; sparse, so it takes no room on disk.
constexpr qint64 oversizeBytes = 65 * 1024 * 1024;
} // namespace

QString characterDevice() {
    // The first real character device wins: if /dev/null is a plain file, /dev/zero is tried next.
    for (const char* candidate : {"/dev/null", "/dev/zero", "/dev/full"}) {
        struct stat st {};
        if (::stat(candidate, &st) == 0 && S_ISCHR(st.st_mode))
            return QString::fromLatin1(candidate);
    }
    return {};
}

void ForeignFile::addColumn() {
    QTest::addColumn<int>("kind");
}

const std::vector<std::pair<const char*, ForeignFile::Kind>>& ForeignFile::kinds() {
    static const std::vector<std::pair<const char*, Kind>> list = {
        {"a named pipe", Kind::pipe},
        {"a link to /dev/zero", Kind::linkToZero},
        {"a link to a good file", Kind::linkToGoodFile},
        {"a file past the bound", Kind::oversize},
    };
    return list;
}

void ForeignFile::addRows() {
    // The kind travels as an int to match the column, so a test fetches an int and casts it back.
    for (const auto& [name, kind] : kinds())
        QTest::newRow(name) << int(kind);
}

ForeignFile::ForeignFile(Kind kind, const QString& path, const QByteArray& good)
    : m_kind(kind)
    , m_path(path)
    , m_goodFile(path + QStringLiteral(".good-elsewhere")) {
    QDir().mkpath(QFileInfo(path).path());
    switch (kind) {
    case Kind::pipe:
        m_pipe = std::make_unique<FifoProbe>(path);
        break;
    case Kind::linkToZero:
        if (!QFile::link(QStringLiteral("/dev/zero"), path))
            qFatal("cannot link");
        break;
    case Kind::linkToGoodFile: {
        QFile file(m_goodFile);
        if (!file.open(QIODevice::WriteOnly) || file.write(good) != good.size())
            qFatal("cannot write the good file");
        file.close();
        if (!QFile::link(m_goodFile, path))
            qFatal("cannot link");
        break;
    }
    case Kind::oversize: {
        QFile file(path);
        // Growing the empty file by resize alone sets its length without writing any data.
        if (!file.open(QIODevice::WriteOnly) || !file.resize(oversizeBytes))
            qFatal("cannot make the large file");
        break;
    }
    }
}

// Destroying m_pipe joins its writer thread; whatever stands at the path stays on disk.
ForeignFile::~ForeignFile() = default;

bool ForeignFile::pipeWasOpened() {
    // Asking ends the pipe's writer, so ask only after the code under test has finished reading;
    // later opens are not counted.
    return m_pipe && m_pipe->wasOpened();
}

QStringList ForeignFile::keptAside() const {
    const QFileInfo info(m_path);
    // QDir leaves out pipes and devices unless System is given, and names starting with a dot
    // unless Hidden is.
    return QDir(info.path())
        .entryList({info.fileName() + QStringLiteral(".broken-*")},
                   QDir::AllEntries | QDir::System | QDir::Hidden);
}

bool ForeignFile::isWhatWasPut(const QString& name) const {
    struct stat st {};
    // lstat looks at the link itself; stat would follow it and report a device or a regular file.
    if (::lstat(QFile::encodeName(QFileInfo(m_path).path() + QLatin1Char('/') + name).constData(), &st) != 0)
        return false;
    switch (m_kind) {
    case Kind::pipe:
        return S_ISFIFO(st.st_mode);
    case Kind::linkToZero:
    case Kind::linkToGoodFile:
        return S_ISLNK(st.st_mode);
    case Kind::oversize:
        return S_ISREG(st.st_mode) && st.st_size == oversizeBytes;
    }
    return false;
}

} // namespace varnik::test
