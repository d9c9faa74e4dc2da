#pragma once

#include <QString>
#include <QUuid>

class QWidget;

namespace varnik {

class StoreHub;

// The entry list the Desktop Board window shows below its header, for one board.
namespace DesktopBoardContentView {

QWidget* make(StoreHub& store, const QUuid& boardID, const QString& name, QWidget* parent);
// Follows a new name of the shown board.
void rename(QWidget* content, const QString& name);

} // namespace DesktopBoardContentView

} // namespace varnik
