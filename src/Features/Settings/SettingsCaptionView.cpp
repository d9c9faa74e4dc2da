/*
 * Styles a label as a secondary caption and ties its visibility to whether there is text.
 */
#include "Features/Settings/SettingsCaptionView.h"

namespace varnik {

SettingsCaptionView::SettingsCaptionView(const QString& text, QWidget* parent)
    : QLabel(text, parent) {
    setTextFormat(Qt::PlainText);
    setWordWrap(true);
    QFont small = font();
    // Relative to the inherited font: 10 points become 8.8.
    small.setPointSizeF(small.pointSizeF() * 0.88);
    setFont(small);
    setForegroundRole(QPalette::PlaceholderText);
}

void SettingsCaptionView::showText(const std::optional<QString>& text) {
    setText(text.value_or(QString()));
    setVisible(text.has_value());
}

} // namespace varnik
