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
