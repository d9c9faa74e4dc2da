#pragma once

#include "Models/EntryType.h"

#include <QString>
#include <QUuid>

class QWidget;

namespace varnik {

class AppPreferences;
class StoreHub;
class UndoManager;
class WindowNavigator;

// The entry list the Desktop Board window shows below its header, for one board.
namespace DesktopBoardContentView {

// The board's entries in compact form; deletes register their undo with `undoManager`. The window's open
// editors are committed through `windows` before another composer or row editor opens.
QWidget* make(StoreHub& store, const QUuid& boardID, WindowNavigator* windows, UndoManager* undoManager,
              AppPreferences* preferences, QWidget* parent);
// Gives the list the keyboard.
void focusEntries(QWidget* content);
// Opens the board's composer for a new entry of the type, as the board's own keys do.
void newEntry(QWidget* content, EntryType type);
// Follows a new name of the shown board.
void rename(QWidget* content, const QString& name);

} // namespace DesktopBoardContentView

} // namespace varnik
