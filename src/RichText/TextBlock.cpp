/*
 * Fills one value in on all four edges: a layer's width in absolute points, or the border colour.
 */
#include "RichText/TextBlock.h"

namespace varnik {

void BlockGeometry::setWidthOnAllEdges(BlockLayer layer, double points) {
    for (auto& edge : edgeWidths)
        edge[size_t(layer)] = BlockValue{points, BlockValueType::absolute};
}

void BlockGeometry::setBorderColorOnAllEdges(const TextColor& color) {
    for (auto& edgeColor : borderColors)
        edgeColor = color;
}

} // namespace varnik
