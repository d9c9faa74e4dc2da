/*
 * Opens a link through the desktop when its scheme has a handler, and otherwise starts the first
 * usable application candidate with the link as its argument. The steps that touch the system are
 * functions in the options, so a caller can replace each of them.
 */
#include "VarnikWidget/Host/WidgetLinkOpener.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QProcess>
#include <QStandardPaths>

namespace varnik {

Q_DECLARE_LOGGING_CATEGORY(logWidgetHost)

namespace {
// xdg-mime answers at once; a hung one must not hold a click for long.
constexpr int queryTimeoutMs = 3000;
} // namespace

WidgetLinkOpener::WidgetLinkOpener()
    : WidgetLinkOpener(Options{}) {}

WidgetLinkOpener::WidgetLinkOpener(Options options)
    : m_options(std::move(options)) {
    // Only these two functions are filled in when empty; hasHandler has its default in Options and
    // must stay callable, since open calls it unchecked.
    if (!m_options.openWithDesktop)
        m_options.openWithDesktop = [](const QUrl& link) { return QDesktopServices::openUrl(link); };
    if (!m_options.start)
        m_options.start = [](const QString& program, const QStringList& arguments) {
            return QProcess::startDetached(program, arguments);
        };
}

bool WidgetLinkOpener::open(const QUrl& link) const {
    if (m_options.hasHandler(link.scheme()))
        return m_options.openWithDesktop(link);
    for (const QString& candidate : m_options.applicationCandidates) {
        const QFileInfo program(candidate);
        // isFile passes over a folder of the same name, which can also count as executable.
        if (program.isFile() && program.isExecutable()) {
            qCInfo(logWidgetHost) << "No handler for the link's scheme; starting the application with it";
            // The first usable candidate settles the result: if it fails to start, later ones are
            // not tried. The encoded link travels as a single argument, with no shell in between.
            return m_options.start(program.absoluteFilePath(), {link.toString(QUrl::FullyEncoded)});
        }
    }
    qCWarning(logWidgetHost) << "No handler for the link's scheme and no application beside the host";
    // The desktop is still asked as a last resort, because a false answer from hasHandler can also
    // mean that xdg-mime is missing or failed.
    return m_options.openWithDesktop(link);
}

bool WidgetLinkOpener::desktopHasHandler(const QString& scheme) {
    const QString query = QStandardPaths::findExecutable(QStringLiteral("xdg-mime"));
    if (query.isEmpty())
        return false;
    QProcess process;
    process.start(query, {QStringLiteral("query"), QStringLiteral("default"),
                          QStringLiteral("x-scheme-handler/") + scheme});
    // This blocks the caller until xdg-mime ends or the timeout passes. On a timeout, leaving the
    // function destroys the QProcess, which kills the program.
    if (!process.waitForFinished(queryTimeoutMs) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0)
        return false;
    // Success alone proves no handler: the name of one must have been printed, so blank output
    // counts as none.
    return !process.readAllStandardOutput().trimmed().isEmpty();
}

QStringList WidgetLinkOpener::defaultApplicationCandidates() {
    const QString folder = QCoreApplication::applicationDirPath();
    QStringList candidates{folder + QStringLiteral("/varnik")};
#ifdef VARNIK_WIDGET_HOST_BUILD_DIR
    // Canonical paths are compared so that a build folder reached through a symbolic link still
    // matches.
    if (QFileInfo(folder).canonicalFilePath() ==
        QFileInfo(QStringLiteral(VARNIK_WIDGET_HOST_BUILD_DIR)).canonicalFilePath())
        candidates.append(QStringLiteral(VARNIK_APP_BUILD_PATH));
#endif
    return candidates;
}

} // namespace varnik
