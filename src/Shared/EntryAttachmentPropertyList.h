#pragma once

#include "Shared/EntryAttachment.h"

namespace varnik::AttachmentPropertyList {

// The stored form of an attachment list: a binary property list (bplist00) whose root is an array with one
// dictionary per attachment holding "id" (canonical UUID text), "filename" (string) and "data" (data).

// Writes the records in list order with libplist. The list must already be valid.
Result<QByteArray> write(const QList<EntryAttachment>& list);

// Reads a stored list without validating its limits, with a bounded reader of our own: it accepts exactly
// the shape above (extra scalar keys in a record are ignored), checks every offset, count and reference,
// never recurses, and copies only each record's bytes once. Fails with invalidData, or with tooLarge for
// more than three records or records that refer to more bytes than a stored list may hold.
Result<QList<EntryAttachment>> read(const QByteArray& bytes);

} // namespace varnik::AttachmentPropertyList
