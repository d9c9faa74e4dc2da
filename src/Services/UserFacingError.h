#pragma once

#include "Shared/Error.h"

#include <QString>

namespace varnik::UserFacingError {

// The one sentence a view shows for an error: the error's own description for entry-service, board-service
// and attachment errors and for a store that is read-only, whose disk is full or that another program holds,
// a fixed sentence for any rich-text encoding failure, and otherwise a general sentence, after logging the
// error's domain and code (errors of the known kinds are not logged here).
QString message(const Error& error);

} // namespace varnik::UserFacingError
