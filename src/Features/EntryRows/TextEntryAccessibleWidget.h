#pragma once

#include <QAccessibleWidget>

namespace varnik {

class TextEntryView;

// What assistive technology is told about a text entry: a heading when the entry's text is one, named by
// its text, so a screen reader announces it as a heading; otherwise what any widget tells.
class TextEntryAccessibleWidget final : public QAccessibleWidget {
public:
    explicit TextEntryAccessibleWidget(TextEntryView& view);

    QAccessible::Role role() const override;
    QString text(QAccessible::Text kind) const override;

    // Has Qt describe every text entry view this way; once per process, later calls do nothing.
    static void install();

private:
    const TextEntryView& view() const;
};

} // namespace varnik
