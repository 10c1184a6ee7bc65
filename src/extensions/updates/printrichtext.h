#pragma once
#include <QString>

class QPrinter;
class QTextDocument;

namespace mUtility {
// Prints the whole document page by page inside the margins (twips from the paper's edges). Every page
// carries "- n -" at the top right, a quarter inch below the printable area's top, the title centred at
// half the top margin and the second text centred at half the bottom margin, each when not empty.
// False when the printer cannot be opened.
bool PrintRichText(const QTextDocument &document, QPrinter &printer, int leftTw, int topTw, int rightTw,
                   int bottomTw, const QString &title, const QString &second);
}
