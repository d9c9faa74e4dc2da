#pragma once

#include "RichText/TextColor.h"

#include <QList>

#include <array>
#include <memory>
#include <optional>

namespace varnik {

enum class BlockValueType { absolute, percentage };

// A length of a text block: points, or a percentage of the surrounding width.
struct BlockValue {
    double value = 0;
    BlockValueType type = BlockValueType::absolute;
    bool operator==(const BlockValue&) const = default;
};

enum class BlockDimension { width, minimumWidth, maximumWidth, height, minimumHeight, maximumHeight };
enum class BlockLayer { padding, border, margin };
// Edges in the order their geometry is copied and stored.
enum class BlockEdge { minX, maxX, minY, maxY };
enum class BlockVerticalAlignment { top, middle, bottom, baseline };

inline constexpr int blockDimensionCount = 6;
inline constexpr int blockLayerCount = 3;
inline constexpr int blockEdgeCount = 4;

// Everything about a block's box: sizes, the padding, border and margin widths of each edge, border
// colours, background and vertical alignment. The content width is the width dimension.
struct BlockGeometry {
    std::array<BlockValue, blockDimensionCount> dimensions{};
    std::array<std::array<BlockValue, blockLayerCount>, blockEdgeCount> edgeWidths{};
    std::array<std::optional<TextColor>, blockEdgeCount> borderColors{};
    std::optional<TextColor> backgroundColor;
    BlockVerticalAlignment verticalAlignment = BlockVerticalAlignment::top;

    BlockValue& dimension(BlockDimension d) { return dimensions[size_t(d)]; }
    const BlockValue& dimension(BlockDimension d) const { return dimensions[size_t(d)]; }
    BlockValue& width(BlockEdge edge, BlockLayer layer) { return edgeWidths[size_t(edge)][size_t(layer)]; }
    const BlockValue& width(BlockEdge edge, BlockLayer layer) const {
        return edgeWidths[size_t(edge)][size_t(layer)];
    }
    void setWidthOnAllEdges(BlockLayer layer, double points);
    void setBorderColorOnAllEdges(const TextColor& color);

    bool operator==(const BlockGeometry&) const = default;
};

// A block of paragraphs (a table, a table cell, or another block such as a quote). Blocks are shared by
// the paragraphs they hold and compared by identity, as the text system does.
class TextBlock {
public:
    enum class Kind { block, table, tableCell };

    TextBlock()
        : TextBlock(Kind::block) {}
    virtual ~TextBlock() = default;

    Kind kind() const { return m_kind; }
    BlockGeometry geometry;

    const BlockValue& contentWidth() const { return geometry.dimension(BlockDimension::width); }
    void setContentWidth(double value, BlockValueType type) {
        geometry.dimension(BlockDimension::width) = BlockValue{value, type};
    }

protected:
    explicit TextBlock(Kind kind)
        : m_kind(kind) {}
    TextBlock(const TextBlock&) = default;

private:
    Kind m_kind;
};

enum class TableLayout { automatic, fixed };

class TextTable : public TextBlock {
public:
    TextTable()
        : TextBlock(Kind::table) {}

    int numberOfColumns = 1;
    TableLayout layout = TableLayout::automatic;
    bool collapsesBorders = false;
    bool hidesEmptyCells = true;
};

class TableCellBlock : public TextBlock {
public:
    explicit TableCellBlock(std::shared_ptr<const TextTable> owner)
        : TextBlock(Kind::tableCell)
        , table(std::move(owner)) {}

    std::shared_ptr<const TextTable> table;
    int startingRow = 0;
    int rowSpan = 1;
    int startingColumn = 0;
    int columnSpan = 1;
};

using TextBlockRef = std::shared_ptr<const TextBlock>;

// The cell block behind a text block reference, or null when it is another kind of block.
inline std::shared_ptr<const TableCellBlock> asTableCell(const TextBlockRef& block) {
    if (block && block->kind() == TextBlock::Kind::tableCell)
        return std::static_pointer_cast<const TableCellBlock>(block);
    return nullptr;
}

inline std::shared_ptr<const TextTable> asTable(const TextBlockRef& block) {
    if (block && block->kind() == TextBlock::Kind::table)
        return std::static_pointer_cast<const TextTable>(block);
    return nullptr;
}

} // namespace varnik
