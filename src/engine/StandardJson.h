#pragma once

#include <QByteArrayView>

// The JSON syntax of RFC 8259, exactly. Qt's parser also takes a few things
// that are not JSON (".5", "1.", "\x", raw control characters, a byte order
// mark); the updater scripts' parser does not, and both must read the support
// folder's records alike.
namespace StandardJson {

// Deeper documents are refused by both readers of the records.
inline constexpr int maxDepth = 512;

// True if `json` is one JSON value with optional whitespace around it, nested
// at most maxDepth deep. Bytes above 0x7F inside strings are left to the
// parser's UTF-8 check.
bool conforms(QByteArrayView json);

} // namespace StandardJson
