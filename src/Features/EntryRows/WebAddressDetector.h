#pragma once

#include <QList>
#include <QString>
#include <QStringView>

namespace varnik {

// Finds web and mail addresses in shown text, as a reader would take them: "https://…", "www.…" and
// "name@host.org", without the punctuation that ends the sentence around them. What is found is only
// shown as a link; the text itself is never changed.
namespace WebAddressDetector {

struct Address {
    qsizetype start = 0;
    qsizetype length = 0;
    QString href; // the address to open: "www." gains "http://", a mail address "mailto:"

    bool operator==(const Address&) const = default;
};

QList<Address> find(QStringView text);

} // namespace WebAddressDetector

} // namespace varnik
