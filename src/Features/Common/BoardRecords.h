#pragma once

#include <QUuid>

namespace varnik {

class Board;
class Entry;
class ModelContext;

// Finds the records of a context by identifier at the moment of a call; views keep only identifiers.
namespace BoardRecords {

// Null when the context holds no such record (never stored, deleted, or the fetch failed).
Board* board(ModelContext& context, const QUuid& id);
Entry* entry(ModelContext& context, const QUuid& id);

} // namespace BoardRecords

} // namespace varnik
