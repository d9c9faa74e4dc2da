/*
 * Gives Qt's accessibility layer its own interface for text entry views, through a factory
 * function. Role and name are worked out from the view's displayed text at each query, so nothing
 * has to be updated when a text becomes a heading or stops being one.
 */
#include "Features/EntryRows/TextEntryAccessibleWidget.h"

#include "Features/EntryRows/TextEntryView.h"

namespace varnik {

namespace {

QAccessibleInterface* describe(const QString&, QObject* object) {
    if (auto* view = qobject_cast<TextEntryView*>(object))
        return new TextEntryAccessibleWidget(*view); // Qt's accessibility cache owns it
    // Null leaves other objects to Qt's remaining factories.
    return nullptr;
}

} // namespace

TextEntryAccessibleWidget::TextEntryAccessibleWidget(TextEntryView& view)
    : QAccessibleWidget(&view) {}

const TextEntryView& TextEntryAccessibleWidget::view() const {
    return *static_cast<const TextEntryView*>(widget());
}

QAccessible::Role TextEntryAccessibleWidget::role() const {
    return view().isHeading() ? QAccessible::Heading : QAccessibleWidget::role();
}

QString TextEntryAccessibleWidget::text(QAccessible::Text kind) const {
    QString own = QAccessibleWidget::text(kind);
    // A name set on the widget wins over the heading's text.
    if (kind == QAccessible::Name && own.isEmpty() && view().isHeading())
        return view().displayedText().string().trimmed();
    return own;
}

void TextEntryAccessibleWidget::install() {
    static const bool installed = [] {
        QAccessible::installFactory(describe);
        return true;
    }();
    (void)installed;
}

} // namespace varnik
