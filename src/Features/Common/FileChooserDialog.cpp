#include "Features/Common/FileChooserDialog.h"

#include <QDir>
#include <QFileDialog>

namespace varnik::FileChooserDialog {

namespace {
// The folder of the last accepted choice in this run; main thread only.
QString& lastFolder() {
    static QString folder;
    return folder;
}
} // namespace

QString startFolder() {
    const QString& last = lastFolder();
    return !last.isEmpty() && QDir(last).exists() ? last : QDir::homePath();
}

QFileDialog* make(QWidget* parent, const QString& title) {
    auto* dialog = new QFileDialog(parent, title, startFolder());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    QObject::connect(dialog, &QDialog::accepted, dialog,
                     [dialog] { lastFolder() = dialog->directory().absolutePath(); });
    return dialog;
}

} // namespace varnik::FileChooserDialog
