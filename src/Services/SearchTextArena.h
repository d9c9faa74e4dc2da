#pragma once

#include <QByteArrayView>

#include <memory>
#include <vector>

namespace varnik {

// Bytes appended in blocks that never move, so a view of what was appended stays valid as long as the
// arena lives, and filling it never copies what it already holds.
class SearchTextArena {
public:
    // A copy of the bytes inside the arena.
    QByteArrayView append(QByteArrayView bytes);

private:
    static constexpr qsizetype blockSize = 1 << 20;

    std::vector<std::unique_ptr<char[]>> m_blocks;
    char* m_free = nullptr; // the unused end of the last block
    qsizetype m_room = 0;
};

} // namespace varnik
