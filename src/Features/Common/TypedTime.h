#pragma once

#include <QString>
#include <QTime>

#include <optional>

namespace varnik {

// A time typed into a time field, one key at a time, as a person writes it: the digits fill the hours,
// then the minutes ("1830", "18:30", "6:30 pm"); a separator ends the hours early; an AM or PM marker sets
// the half of the day on either clock. What has not been typed yet keeps the time the typing started
// from, so "10" turns 15:30 into 10:30.
class TypedTime {
public:
    enum class Start { hours, minutes };
    struct Options {
        QTime from;
        Start start = Start::hours; // a selected minutes part is typed over alone
        bool twelveHour = false;    // hours typed without a marker keep the half of the day of `from`
    };

    explicit TypedTime(Options options);

    // Whether a display format writes the hours on a 12-hour clock (it has an AM/PM part).
    static bool isTwelveHour(const QString& format);

    // Takes one typed character; false (and nothing changes) when it has no place in the time so far.
    bool type(QChar character);
    // Takes back the last character taken; false when nothing was typed.
    bool erase();
    bool isEmpty() const { return m_typed.isEmpty(); }
    bool isInMinutes() const;
    QTime time() const;

private:
    struct Parts {
        QString hours;
        QString minutes;
        std::optional<bool> pm;
        bool inMinutes = false;
    };
    std::optional<Parts> read(const QString& typed) const;

    Options m_options;
    QString m_typed;
};

} // namespace varnik
