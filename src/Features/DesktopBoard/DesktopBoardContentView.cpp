#include "Features/DesktopBoard/DesktopBoardContentView.h"

#include "Features/Board/BoardPane.h"

namespace varnik::DesktopBoardContentView {

QWidget* make(StoreHub& store, const QUuid& boardID, const QString& name, QWidget* parent) {
    return new BoardPane(store, boardID, name, parent);
}

void rename(QWidget* content, const QString& name) {
    if (auto* pane = qobject_cast<BoardPane*>(content))
        pane->setName(name);
}

} // namespace varnik::DesktopBoardContentView
