/*
 * Turns a command line into a start request and back again. parse() keeps the flag and the links
 * it accepts, in their order, and skips the rest.
 */
#include "App/LaunchArguments.h"

#include "App/AppLogging.h"
#include "Shared/DeepLink.h"

namespace varnik {

LaunchArguments LaunchArguments::parse(const QStringList& arguments) {
    LaunchArguments parsed;
    for (const QString& argument : arguments) {
        if (argument == QLatin1String("--quick-entry")) {
            parsed.quickEntry = true;
            continue;
        }
        if (!argument.startsWith(QLatin1String("varnik:"), Qt::CaseInsensitive))
            continue;
        if (argument.size() > DeepLink::maximumLength) {
            qCWarning(logWidgetNavigation)
                << "Ignored an over-long link of" << argument.size() << "characters";
            continue;
        }
        if (parsed.links.size() == maximumLinks) {
            qCWarning(logWidgetNavigation) << "Ignored links beyond the first" << maximumLinks;
            break;
        }
        parsed.links.append(argument);
    }
    return parsed;
}

QStringList LaunchArguments::toArguments() const {
    // parse() stops reading at a 17th link, so the flag goes in front, where it is read however
    // many links follow.
    QStringList arguments = links;
    if (quickEntry)
        arguments.prepend(QStringLiteral("--quick-entry"));
    return arguments;
}

} // namespace varnik
