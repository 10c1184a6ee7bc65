// The workbook written straight into its zip: what a spreadsheet program reads back from it.
#include "exportfixture.h"
#include "exports/sheetzip.h"

#include <QFile>

using namespace exporttest;

namespace {
QByteArray entry(const QString &path, const char *name)
{
    QByteArray out;
    int err = 0;
    zip_t *z = zip_open(path.toUtf8().constData(), ZIP_RDONLY, &err);
    if (!z)
        return "<no zip>";
    zip_stat_t st;
    if (zip_stat(z, name, 0, &st) == 0) {
        out.resize(qsizetype(st.size));
        zip_file_t *f = zip_fopen(z, name, 0);
        if (!f || zip_fread(f, out.data(), st.size) != zip_int64_t(st.size))
            out = "<unreadable>";
        if (f)
            zip_fclose(f);
    }
    zip_close(z);
    return out;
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
}
