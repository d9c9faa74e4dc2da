#pragma once

#include <QStringList>

namespace varnik {

// What a start of `varnik` asks for: links to open ("varnik://…") and whether to show Quick Entry. The same
// value travels from a second start to the running application.
struct LaunchArguments {
    QStringList links;
    bool quickEntry = false;

    // Most links taken from one start; the rest are dropped.
    static constexpr qsizetype maximumLinks = 16;

    bool isEmpty() const { return links.isEmpty() && !quickEntry; }

    // Reads the command-line arguments after the program name. Options other than --quick-entry and
    // arguments that are no "varnik:" link are ignored; over-long links are dropped (and logged).
    static LaunchArguments parse(const QStringList& arguments);
    // The arguments that parse() reads back as this value.
    QStringList toArguments() const;
};

} // namespace varnik
