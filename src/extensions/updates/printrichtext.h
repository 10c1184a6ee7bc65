#pragma once
#include <QString>

class QPrinter;
class QTextDocument;

namespace mUtility {
// Prints the whole document page by page inside the margins (twips from the paper's edges), with
// "- n -" at the foot of every page and the title and second text at its head when not empty. False
// when the printer cannot be opened.
bool PrintRichText(const QTextDocument &document, QPrinter &printer, int leftTw, int topTw, int rightTw,
                   int bottomTw, const QString &title, const QString &second);
}
