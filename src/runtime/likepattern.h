#pragma once
// Typed text inside a LIKE pattern. The server's LIKE takes "\" as its escape character, so a typed
// backslash is always escaped to stand for itself; whether a typed "%" or "_" is a wildcard is the
// search's own choice.
#include <QString>

namespace basLibCommon {
// The text as a pattern that matches that text only: "\", "%" and "_" escaped. Add the search's
// own "%" after escaping.
QString LikeLiteral(const QString &text);
// The text as a pattern in which a typed "%" or "_" stays a wildcard; a "\" matches itself.
QString LikeWithWildcards(const QString &text);
}
