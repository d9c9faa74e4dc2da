#pragma once

#include "Shared/Error.h"

#include <QString>

#include <optional>

namespace varnik::DataUnavailableText {

// The sentence of a window that shows "Data unavailable": it names the cause the start-up knows (not a
// store, a newer version, unusable files, a folder that cannot be written, another program holding the
// store); a failure of the disk or one without a known cause asks for free space.
QString description(const std::optional<Error>& cause);

} // namespace varnik::DataUnavailableText
