#pragma once
#include <QString>

// The decisions of the KeyPress filters of input boxes, on the box's text and caret. Each answers the
// key code to keep, 0 to drop the key; the box's event handler assigns it.
namespace basLibCommon {

// Drops every key but Backspace once the text has exactly limit characters.
int TextLenReached(const QString &text, int keyAscii, int limit);

// Filters a key against an input mask such as "####", "####.##", "####-##-##" or "####-##".
// selStart is the caret position (characters before it, from 0).
int FilterMaskKey(const QString &text, int selStart, int keyAscii, const QString &mask);
}
