#pragma once

#include <QByteArray>

namespace varnik {

class Entry;

// What an entry's text is, as a short digest of its stored form (kind, content, formatted text): an editor
// records it when its editing begins, so that text kept at a session end goes back into the entry only while
// the entry is still what the editor started from, whatever time a change made elsewhere carries.
namespace EntryTextDigest {

// SHA-256, as lower-case hexadecimal (64 characters).
QByteArray of(const Entry& entry);
bool isWellFormed(const QByteArray& digest);

} // namespace EntryTextDigest

} // namespace varnik
