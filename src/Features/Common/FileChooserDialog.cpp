#include "Features/Common/FileChooserDialog.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

#include <algorithm>

namespace varnik::FileChooserDialog {

namespace {
// The folder of the last accepted choice in this run; main thread only.
QString& lastFolder() {
    static QString folder;
    return folder;
}
// A path typed whole opens as a chosen one does. The dialog enables its accept button only for a typed path
// it finds in its own list of files, where a path given from ~ through a hidden folder
// (~/.local/share/…) is not, although accepting that path would open it.
class TypedPathAccepter final : public QObject {
public:
    explicit TypedPathAccepter(QFileDialog& dialog)
        : QObject(&dialog)
        , m_dialog(dialog) {
        dialog.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == &m_dialog && event->type() == QEvent::Show && !m_field)
            attach();
        else if (watched == m_accept && event->type() == QEvent::EnabledChange && !m_accept->isEnabled())
            // Once the dialog's own update is over.
            QTimer::singleShot(0, this, &TypedPathAccepter::enableForTypedPath);
        return false;
    }

private:
    // The dialog's own widgets exist once it shows; a native dialog has none.
    void attach() {
        m_field = m_dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        const auto* buttons = m_dialog.findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
        if (!m_field || !buttons)
            return;
        for (QAbstractButton* button : buttons->buttons()) {
            if (buttons->buttonRole(button) == QDialogButtonBox::AcceptRole)
                m_accept = qobject_cast<QPushButton*>(button);
        }
        if (!m_accept)
            return;
        m_accept->installEventFilter(this);
        connect(m_field, &QLineEdit::textChanged, this, &TypedPathAccepter::enableForTypedPath);
    }

    // Whether every file the typed text names is one the dialog accepts (it opens a folder it is given).
    bool typedPathIsAcceptable() const {
        if (!m_field || m_field->text().trimmed().isEmpty())
            return false;
        const QFileDialog::FileMode mode = m_dialog.fileMode();
        if (mode == QFileDialog::AnyFile)
            return false; // judged by the dialog alone
        const QStringList files = m_dialog.selectedFiles();
        return !files.isEmpty() && std::all_of(files.cbegin(), files.cend(), [mode](const QString& file) {
            const QFileInfo info(file);
            return info.exists() && (mode != QFileDialog::Directory || info.isDir());
        });
    }

    void enableForTypedPath() {
        if (m_accept && !m_accept->isEnabled() && typedPathIsAcceptable())
            m_accept->setEnabled(true);
    }

    QFileDialog& m_dialog;
    QPointer<QLineEdit> m_field;
    QPointer<QPushButton> m_accept;
};

} // namespace

QString startFolder() {
    const QString& last = lastFolder();
    return !last.isEmpty() && QDir(last).exists() ? last : QDir::homePath();
}

QFileDialog* make(QWidget* parent, const QString& title) {
    auto* dialog = new QFileDialog(parent, title, startFolder());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    new TypedPathAccepter(*dialog); // owned by the dialog
    QObject::connect(dialog, &QDialog::accepted, dialog,
                     [dialog] { lastFolder() = dialog->directory().absolutePath(); });
    return dialog;
}

} // namespace varnik::FileChooserDialog
