#pragma once

#include <QColor>
#include <QPalette>
#include <QString>
#include <QWidget>

#include <optional>

namespace varnik {

// One bundled symbol beside a text, as high as the text's line. Its colour is a fixed one or a role of the
// palette, read when painted, so a switch of appearance reaches it.
class SymbolView : public QWidget {
    Q_OBJECT
public:
    struct Options {
        QString name;
        std::optional<QColor> color = std::nullopt; // none: the palette's colorRole
        QPalette::ColorRole colorRole = QPalette::WindowText;
    };

    explicit SymbolView(Options options, QWidget* parent = nullptr);

    void setSymbol(const QString& name, std::optional<QColor> color);
    const QString& symbolName() const { return m_options.name; }
    QColor symbolColor() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Options m_options;
};

} // namespace varnik
