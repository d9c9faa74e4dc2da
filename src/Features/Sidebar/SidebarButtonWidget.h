#pragma once

#include <QAbstractButton>
#include <QColor>

#include <optional>

namespace varnik {

// A sidebar row that is a button: a symbol and a title stretched to the column's width, with the sidebar's
// looks: blue title and background when selected, a faint background while hovered or pressed. The
// search style draws the bordered search button instead, tinted blue while hovered.
class SidebarButtonWidget final : public QAbstractButton {
    Q_OBJECT
public:
    enum class Style { row, search };

    SidebarButtonWidget(const QString& symbolName, const QString& title, QWidget* parent = nullptr);

    void setStyle(Style style);
    void setSymbolColor(const std::optional<QColor>& color);
    void setTrailingText(const QString& text);
    void setSelected(bool selected);
    bool isSelected() const { return m_selected; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    QString m_symbolName;
    Style m_style = Style::row;
    std::optional<QColor> m_symbolColor;
    QString m_trailingText;
    bool m_selected = false;
    bool m_hovered = false;
};

} // namespace varnik
