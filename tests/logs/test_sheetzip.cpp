// The workbook written straight into its zip: what a spreadsheet program reads back from it.
#include "exportfixture.h"
#include "exports/sheetzip.h"

#include <QFile>

using namespace exporttest;

namespace {
// One entry's bytes, read to its end so that its size and checksum are checked.
QByteArray entry(const QString &path, const char *name)
{
    QByteArray out;
    int err = 0;
    zip_t *z = zip_open(path.toUtf8().constData(), ZIP_RDONLY | ZIP_CHECKCONS, &err);
    if (!z)
        return "<no zip>";
    zip_stat_t st;
    if (zip_stat(z, name, 0, &st) == 0) {
        zip_file_t *f = zip_fopen(z, name, 0);
        char buf[65536];
        zip_int64_t n = -1;
        while (f && (n = zip_fread(f, buf, sizeof buf)) > 0)
            out.append(buf, qsizetype(n));
        if (n < 0 || out.size() != qsizetype(st.size))
            out = "<unreadable>";
        if (f)
            zip_fclose(f);
    }
    zip_close(z);
    return out;
}

// An entry's place in the zip: its checksum in the local header and in the central directory, and
// its compressed data as the local header gives it.
struct EntryPlace {
    qsizetype localCrc = -1, centralCrc = -1, data = -1, dataSize = 0;
};
EntryPlace placeOf(const QByteArray &zip, const QByteArray &name)
{
    auto u16 = [&zip](qsizetype i) { return qsizetype(quint8(zip[i]) | quint8(zip[i + 1]) << 8); };
    EntryPlace p;
    for (qsizetype i = 0; (i = zip.indexOf("PK\x03\x04", i)) >= 0; ++i)
        if (u16(i + 26) == name.size() && zip.mid(i + 30, name.size()) == name) {
            p.localCrc = i + 14;
            p.dataSize = u16(i + 18) | u16(i + 20) << 16;
            p.data = i + 30 + name.size() + u16(i + 28);
        }
    for (qsizetype i = 0; (i = zip.indexOf("PK\x01\x02", i)) >= 0; ++i)
        if (u16(i + 28) == name.size() && zip.mid(i + 46, name.size()) == name)
            p.centralCrc = i + 16;
    return p;
}
}

TEST(SheetZip, CellsReadBackAsTextAcrossManyRows)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("list.xlsx"));
    // texts that need escaping or keep their blanks, an empty cell, a row of none, and many rows after
    const QVector<QStringList> first = {
        {QStringLiteral("中文题名"), QString(), QStringLiteral("0012")},
        {QString(), QString(), QString()},
        {QStringLiteral("a<b>&\"c\""), QStringLiteral("  两端空格 "), QStringLiteral("tab\there")},
        {QStringLiteral("😀"), QStringLiteral("1.50"), QStringLiteral("line\nbreak")},
    };
    const int rows = 70000, cols = 3;
    auto cell = [&](int r, int c) {
        return r < first.size() ? first[r][c] : QStringLiteral("行%1列%2").arg(r + 1).arg(c + 1);
    };
    QString error;
    ASSERT_TRUE(basExport::WriteTextWorkbook(path, QStringLiteral("借阅日志"), rows, cols, cell, &error)) << error.toStdString();

    QString sheet;
    const QVector<QStringList> got = readWorkbook(path, &sheet);
    EXPECT_EQ(sheet, QStringLiteral("借阅日志"));
    ASSERT_EQ(got.size(), rows);
    EXPECT_EQ(got[0], first[0]);
    EXPECT_EQ(got[1], QStringList());
    EXPECT_EQ(got[2], first[2]);
    EXPECT_EQ(got[3], first[3]);
    EXPECT_EQ(got[rows - 1], (QStringList{QStringLiteral("行70000列1"), QStringLiteral("行70000列2"),
                                          QStringLiteral("行70000列3")}));
    // every cell is text, none is shared or numeric
    const QByteArray xml = entry(path, "xl/worksheets/sheet1.xml");
    EXPECT_EQ(xml.count("<c "), xml.count("t=\"inlineStr\""));
    EXPECT_EQ(xml.count("<c "), qsizetype(2 + 0 + 3 + 3 + (rows - 4) * 3));
    // the parts a spreadsheet program opens the file by
    EXPECT_TRUE(entry(path, "[Content_Types].xml").contains("/xl/worksheets/sheet1.xml"));
    EXPECT_TRUE(entry(path, "_rels/.rels").contains("xl/workbook.xml"));
    EXPECT_TRUE(entry(path, "xl/_rels/workbook.xml.rels").contains("worksheets/sheet1.xml"));
    EXPECT_TRUE(entry(path, "xl/styles.xml").contains("<cellXfs"));
}

TEST(SheetZip, RefusalsLeaveNoFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("x.xlsx"));
    auto cell = [](int r, int c) { return r == 5 && c == 1 ? QString(32768, u'x') : QStringLiteral("v"); };
    QString error;
    EXPECT_FALSE(basExport::WriteTextWorkbook(path, QStringLiteral("S"), 10, 2, cell, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("32767"))) << error.toStdString();
    EXPECT_FALSE(QFile::exists(path));

    error.clear();
    EXPECT_FALSE(basExport::WriteTextWorkbook(path, QStringLiteral("S"), 1048577, 1, cell, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(QFile::exists(path));

    // a folder that is not there
    error.clear();
    const QString nowhere = dir.filePath(QStringLiteral("no/such/x.xlsx"));
    EXPECT_FALSE(basExport::WriteTextWorkbook(nowhere, QStringLiteral("S"), 2, 2, cell, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(QFile::exists(nowhere));
}

// The sheet's size is counted before it is written: rows that change in between, shorter or longer,
// fail the workbook and leave no file.
TEST(SheetZip, RowsChangedWhileWrittenFailTheWorkbook)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("moving.xlsx"));
    for (const QString &later : {QStringLiteral("短"), QStringLiteral("长得多的一段文字")}) {
        SCOPED_TRACE(later.toStdString());
        int calls = 0;
        const int rows = 5000;
        // the first pass over the cells sees one text, the second another
        auto cell = [&](int, int) { return ++calls <= rows ? QStringLiteral("中等长度") : later; };
        QString error;
        EXPECT_FALSE(basExport::WriteTextWorkbook(path, QStringLiteral("S"), rows, 1, cell, &error));
        EXPECT_TRUE(error.contains(QStringLiteral("改变"))) << error.toStdString();
        EXPECT_FALSE(QFile::exists(path));
    }
}

// Texts that a careless writer turns into other texts or into a sheet no strict reader opens: each
// reads back as it was written, except the code units that XML cannot carry at all, which read back
// as U+FFFD.
TEST(SheetZip, OddTextsReadBackThroughAStrictReader)
{
    auto units = [](std::initializer_list<char16_t> u) { return QString(reinterpret_cast<const QChar *>(u.begin()), qsizetype(u.size())); };
    QString controls;
    for (char16_t c = 0; c < 0x20; ++c)
        controls += QChar(c);
    const QString fffd(QChar::ReplacementCharacter);
    const struct {
        const char *what;
        QString text, back;  // back: empty when the text itself
    } cases[] = {
        {"every C0 control character", QChar(u'a') + controls + QChar(u'b'), {}},
        {"DEL and the C1 controls", units({0x7F, 0x80, 0x85, 0x9F}), {}},
        {"a lone CR and CR LF", QStringLiteral("a\rb\r\nc\r"), {}},
        {"a literal escape", QStringLiteral("_x000D_"), {}},
        {"a literal escape in lower case, inside a text", QStringLiteral("ab_x00e9_cd"), {}},
        {"an escaped underscore", QStringLiteral("_x005F_"), {}},
        {"escapes back to back", QStringLiteral("_x0041__x0042_"), {}},
        {"a control character's escape followed by a would-be escape", QChar(u'\x01') + QStringLiteral("x0041_"), {}},
        {"a would-be escape closed by a control character's escape", QStringLiteral("_x000D") + QChar(u'\0'), {}},
        {"not an escape: two digits", QStringLiteral("_x41_"), {}},
        {"not an escape: no closing underscore", QStringLiteral("_x0041"), {}},
        {"not an escape: capital X", QStringLiteral("_X0041_"), {}},
        {"not an escape: a digit of another script", QStringLiteral("_x000") + QChar(0x0664) + QChar(u'_'), {}},
        {"leading =", QStringLiteral("=SUM(A1:A2)"), {}},
        {"leading +", QStringLiteral("+86 10 1234"), {}},
        {"leading -", QStringLiteral("-1"), {}},
        {"leading @", QStringLiteral("@SUM(A1)"), {}},
        {"U+FFFE and U+FFFF", units({u'a', 0xFFFE, u'b', 0xFFFF}), QChar(u'a') + fffd + QChar(u'b') + fffd},
        {"lone surrogates", units({0xD800, u'x', 0xDC00, 0xDBFF}), fffd + QChar(u'x') + fffd + fffd},
        {"a pair reversed", units({0xDC00, 0xD800}), fffd + fffd},
        {"a pair and a non-character that XML allows", units({0xD83D, 0xDE00, 0xFDD0}), {}},
        {"32,767 characters, escaped ones too", QString(32767 - 7, QChar(u'\x02')) + QStringLiteral("_x0041_"), {}},
        {"only blanks", QStringLiteral(" \t "), {}},
        {"long ASCII runs around entities and escapes",
         QStringLiteral("abcdefghijklm&nopqrstu<vwxyz0123>456789ab_x0041_cdefghij_kl_x00e9_mnopqrstuvw"), {}},
        {"long ASCII runs around controls, DEL and other characters",
         QStringLiteral("abcdefghij") + QChar(u'\x01') + QStringLiteral("klmnopqrstuvw") + QChar(0x7F)
             + QStringLiteral("xyz01234中文56789abcdefgh") + QChar(0xE9) + QStringLiteral("ijklmnopq\tr\nstuvwxyz01234567"),
         {}},
    };
    const int n = int(std::size(cases));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("odd.xlsx"));
    QString error;
    ASSERT_TRUE(basExport::WriteTextWorkbook(path, QStringLiteral("S"), n, 2,
                                             [&](int r, int c) { return c == 0 ? QString::number(r) : cases[r].text; },
                                             &error))
        << error.toStdString();
    const QVector<QStringList> got = readWorkbook(path);
    ASSERT_EQ(got.size(), n) << got.value(0).join(u'|').toStdString();
    for (int r = 0; r < n; ++r) {
        SCOPED_TRACE(cases[r].what);
        const QString want = cases[r].back.isEmpty() ? cases[r].text : cases[r].back;
        EXPECT_EQ(got[r].value(1), want);
    }
    // texts stay texts: no formula, no shared or numeric cell
    const QByteArray xml = entry(path, "xl/worksheets/sheet1.xml");
    EXPECT_FALSE(xml.contains("<f>"));
    EXPECT_EQ(xml.count("<c "), xml.count("t=\"inlineStr\""));

    // short cells, as most of a list's are: ASCII with one character that is written otherwise at each
    // place, so that every length of ASCII run before and after it is met
    QStringList shorts, backs;
    for (int length = 1; length <= 13; ++length)
        for (int at = 0; at < length; ++at)
            for (char16_t odd : {u'&', u'_', u'\x01', char16_t(0xE9), char16_t(0x4E2D), char16_t(0xFFFE)}) {
                QString text;
                for (int i = 0; i < length; ++i)
                    text += i == at ? QChar(odd) : QChar(char16_t(u'a' + i));
                shorts << text;
                backs << (odd == 0xFFFE ? QString(text).replace(QChar(odd), fffd) : text);
            }
    const QString shortPath = dir.filePath(QStringLiteral("short.xlsx"));
    ASSERT_TRUE(basExport::WriteTextWorkbook(shortPath, QStringLiteral("S"), int(shorts.size()), 1,
                                             [&](int r, int) { return shorts[r]; }, &error))
        << error.toStdString();
    const QVector<QStringList> shortGot = readWorkbook(shortPath);
    ASSERT_EQ(shortGot.size(), shorts.size());
    for (int r = 0; r < shorts.size(); ++r)
        EXPECT_EQ(shortGot[r].value(0), backs[r]) << "row " << r;
}

// The reader the export tests use checks the zip as a spreadsheet program does: a workbook with one
// byte changed, in the sheet's compressed data or in its stored checksum, is refused, not read as rows.
TEST(SheetZip, AWorkbookWithOneByteChangedIsRefusedByTheCheckingReader)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("sound.xlsx"));
    const int rows = 2000;
    auto cell = [](int r, int c) { return QStringLiteral("第%1行%2").arg(r + 1).arg(c + 1); };
    QString error;
    ASSERT_TRUE(basExport::WriteTextWorkbook(path, QStringLiteral("S"), rows, 2, cell, &error)) << error.toStdString();
    ASSERT_EQ(readWorkbook(path).size(), rows);
    QFile in(path);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    const QByteArray sound = in.readAll();
    in.close();
    const EntryPlace sheet = placeOf(sound, "xl/worksheets/sheet1.xml");
    ASSERT_GE(sheet.localCrc, 0);
    ASSERT_GE(sheet.centralCrc, 0);
    ASSERT_GT(sheet.dataSize, 1000);
    ASSERT_EQ(sound.mid(sheet.localCrc, 4), sound.mid(sheet.centralCrc, 4));

    const struct {
        const char *what;
        QVector<qsizetype> at;  // the bytes changed, one bit each
        const char *says;       // in the refusal, when one cause alone can give it
    } cases[] = {
        {"a byte in the middle of the compressed sheet", {sheet.data + sheet.dataSize / 2}, ""},
        {"the checksum, alike in both headers", {sheet.localCrc, sheet.centralCrc}, "CRC"},
        {"the checksum of the central directory alone", {sheet.centralCrc}, ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        QByteArray bad = sound;
        for (const qsizetype i : c.at)
            bad[i] = char(bad[i] ^ 0x01);
        const QString badPath = dir.filePath(QStringLiteral("bad.xlsx"));
        QFile out(badPath);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(bad);
        out.close();
        const QVector<QStringList> got = readWorkbook(badPath);
        ASSERT_EQ(got.size(), 1);
        EXPECT_TRUE(got[0].value(0).startsWith(QStringLiteral("<zip error> "))) << got[0].value(0).toStdString();
        EXPECT_TRUE(got[0].value(0).contains(QLatin1String(c.says))) << got[0].value(0).toStdString();
        const QByteArray read = entry(badPath, "xl/worksheets/sheet1.xml");
        EXPECT_TRUE(read == "<unreadable>" || read == "<no zip>") << read.left(60).toStdString();
    }
}
