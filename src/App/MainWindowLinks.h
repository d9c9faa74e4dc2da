#pragma once

#include <QStringView>

namespace varnik {

class AppWindowCoordinator;
class ModelContext;

// The application's own links ("varnik://board/inbox", "varnik://board/<board UUID>"): they open the Inbox
// or a board in the main window and never change data.
namespace MainWindowLinks {

enum class Outcome {
    inbox,    // the Inbox was requested and the main window brought forward
    board,    // the board was requested and the main window brought forward
    notFound, // a well-formed board link to no board: nothing happens
    ignored,  // not one of the application's links (logged)
    failed,   // the board could not be read (logged)
};

Outcome open(QStringView link, ModelContext& context, AppWindowCoordinator& windows);

} // namespace MainWindowLinks

} // namespace varnik
