#pragma once

#include <QtGlobal>

namespace varnik::BoardNameLimit {

// The longest board name the name fields take, in UTF-16 code units. A longer name can only come from
// outside (a backup), and is refused there.
inline constexpr qsizetype maximumLength = 32'767;

} // namespace varnik::BoardNameLimit
