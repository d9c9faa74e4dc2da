#pragma once

#include <QDialog>
#include <QUrl>

class QLineEdit;
class QPushButton;

namespace varnik {

// The "Insert Link" sheet: an address field whose Insert button is enabled only for an address that
// normalises to a link.
class InsertLinkDialog final : public QDialog {
    Q_OBJECT
public:
    explicit InsertLinkDialog(QWidget* parent);

Q_SIGNALS:
    void linkChosen(const QUrl& url);

private:
    QLineEdit* m_address = nullptr;
    QPushButton* m_insert = nullptr;
};

} // namespace varnik
