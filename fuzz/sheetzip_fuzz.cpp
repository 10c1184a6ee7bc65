// The workbook writer given any texts: its sheet must be XML that a strict reader accepts, and each
// cell, its "_xHHHH_" escapes decoded as spreadsheet programs decode them, must read back as the text
// written (U+FFFE, U+FFFF and unpaired surrogates, which XML cannot carry, as U+FFFD). A text over the
// sheet's limit must be refused, leaving no file.
//
// The input is a run of cells, three to a row: two bytes of length (little-endian, in UTF-16 code
// units), then that many code units, any value at all.
#include "fuzzsupport.h"
#include "../tests/support/celltext.h"

#include "exports/sheetzip.h"

#include <QVector>
#include <QXmlStreamReader>
#include <zip.h>

namespace {

constexpr int kCols = 3;

QString expected(const QString &t)
{
    QString out = t;
    for (qsizetype i = 0; i < out.size(); ++i) {
        const char16_t c = t[i].unicode();
        if (QChar::isHighSurrogate(c) && i + 1 < t.size() && QChar::isLowSurrogate(t[i + 1].unicode())) {
            ++i;
            continue;
        }
        if (c == 0xFFFE || c == 0xFFFF || QChar::isSurrogate(c))
            out[i] = QChar::ReplacementCharacter;
    }
    return out;
}

QByteArray sheetXml(const QString &path)
{
    int err = 0;
    zip_t *z = zip_open(path.toUtf8().constData(), ZIP_RDONLY, &err);
    FUZZ_CHECK(z != nullptr);
    zip_file_t *f = zip_fopen(z, "xl/worksheets/sheet1.xml", 0);
    FUZZ_CHECK(f != nullptr);
    QByteArray out;
    char buf[65536];
    zip_int64_t n;
    while ((n = zip_fread(f, buf, sizeof buf)) > 0)
        out.append(buf, qsizetype(n));
    FUZZ_CHECK(n == 0);
    zip_fclose(f);
    zip_close(z);
    return out;
}

// "B12" as column 1, row 11.
bool cellRef(const QString &ref, int *row, int *col)
{
    qsizetype i = 0;
    int c = 0, r = 0;
    for (; i < ref.size() && ref[i] >= u'A' && ref[i] <= u'Z'; ++i)
        c = c * 26 + (ref[i].unicode() - 'A' + 1);
    for (; i < ref.size() && ref[i] >= u'0' && ref[i] <= u'9'; ++i)
        r = r * 10 + ref[i].digitValue();
    *row = r - 1;
    *col = c - 1;
    return i == ref.size() && c > 0 && r > 0;
}
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzzing::setUp();
    QStringList cells;
    size_t at = 0;
    while (at + 2 <= size) {
        const size_t units = size_t(data[at] | (data[at + 1] << 8));
        at += 2;
        const size_t n = std::min(units, (size - at) / 2);
        QString text(qsizetype(n), Qt::Uninitialized);
        for (size_t i = 0; i < n; ++i)
            text[qsizetype(i)] = QChar(char16_t(data[at + 2 * i] | (data[at + 2 * i + 1] << 8)));
        at += 2 * n;
        cells << text;
    }
    const int rows = int((cells.size() + kCols - 1) / kCols);
    auto cell = [&](int r, int c) { return cells.value(r * kCols + c); };
    bool tooLong = false;
    for (const QString &t : cells)
        tooLong = tooLong || t.size() > 32767;

    const QString path = fuzzing::path(QStringLiteral("sheet.xlsx"));
    QFile::remove(path);
    QString error;
    const bool written = basExport::WriteTextWorkbook(path, QStringLiteral("S"), rows, kCols, cell, &error);
    FUZZ_CHECK(written == !tooLong);
    if (!written) {
        FUZZ_CHECK(!error.isEmpty());
        FUZZ_CHECK(!QFile::exists(path));
        return 0;
    }

    QXmlStreamReader x(sheetXml(path));
    QVector<QString> back(cells.size());
    QVector<bool> seen(cells.size(), false);
    int row = -1, col = -1;
    while (!x.atEnd()) {
        x.readNext();
        if (x.isStartElement() && x.name() == QLatin1String("c")) {
            FUZZ_CHECK(x.attributes().value(QLatin1String("t")) == QLatin1String("inlineStr"));
            FUZZ_CHECK(cellRef(x.attributes().value(QLatin1String("r")).toString(), &row, &col));
            FUZZ_CHECK(col < kCols && row * kCols + col < cells.size());
        } else if (x.isStartElement() && x.name() == QLatin1String("t")) {
            const int i = row * kCols + col;
            FUZZ_CHECK(!seen[i]);
            seen[i] = true;
            back[i] = decodeCellText(x.readElementText());
        } else if (x.isStartElement()) {
            FUZZ_CHECK(x.name() != QLatin1String("f") && x.name() != QLatin1String("v"));
        }
    }
    FUZZ_CHECK(!x.hasError());
    for (qsizetype i = 0; i < cells.size(); ++i) {
        FUZZ_CHECK(seen[i] == !cells[i].isEmpty());
        FUZZ_CHECK(back[i] == expected(cells[i]));
    }
    return 0;
}
