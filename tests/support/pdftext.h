#pragma once
// What pdftotext reads from a PDF: the text of each page as laid out, and the words with their boxes
// in twips from the page's top-left corner (1 pt = 20 twips).
#include "platform/modal.h"

#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QStringList>
#include <QVector>
#include <QXmlStreamReader>
#include <gtest/gtest.h>

namespace testsupport {

// The print dialog the next print asks with, answered by printing into the PDF file pdf.
inline void queuePrintToPdf(const QString &pdf)
{
    platform::seam::queueDialog([pdf](QDialog *d) {
        auto *pd = qobject_cast<QPrintDialog *>(d);
        ASSERT_NE(pd, nullptr) << d->objectName().toStdString();
        pd->printer()->setOutputFormat(QPrinter::PdfFormat);
        pd->printer()->setOutputFileName(pdf);
        d->done(QDialog::Accepted);
    });
}

struct PdfWord {
    int page = 0;            // 1-based
    QString text;
    double left = 0, top = 0, right = 0, bottom = 0;
};

struct PdfPageBox {
    double width = 0, height = 0;  // twips
};

inline QByteArray runPdfToText(const QStringList &args)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), args);
    if (!p.waitForFinished(120000) || p.exitCode() != 0)
        return {};
    return p.readAllStandardOutput();
}

// One text per page, as `pdftotext -layout` lays it out.
inline QStringList pdfPages(const QString &path)
{
    QStringList pages = QString::fromUtf8(runPdfToText({QStringLiteral("-layout"), path, QStringLiteral("-")}))
                            .split(QLatin1Char('\f'));
    if (!pages.isEmpty() && pages.last().trimmed().isEmpty())
        pages.removeLast();
    return pages;
}

// Every word of `pdftotext -bbox-layout`, with the page sizes when asked.
inline QVector<PdfWord> pdfWords(const QString &path, QVector<PdfPageBox> *pageSizes = nullptr)
{
    QXmlStreamReader xml(runPdfToText({QStringLiteral("-bbox-layout"), path, QStringLiteral("-")}));
    QVector<PdfWord> words;
    int page = 0;
    auto tw = [&](const char *name) { return xml.attributes().value(QLatin1String(name)).toDouble() * 20.0; };
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (xml.name() == QLatin1String("page")) {
            ++page;
            if (pageSizes)
                pageSizes->append({tw("width"), tw("height")});
        } else if (xml.name() == QLatin1String("word")) {
            PdfWord w;
            w.page = page;
            w.left = tw("xMin");
            w.top = tw("yMin");
            w.right = tw("xMax");
            w.bottom = tw("yMax");
            w.text = xml.readElementText();
            words.append(w);
        }
    }
    return words;
}
}
