#pragma once

#include <QString>

class QFileDialog;
class QWidget;

namespace varnik {

// The file choosers of the application: each starts in the folder the last accepted one ended in, or in
// the home folder, never in the process's working folder. The dialog deletes itself when closed.
namespace FileChooserDialog {

QFileDialog* make(QWidget* parent, const QString& title);

// Where the next chooser starts.
QString startFolder();

} // namespace FileChooserDialog

} // namespace varnik
