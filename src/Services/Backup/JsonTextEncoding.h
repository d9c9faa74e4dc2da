#pragma once

#include <QtGlobal>

namespace varnik::jsontext {

// The backup's strings: every '"', '\\' and '/' is escaped with a backslash, control characters as \b, \f,
// \n, \r, \t or \u00xx; anything else is written as it is. These write into memory the caller has made
// room for, so a text of any size costs one bounds check instead of one per byte.

// The most bytes one character of a string becomes once escaped ("\u001f").
constexpr qsizetype maximumEscapedBytes = 6;

struct Utf16Scan {
    bool ascii = true;     // every unit is below 0x80
    qsizetype escapes = 0; // units that are written escaped
};

// What writing a UTF-16 text needs: whether it is all ASCII, and how many of its units are escaped.
Utf16Scan scanUtf16(const char16_t* text, qsizetype size);
// How many bytes of a UTF-8 text are escaped.
qsizetype escapesInUtf8(const char* text, qsizetype size);

// Writes an ASCII UTF-16 text, escaped and without quotes, at `dst`; returns the end. Room for
// size + escapes * (maximumEscapedBytes - 1) bytes is needed.
char* writeEscapedAscii(const char16_t* text, qsizetype size, char* dst);
// The same for a UTF-8 text.
char* writeEscapedUtf8(const char* text, qsizetype size, char* dst);

// How many Base64 digits of the bytes are "/", padding excluded.
qint64 base64Slashes(const unsigned char* bytes, qsizetype size);
// Writes the bytes' padded Base64, each "/" as "\/", at `dst`; returns the end. Room for twice the digits
// is always enough.
char* writeBase64Escaped(const unsigned char* bytes, qsizetype size, char* dst);

} // namespace varnik::jsontext
