/*
 * Draws the colour picker from two stored values, the board's colour name and its icon name, and
 * throws its widgets away and builds them anew whenever either changes. A click changes nothing
 * here: it only passes the colour's name to onSelect, and the selected mark moves once the owner
 * calls setBoard with the new value.
 */
#include "Features/Board/BoardIconColorView.h"

#include "Features/Board/BoardColorSwatchButton.h"
#include "Features/Common/BoardSymbols.h"
#include "Models/BoardIconColor.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace varnik {

namespace {

// The picker's order: Default, then the colours from grey through the warm to the cool ones.
const std::optional<BoardIconColor> pickerColors[] = {
    std::nullopt,           BoardIconColor::gray,  BoardIconColor::brown,  BoardIconColor::orange,
    BoardIconColor::yellow, BoardIconColor::green, BoardIconColor::mint,   BoardIconColor::teal,
    BoardIconColor::cyan,   BoardIconColor::blue,  BoardIconColor::indigo, BoardIconColor::purple,
    BoardIconColor::pink,   BoardIconColor::coral, BoardIconColor::red,    BoardIconColor::lavender,
    BoardIconColor::rose,   BoardIconColor::olive, BoardIconColor::navy,   BoardIconColor::sand,
};

} // namespace

BoardIconColorView::BoardIconColorView(Options options, QWidget* parent)
    : QWidget(parent)
    , m_options(std::move(options)) {
    setObjectName(QStringLiteral("boardIconColorPicker"));
    rebuild();
}

void BoardIconColorView::setBoard(const std::optional<QString>& iconColor, const QString& iconSystemName) {
    // Equal values keep the present swatches, so repeated board updates cost nothing.
    if (iconColor == m_options.iconColor && iconSystemName == m_options.iconSystemName)
        return;
    m_options.iconColor = iconColor;
    m_options.iconSystemName = iconSystemName;
    rebuild();
}

void BoardIconColorView::rebuild() {
    // Rebuilt from the board each time, so a choice made elsewhere shows at once.
    for (QObject* child : children()) {
        if (auto* widget = qobject_cast<QWidget*>(child)) {
            widget->hide();
            // Deletion waits for the event loop because a rebuild can start inside a swatch's own
            // clicked signal, when onSelect leads straight to setBoard; deleting at once would
            // destroy the sender. Hiding covers the time until then.
            widget->deleteLater();
        }
    }
    // A widget accepts a new layout only when it has none. This also frees the nested header and
    // grid layouts, but not the widgets in them, which the loop above handles.
    delete layout();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    auto* header = new QHBoxLayout();
    auto* heading = new QLabel(tr("Icon Color"), this);
    heading->setForegroundRole(QPalette::PlaceholderText);
    QFont font = heading->font();
    font.setWeight(QFont::Medium);
    heading->setFont(font);
    header->addWidget(heading);
    header->addStretch(1);
    auto* symbol = new QLabel(this);
    const QColor tint = BoardSymbols::iconTint(m_options.iconColor, palette().color(QPalette::Highlight));
    symbol->setPixmap(BoardSymbols::pixmap(m_options.iconSystemName, tint, 16, devicePixelRatioF()));
    header->addWidget(symbol);
    column->addLayout(header);

    auto* grid = new QGridLayout();
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(8);
    int index = 0;
    for (const std::optional<BoardIconColor>& color : pickerColors) {
        const std::optional<QString> raw = color ? std::optional(rawValue(*color)) : std::nullopt;
        // The colour lookup is dereferenced unchecked, so each entry of pickerColors needs a
        // colour in BoardSymbols. A board that stores no colour matches Default, whose raw value
        // is also none; a stored name outside the list selects no swatch.
        auto* swatch = new BoardColorSwatchButton(
            {.color = color ? *BoardSymbols::iconColor(rawValue(*color)) : QColor(),
             .isDefault = !color,
             .isSelected = raw == m_options.iconColor,
             .title = color ? title(*color) : tr("Default")},
            this);
        swatch->setObjectName(QStringLiteral("swatch-%1").arg(raw.value_or(QStringLiteral("default"))));
        connect(swatch, &QAbstractButton::clicked, this, [this, raw] { m_options.onSelect(raw); });
        // Five to a row: teal, at index 7, lands in row 1, column 2, counted from 0.
        grid->addWidget(swatch, index / 5, index % 5);
        ++index;
    }
    column->addLayout(grid);
}

} // namespace varnik
