#include "Services/SearchTextArena.h"

#include <algorithm>
#include <cstring>

namespace varnik {

QByteArrayView SearchTextArena::append(QByteArrayView bytes) {
    const qsizetype size = bytes.size();
    if (size == 0)
        return {};
    if (size > m_room) {
        // A text longer than a block gets a block of its own.
        const qsizetype capacity = std::max(size, blockSize);
        m_blocks.push_back(std::make_unique_for_overwrite<char[]>(static_cast<std::size_t>(capacity)));
        m_free = m_blocks.back().get();
        m_room = capacity;
    }
    char* const copy = m_free;
    std::memcpy(copy, bytes.data(), static_cast<std::size_t>(size));
    m_free += size;
    m_room -= size;
    return QByteArrayView(copy, size);
}

} // namespace varnik
