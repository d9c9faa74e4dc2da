#include "Platform/Autostart/AutostartEntry.h"

#include "Shared/FileSafety.h"
#include "Shared/Logging.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <cerrno>

#include <unistd.h>

namespace varnik {

namespace {

// Autostart files are a few hundred bytes; a larger one is not ours to interpret.
constexpr qint64 maximumSize = 64 * 1024;

// An Exec argument in double quotes: ", `, $ and \ escaped with a backslash, % doubled; then, as the
// value is a desktop entry string, every backslash escaped once more.
QString quotedArgument(const QString& argument) {
    QString quoted;
    for (const QChar c : argument) {
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') || c == QLatin1Char('\\'))
            quoted += QLatin1Char('\\');
        if (c == QLatin1Char('%'))
            quoted += QLatin1Char('%');
        quoted += c;
    }
    quoted = QLatin1Char('"') + quoted + QLatin1Char('"');
    return quoted.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
}

QString unescapedString(const QString& value) {
    QString text;
    for (qsizetype i = 0; i < value.size(); ++i) {
        if (value[i] == QLatin1Char('\\') && i + 1 < value.size()) {
            const QChar next = value[++i];
            text += next == QLatin1Char('s')   ? QChar(QLatin1Char(' '))
                    : next == QLatin1Char('n') ? QChar(QLatin1Char('\n'))
                    : next == QLatin1Char('t') ? QChar(QLatin1Char('\t'))
                    : next == QLatin1Char('r') ? QChar(QLatin1Char('\r'))
                                               : next;
        } else {
            text += value[i];
        }
    }
    return text;
}

// The [Desktop Entry] group's value for `key`, none when absent.
std::optional<QString> entryValue(const QByteArray& contents, QLatin1StringView key) {
    bool inGroup = false;
    for (const QByteArray& rawLine : contents.split('\n')) {
        const QString line = QString::fromUtf8(rawLine).trimmed();
        if (line.startsWith(QLatin1Char('['))) {
            inGroup = line == QLatin1String("[Desktop Entry]");
            continue;
        }
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        if (!inGroup || equals < 0 || line.left(equals).trimmed() != key)
            continue;
        return line.mid(equals + 1).trimmed();
    }
    return std::nullopt;
}

} // namespace

AutostartEntry::AutostartEntry(QString path, QString executable)
    : m_path(std::move(path))
    , m_executable(executable.isEmpty() ? QCoreApplication::applicationFilePath() : std::move(executable)) {}

QString AutostartEntry::defaultPath() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/autostart/varnik.desktop");
}

QByteArray AutostartEntry::contents(const QString& executable) {
    const QString text = QStringLiteral("[Desktop Entry]\n"
                                        "Type=Application\n"
                                        "Name=Varnik\n"
                                        "Comment=Notes and todos\n"
                                        "Exec=%1\n"
                                        "Icon=varnik\n"
                                        "Terminal=false\n"
                                        "X-GNOME-Autostart-enabled=true\n")
                             .arg(quotedArgument(executable));
    return text.toUtf8();
}

QString AutostartEntry::programOf(const QString& execValue) {
    const QString value = unescapedString(execValue);
    QString program;
    if (value.startsWith(QLatin1Char('"'))) {
        for (qsizetype i = 1; i < value.size(); ++i) {
            const QChar c = value[i];
            if (c == QLatin1Char('\\') && i + 1 < value.size()) {
                program += value[++i];
            } else if (c == QLatin1Char('"')) {
                return program.replace(QLatin1String("%%"), QLatin1String("%"));
            } else {
                program += c;
            }
        }
        return {}; // no closing quote
    }
    program = value.section(QLatin1Char(' '), 0, 0, QString::SectionSkipEmpty);
    return program.replace(QLatin1String("%%"), QLatin1String("%"));
}

AutostartEntry::State AutostartEntry::state() const {
    // The entry may be a link the person made to a desktop file elsewhere, so links are followed; what
    // they lead to must still be a regular file of a sensible size.
    const auto read = FileSafety::readOwnFile(m_path, {.maximumSize = maximumSize, .followLinks = true},
                                              logApplication(), "Autostart entry");
    if (!read)
        return State::absent;
    const QByteArray& bytes = *read;
    if (entryValue(bytes, QLatin1StringView("Hidden")) == QLatin1String("true") ||
        entryValue(bytes, QLatin1StringView("X-GNOME-Autostart-enabled")) == QLatin1String("false"))
        return State::absent;
    const QString program = programOf(entryValue(bytes, QLatin1StringView("Exec")).value_or(QString()));
    if (program.isEmpty())
        return State::notFound;
    const QString resolved =
        QFileInfo(program).isAbsolute() ? program : QStandardPaths::findExecutable(program);
    const QFileInfo info(resolved);
    return !resolved.isEmpty() && info.isFile() && info.isExecutable() ? State::enabled : State::notFound;
}

Status AutostartEntry::install() const {
    // The autostart folder is the desktop's and may hold other programs' entries: made private when we
    // create it, otherwise left as it is.
    const QString folder = QFileInfo(m_path).path();
    if (!QFileInfo::exists(folder))
        VARNIK_TRY(FileSafety::ensurePrivateDirectory(folder));
    return FileSafety::writeFileAtomically(m_path, contents(m_executable));
}

Status AutostartEntry::remove() const {
    if (::unlink(QFile::encodeName(m_path).constData()) == 0 || errno == ENOENT)
        return {};
    return fileError(errno, FileOperation::remove, m_path);
}

} // namespace varnik
