#pragma once

#include "RichText/TextBlock.h"

#include <QList>
#include <QString>

#include <memory>
#include <optional>

// Pieces of our RTF dialect shared by its writer and reader. Text blocks are declared once in the
// header, each as the text of a group in the private destination "varnikblocks":
//   "table;cols=3;layout=fixed;collapse=1;hideEmpty=0;w=100%;..."
//   "cell;table=0;row=0;rowSpan=1;col=2;colSpan=1;p0=8;..."   (table = index of an earlier table)
//   "block;..."
// and paragraphs name theirs with \varnikblkN. Colours beyond RTF's RGB (semantic names, alpha) are
// listed by name in the private destination "varnikcolortbl", parallel to the colour table.
namespace varnik::RtfDialect {

inline constexpr int twipsPerPoint = 20;

// The definition text of a block; `tableIndex` is the index of the cell's table among the blocks.
QString blockDefinition(const TextBlock& block, int tableIndex);

// Reads a definition; `blocks` are the blocks defined before it (a cell's table must be one of them).
// Gives null for a definition it cannot use.
std::shared_ptr<TextBlock> parseBlockDefinition(const QString& definition,
                                                const QList<std::shared_ptr<TextBlock>>& blocks);

} // namespace varnik::RtfDialect
