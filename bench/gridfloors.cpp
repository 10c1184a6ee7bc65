#include "gridfloors.h"

#include <QElapsedTimer>
#include <QFile>
#include <QPainter>
#include <QPdfWriter>
#include <ctime>
#include <isa-l.h>
#include <isa-l/crc.h>
#include <memory>
#include <sqlite3.h>
#include <vector>
#include <zip.h>

namespace bench {

// The processor time of the desk's thread, ms: on a shared machine the wall time also counts the
// time the thread waited for a processor.
double cpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// The floor of an export: the finished file's bytes, read into memory beforehand, written to a new
// file beside it (opened, written, closed); ms, or -1 when the file cannot be read or written.
double writeFloor(const QString &path, double *cpu)
{
    QFile in(path);
    if (!in.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray bytes = in.readAll();
    in.close();
    const QString copy = path + QStringLiteral(".floor");
    QFile::remove(copy);
    QElapsedTimer clock;
    clock.start();
    const double cpu0 = cpuMs();
    QFile f(copy);
    const bool ok = f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size() && f.flush();
    f.close();
    const double took = double(clock.nsecsElapsed()) / 1e6;
    *cpu = cpuMs() - cpu0;
    QFile::remove(copy);
    return ok ? took : -1;
}

// The workbook's first sheet, as its XML.
QByteArray sheetXml(const QString &path)
{
    int err = 0;
    zip_t *z = zip_open(path.toUtf8().constData(), ZIP_RDONLY, &err);
    if (!z)
        return {};
    QByteArray xml;
    if (zip_file_t *f = zip_fopen(z, "xl/worksheets/sheet1.xml", 0)) {
        char buf[1 << 16];
        zip_int64_t n;
        while ((n = zip_fread(f, buf, sizeof buf)) > 0)
            xml.append(buf, int(n));
        zip_fclose(f);
    }
    zip_close(z);
    return xml;
}

// What a workbook's kind costs however it is made: its sheet, held in memory, compressed by the same
// deflate at the same level, in blocks of 256 KB (the export's end with the row that passes 256 KB), with
// its checksum. No workbook of the same bytes can be made faster than this; ms, or -1 when the sheet
// cannot be read.
double deflateAlone(const QString &path, double *cpu)
{
    const QByteArray xml = sheetXml(path);
    if (xml.isEmpty())
        return -1;
    std::vector<uint8_t> compressed(size_t(xml.size()) + (1 << 20));
    auto levelBuffer = std::make_unique<uint8_t[]>(ISAL_DEF_LVL1_DEFAULT);
    QElapsedTimer clock;
    clock.start();
    const double cpu0 = cpuMs();
    isal_zstream z;
    isal_deflate_init(&z);
    z.level = 1;
    z.level_buf = levelBuffer.get();
    z.level_buf_size = ISAL_DEF_LVL1_DEFAULT;
    z.next_out = compressed.data();
    z.avail_out = quint32(compressed.size());
    quint32 crc = 0;
    constexpr qsizetype kBlock = 256 << 10;
    bool ok = true;
    for (qsizetype at = 0; at < xml.size() && ok; at += kBlock) {
        const qsizetype n = qMin(kBlock, xml.size() - at);
        const auto *block = reinterpret_cast<const uint8_t *>(xml.constData() + at);
        crc = crc32_gzip_refl(crc, block, quint64(n));
        z.next_in = const_cast<uint8_t *>(block);
        z.avail_in = quint32(n);
        z.end_of_stream = at + n == xml.size();
        ok = isal_deflate(&z) == COMP_OK && z.avail_in == 0;
    }
    const double took = double(clock.nsecsElapsed()) / 1e6;
    *cpu = cpuMs() - cpu0;
    return ok ? took : -1;
}

// What a database file's kind costs however it is made: its rows, read back into memory, stored by one
// prepared insert in one transaction into a new file of the same table; ms, or -1.
double insertAlone(const QString &path, double *cpu)
{
    sqlite3 *in = nullptr;
    QByteArray create, insert;
    QVector<QVector<QByteArray>> rows;
    int cols = 0;
    if (sqlite3_open_v2(path.toUtf8().constData(), &in, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt *st = nullptr;
        if (sqlite3_prepare_v2(in, "SELECT name, sql FROM sqlite_master WHERE type = 'table'", -1, &st, nullptr) == SQLITE_OK
            && sqlite3_step(st) == SQLITE_ROW) {
            const QByteArray table = reinterpret_cast<const char *>(sqlite3_column_text(st, 0));
            create = reinterpret_cast<const char *>(sqlite3_column_text(st, 1));
            sqlite3_finalize(st);
            st = nullptr;
            const QByteArray select = "SELECT * FROM \"" + table + '"';
            if (sqlite3_prepare_v2(in, select.constData(), -1, &st, nullptr) == SQLITE_OK) {
                cols = sqlite3_column_count(st);
                while (sqlite3_step(st) == SQLITE_ROW) {
                    QVector<QByteArray> row(cols);
                    for (int c = 0; c < cols; ++c)
                        if (const auto *t = sqlite3_column_text(st, c))
                            row[c] = QByteArray(reinterpret_cast<const char *>(t), sqlite3_column_bytes(st, c));
                    rows << row;
                }
            }
            insert = "INSERT INTO \"" + table + "\" VALUES (" + QByteArray("?,").repeated(cols).chopped(1) + ')';
        }
        sqlite3_finalize(st);
    }
    sqlite3_close(in);
    if (create.isEmpty() || cols == 0)
        return -1;
    const QString copy = path + QStringLiteral(".alone");
    QFile::remove(copy);
    QElapsedTimer clock;
    clock.start();
    const double cpu0 = cpuMs();
    sqlite3 *db = nullptr;
    sqlite3_stmt *st = nullptr;
    bool ok = sqlite3_open_v2(copy.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                              nullptr) == SQLITE_OK
              && sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr) == SQLITE_OK
              && sqlite3_exec(db, create.constData(), nullptr, nullptr, nullptr) == SQLITE_OK
              && sqlite3_prepare_v2(db, insert.constData(), -1, &st, nullptr) == SQLITE_OK;
    for (qsizetype r = 0; ok && r < rows.size(); ++r) {
        for (int c = 0; c < cols; ++c) {
            const QByteArray &v = rows[r][c];
            if (v.isNull())
                sqlite3_bind_null(st, c + 1);
            else
                sqlite3_bind_text(st, c + 1, v.constData(), int(v.size()), SQLITE_STATIC);
        }
        ok = sqlite3_step(st) == SQLITE_DONE && sqlite3_reset(st) == SQLITE_OK;
    }
    sqlite3_finalize(st);
    ok = ok && sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(db);
    const double took = double(clock.nsecsElapsed()) / 1e6;
    *cpu = cpuMs() - cpu0;
    QFile::remove(copy);
    return ok ? took : -1;
}

// The floor of the print to PDF: the document's texts, fills and lines as the print control holds
// them once laid out, drawn straight onto Qt's PDF painter page by page, at the same places, fonts
// and resolution, without reading the grid or laying anything out; ms, -1 when the file fails.
double drawFloor(const QVector<controls::PrintPage> &pages, const QPageLayout &layout, int dpi, int pageW, int pageH,
                 const QString &path, double *cpu)
{
    QElapsedTimer clock;
    clock.start();
    const double cpu0 = cpuMs();
    QPdfWriter pdf(path);
    pdf.setResolution(dpi);
    pdf.setPageLayout(layout);
    QPainter p;
    if (!p.begin(&pdf))
        return -1;
    p.scale(dpi / 1440.0, dpi / 1440.0);
    const QRect paper(0, 0, pageW, pageH);
    const auto sides = [&p](const QRect &r, int w, const QColor &c, int which) {
        w = qMax(1, qMin(w, qMin(r.width(), r.height())));
        if (which & controls::PrintItem::LineLeft)
            p.fillRect(QRect(r.left(), r.top(), w, r.height()), c);
        if (which & controls::PrintItem::LineTop)
            p.fillRect(QRect(r.left(), r.top(), r.width(), w), c);
        if (which & controls::PrintItem::LineRight)
            p.fillRect(QRect(r.right() + 1 - w, r.top(), w, r.height()), c);
        if (which & controls::PrintItem::LineBottom)
            p.fillRect(QRect(r.left(), r.bottom() + 1 - w, r.width(), w), c);
    };
    QFont last;
    bool fontSet = false;
    for (int i = 0; i < pages.size(); ++i) {
        if (i > 0 && !pdf.newPage())
            return -1;
        for (const controls::PrintItem &item : pages[i].items) {
            if (item.role != controls::PrintItem::Frame && !paper.contains(item.rect.topLeft()))
                continue;  // the print leaves these out too
            if (item.fill.isValid())
                p.fillRect(item.rect, item.fill);
            if (!item.text.isEmpty()) {
                if (!fontSet || !(item.font == last)) {
                    p.setFont(controls::twipFont(item.font));
                    last = item.font;
                    fontSet = true;
                }
                p.setPen(item.color);
                // a cell's text sits 30 twips inside its lines, as printed
                p.drawText(item.role == controls::PrintItem::Cell ? item.rect.adjusted(30, 0, -30, 0) : item.rect,
                           item.align, item.text);
            }
            if (item.lines)
                sides(item.rect, item.lineWidth, item.lineColor, item.lines);
            if (item.bottomWidth > 0)
                sides(item.rect, item.bottomWidth, item.bottomColor, controls::PrintItem::LineBottom);
            if (item.border)
                sides(item.rect, item.lineWidth, item.lineColor, 15);
        }
    }
    if (!p.end())
        return -1;
    *cpu = cpuMs() - cpu0;
    return double(clock.nsecsElapsed()) / 1e6;
}
}
