#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>

namespace varnik {

// Opens a widget's varnik:// link. The desktop's opener knows the scheme only once Varnik is installed
// (its .desktop file declares the handler); until then the `varnik` beside this host is started with the
// link, and a running instance takes it over.
class WidgetLinkOpener {
public:
    struct Options {
        // Whether the desktop has a handler for the link's scheme.
        std::function<bool(const QString& scheme)> hasHandler = &WidgetLinkOpener::desktopHasHandler;
        std::function<bool(const QUrl&)> openWithDesktop;
        std::function<bool(const QString& program, const QStringList& arguments)> start;
        // Where the application is looked for, in order.
        QStringList applicationCandidates = WidgetLinkOpener::defaultApplicationCandidates();
    };

    WidgetLinkOpener();
    explicit WidgetLinkOpener(Options options);

    // False when nothing could be started.
    bool open(const QUrl& link) const;

    // Asks xdg-mime for the default handler of x-scheme-handler/<scheme>.
    static bool desktopHasHandler(const QString& scheme);
    // The `varnik` beside this program (installed), then the one the build tree holds when this host runs
    // from its build folder.
    static QStringList defaultApplicationCandidates();

private:
    Options m_options;
};

} // namespace varnik
