#pragma once

#include <QToolButton>

namespace varnik {

// The small icon-only button of entry rows: 22 by 22 with a soft rounded background under the pointer
// while enabled. The title becomes the accessible name and, when no tooltip is given, the tooltip.
class IconButton : public QToolButton {
    Q_OBJECT
public:
    struct Options {
        QString iconName; // a resource icon ":/icons/<name>.svg"
        QString title;
        QString toolTip = {};
        QColor color = {}; // the symbol's colour; none: colorRole of the palette, read when painted
        QPalette::ColorRole colorRole = QPalette::WindowText;
    };

    explicit IconButton(Options options, QWidget* parent = nullptr);

    QSize sizeHint() const override;
    const QString& symbolName() const { return m_options.iconName; }
    QColor symbolColor() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    Options m_options;
    bool m_hovered = false;
};

} // namespace varnik
