/*
 * Writes the sheet to an XML file with one element for each row from 1 on and, inside it, one for
 * each column from 1 on. Row 0 supplies the column element names, which are first cut down to what
 * XML allows; the cell text is filtered likewise. Everything goes through a QSaveFile, so an
 * earlier file at the path is replaced only when the whole export succeeded.
 */
#include "controls/spreadsheet.h"

#include <QSaveFile>
#include <QXmlStreamWriter>

namespace controls {

namespace {

bool nameStart(char32_t c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || (c >= 0xC0 && c <= 0xD6)
           || (c >= 0xD8 && c <= 0xF6) || (c >= 0xF8 && c <= 0x2FF) || (c >= 0x370 && c <= 0x37D)
           || (c >= 0x37F && c <= 0x1FFF) || (c >= 0x200C && c <= 0x200D) || (c >= 0x2070 && c <= 0x218F)
           || (c >= 0x2C00 && c <= 0x2FEF) || (c >= 0x3001 && c <= 0xD7FF) || (c >= 0xF900 && c <= 0xFDCF)
           || (c >= 0xFDF0 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0xEFFFF);
}

bool nameChar(char32_t c)
{
    return nameStart(c) || c == '-' || c == '.' || (c >= '0' && c <= '9') || c == 0xB7
           || (c >= 0x300 && c <= 0x36F) || (c >= 0x203F && c <= 0x2040);
}

bool xmlChar(char32_t c)
{
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD)
           || (c >= 0x10000 && c <= 0x10FFFF);
}

// A header as an element name; the colon is left out of names, as namespaces would read it.
QString elementName(const QString& header, int col)
{
    QString out;
    for (char32_t c : header.toUcs4())
        out += nameChar(c) ? QString::fromUcs4(&c, 1) : QStringLiteral("_");
    if (out.isEmpty())
        return QStringLiteral("col%1").arg(col);
    const char32_t first = out.toUcs4().front();
    // Digits, hyphen and dot may stand inside a name but not at its start: "2nd copy" becomes
    // "2nd_copy" and then "_2nd_copy".
    if (!nameStart(first))
        out.prepend(u'_');
    return out;
}

// Characters XML cannot hold at all are left out.
QString xmlText(const QString& s)
{
    QString out;
    out.reserve(s.size());
    for (char32_t c : s.toUcs4())
        if (xmlChar(c))
            out += QString::fromUcs4(&c, 1);
    return out;
}

}

bool SpreadSheet::exportXml(const QString& path, const QString& root, const QString& record, QString* error) const
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    QStringList names;
    // Names are worked out once, before the rows; column c has its name at c - 1. Equal headers
    // give equal element names, which XML permits.
    for (int c = 1; c <= maxCols(); ++c)
        names << elementName(text(c, 0), c);
    QXmlStreamWriter xml(&file);
    xml.setAutoFormatting(true);
    xml.writeStartDocument();
    // The root and record names are written as given, so the caller must pass valid element names.
    xml.writeStartElement(root);
    for (int r = 1; r <= maxRows(); ++r) {
        xml.writeStartElement(record);
        for (int c = 1; c <= maxCols(); ++c)
            xml.writeTextElement(names[c - 1], xmlText(text(c, r)));
        xml.writeEndElement();
    }
    xml.writeEndElement();
    xml.writeEndDocument();
    // Only commit puts the new file in place. After a write error it is not reached, and the
    // QSaveFile drops its temporary file when it goes out of scope.
    if (xml.hasError() || !file.commit()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}

}
