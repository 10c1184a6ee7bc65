#pragma once
#include <QByteArray>

class QTextDocument;

// What the shipped rich-text documents hold: paragraphs, line breaks, tabs, bold, italic, underline,
// font sizes and colours, "\'hh" bytes (GBK) and "\uN". Font tables, style sheets, pictures and
// other destinations are skipped. A damaged document is shown as far as it reads.
namespace updates {
bool isRtf(const QByteArray &bytes);
void readRtf(const QByteArray &bytes, QTextDocument &document);
// A file's bytes into the document: rich text with its formatting, anything else as plain text
// (UTF-8 with a byte-order mark, GBK otherwise).
void loadTextBytes(const QByteArray &bytes, QTextDocument &document);
}
