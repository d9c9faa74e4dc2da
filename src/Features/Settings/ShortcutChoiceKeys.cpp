/*
 * Builds the sorted list of keys offered for a shortcut. Candidate Qt key codes are tried one
 * after the other: the caller's first callback drops those that cannot be used, its second names
 * the rest, and placeholder names are dropped too. The survivors are ordered by a comparison that
 * splits names into digit and non-digit runs. Nothing is kept between calls, so each call reflects
 * what the callbacks answer at that moment.
 */
#include "Features/Settings/ShortcutChoiceKeys.h"

#include <QCollator>

#include <algorithm>

namespace varnik::ShortcutChoiceKeys {

namespace {

// Every Qt key the global shortcut can name: printable ASCII, Space, the named keys and F1 to F24.
std::vector<quint32> candidateKeys() {
    // The three ranges are added in ascending code order, which the stable sort in keys() relies
    // on for equal names.
    std::vector<quint32> codes;
    for (quint32 key = Qt::Key_Space; key <= Qt::Key_AsciiTilde; ++key)
        codes.push_back(key);
    for (quint32 key = Qt::Key_Escape; key <= Qt::Key_PageDown; ++key)
        codes.push_back(key);
    for (quint32 key = Qt::Key_F1; key <= Qt::Key_F24; ++key)
        codes.push_back(key);
    return codes;
}

// Case-insensitive, with runs of digits compared by their value, so "F2" comes before "F10" whatever the
// collation library offers.
int compareNames(const QString& a, const QString& b, const QCollator& collator) {
    qsizetype i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        if (a.at(i).isDigit() && b.at(j).isDigit()) {
            qsizetype ei = i, ej = j;
            while (ei < a.size() && a.at(ei).isDigit())
                ++ei;
            while (ej < b.size() && b.at(ej).isDigit())
                ++ej;
            // "F2" against "F10": the "F" runs compare equal, then 2 < 10 gives -1, where plain
            // text order would put "F10" first.
            const qulonglong x = a.mid(i, ei - i).toULongLong(), y = b.mid(j, ej - j).toULongLong();
            if (x != y)
                return x < y ? -1 : 1;
            i = ei;
            j = ej;
            continue;
        }
        // One of these runs may be empty, when only one name has a digit here, but never both, so
        // the loop always advances.
        qsizetype ei = i, ej = j;
        while (ei < a.size() && !a.at(ei).isDigit())
            ++ei;
        while (ej < b.size() && !b.at(ej).isDigit())
            ++ej;
        if (const int order = collator.compare(a.mid(i, ei - i), b.mid(j, ej - j)); order != 0)
            return order;
        i = ei;
        j = ej;
    }
    // One name has run out: the shorter comes first, so "F" against "F2" gives 0 - 1 = -1, and two
    // finished names give 0.
    return int(a.size() - i > 0) - int(b.size() - j > 0);
}

} // namespace

std::vector<ShortcutChoiceKey> keys(const std::function<bool(const QuickEntryShortcut&)>& isUsable,
                                    const std::function<QString(const QuickEntryShortcut&)>& nameOf) {
    std::vector<ShortcutChoiceKey> keys;
    for (const quint32 code : candidateKeys()) {
        const QuickEntryShortcut shortcut{.keyCode = code, .modifiers = QuickEntryShortcut::altMask};
        if (!isUsable(shortcut))
            continue;
        QString name = nameOf(shortcut);
        if (name.startsWith(QLatin1StringView("Key ")))
            continue;
        keys.push_back({code, std::move(name)});
    }
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::stable_sort(keys.begin(), keys.end(),
                     [&collator](const ShortcutChoiceKey& a, const ShortcutChoiceKey& b) {
                         return compareNames(a.name, b.name, collator) < 0;
                     });
    return keys;
}

} // namespace varnik::ShortcutChoiceKeys
