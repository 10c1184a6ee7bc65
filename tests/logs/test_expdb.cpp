// Rows copied into a table of a database file through the kept insert statements store what the
// statement text of the same row stores.
#include "exportfixture.h"
#include "exports/expdb.h"

using namespace exporttest;
using basExport::ExpDb;

namespace {

// Writes rows to database files through ExpDb and reads them back with sqliteRows, which opens a
// connection of its own. Each test creates the file, opens it, makes its table and inserts, then
// closes the file before reading. The tests compare bound rows with statement text, check the
// stored bytes, and check which columns a row goes to when cells are empty or when tables and
// titles change. Reading by rowid gives the rows in the order they were inserted.
class ExpDbRows : public ExportTest {};

TEST_F(ExpDbRows, BoundRowsStoreWhatEachRowsStatementStores)
{
    // The last two titles are not column names as they stand: the slash becomes an underscore and
    // the space goes, as in the CREATE TABLE below.
    const QStringList titles = {QStringLiteral("证号"), QStringLiteral("姓名"), QStringLiteral("题名/责任者"),
                                QStringLiteral("备 注")};
    // The rows leave different cells empty, so statements of several column sets take turns.
    const QList<QStringList> rows = {
        {QStringLiteral("D0001"), QStringLiteral("张三"), QStringLiteral("It's \"quoted\""), QStringLiteral("a|b")},
        {QStringLiteral("D0002"), QString(), QStringLiteral("半空"), QString()},
        {QString(), QString(), QString(), QString()},
        {QStringLiteral("D0004"), QStringLiteral("李四"), QString(), QStringLiteral("x")},
        {QStringLiteral("D0005"), QString(), QStringLiteral("again"), QString()},
        {QStringLiteral("0012"), QStringLiteral("  "), QStringLiteral("'; drop table t; --"), QStringLiteral("1.50")},
        {QStringLiteral("D0007")},  // fewer cells than titles
        {QStringLiteral("D0008"), QChar(0xD800) + QStringLiteral("x")},  // a surrogate without its pair
    };
    const QString bound = file(QStringLiteral("bound.db")), text = file(QStringLiteral("text.db"));
    ExpDb a, b;
    for (auto [db, path] : {std::pair{&a, bound}, std::pair{&b, text}}) {
        QString error;
        ASSERT_TRUE(ExpDb::Create(path, &error)) << error.toStdString();
        ASSERT_TRUE(db->Open(path));
        ASSERT_TRUE(db->Execute(QStringLiteral("CREATE TABLE t (\"证号\" TEXT, \"姓名\" TEXT, \"题名_责任者\" TEXT, \"备注\" TEXT)")));
        ASSERT_TRUE(db->Begin());
    }
    // The second and fifth rows fill the same two columns, with a row of three in between, so a
    // statement is needed again after another was used. The third row is empty throughout:
    // InsertRow succeeds without storing anything, and InsertStatement gives an empty text, which
    // is not executed.
    for (const QStringList &cells : rows) {
        EXPECT_TRUE(a.InsertRow(QStringLiteral("t"), titles, cells)) << a.error().toStdString();
        const QString sql = basExport::InsertStatement(QStringLiteral("t"), titles, cells);
        if (!sql.isEmpty())
            EXPECT_TRUE(b.Execute(sql)) << b.error().toStdString();
    }
    ASSERT_TRUE(a.Commit());
    ASSERT_TRUE(b.Commit());
    a.Close();
    b.Close();

    // typeof shows how the value is stored. A TEXT column keeps a blob as a blob, and reading it
    // back as text would hide the difference.
    const QString all = QStringLiteral("SELECT *, typeof(\"证号\") FROM t ORDER BY rowid");
    const QStringList stored = sqliteRows(bound, all);
    EXPECT_EQ(stored, sqliteRows(text, all));
    // Seven rows come from eight, as the empty one leaves none. Empty and absent cells are NULL,
    // while two spaces are kept as text. 0012 and 1.50 keep their zeros, and the lone surrogate
    // comes back as a question mark. The extra bar in the first row belongs to the cell a|b.
    EXPECT_EQ(stored, QStringList({
                          QStringLiteral("D0001|张三|It's \"quoted\"|a|b|text"),
                          QStringLiteral("D0002|<null>|半空|<null>|text"),
                          QStringLiteral("D0004|李四|<null>|x|text"),
                          QStringLiteral("D0005|<null>|again|<null>|text"),
                          QStringLiteral("0012|  |'; drop table t; --|1.50|text"),
                          QStringLiteral("D0007|<null>|<null>|<null>|text"),
                          QStringLiteral("D0008|?x|<null>|<null>|text"),
                      }));
}

// Every character of the basic plane, pairs of surrogates and surrogates without their pair, behind
// ASCII runs of every length: the stored bytes are the cell's toUtf8().
TEST_F(ExpDbRows, EveryCharacterIsStoredAsItsUtf8)
{
    QStringList cells;
    QString chunk;
    // The counter is wider than 16 bits because a char16_t would wrap from 0xFFFF to 0 and never
    // end the loop. The 65535 characters make 131 chunks of 500 and a rest of 35, added after the
    // loop. 0xDBFF and 0xDC00 fall into the same chunk and form a valid pair there; the other
    // surrogates stand alone.
    for (char32_t c = 1; c <= 0xFFFF; ++c) {
        chunk += QChar(char16_t(c));
        if (chunk.size() == 500) {
            cells << chunk;
            chunk.clear();
        }
    }
    cells << chunk << QStringLiteral("😀 smile") << QStringLiteral("abcdefghijklmnop") + QChar(0xDE00);
    // Moves a three-byte character to each offset from 0 to 17, past both 8 and 16, with a
    // two-byte one after a second run. For n = 3 the cell is three a, the character, three b,
    // U+07FF and fourteen c.
    for (int n = 0; n <= 17; ++n)
        cells << QString(n, u'a') + QStringLiteral("中") + QString(n, u'b') + QChar(0x7FF) + QString(17 - n, u'c');
    const QString path = file(QStringLiteral("utf8.db"));
    QString error;
    ASSERT_TRUE(ExpDb::Create(path, &error)) << error.toStdString();
    ExpDb db;
    ASSERT_TRUE(db.Open(path));
    ASSERT_TRUE(db.Execute(QStringLiteral("CREATE TABLE t (a TEXT)")));
    for (const QString &cell : cells)
        ASSERT_TRUE(db.InsertRow(QStringLiteral("t"), {QStringLiteral("a")}, {cell})) << db.error().toStdString();
    db.Close();
    // Comparing hex keeps the decoding in sqliteRows from hiding a wrong byte. SQLite's hex()
    // writes capitals, hence toUpper below.
    const QStringList stored = sqliteRows(path, QStringLiteral("SELECT hex(a) FROM t ORDER BY rowid"));
    ASSERT_EQ(stored.size(), cells.size());
    for (int i = 0; i < cells.size(); ++i)
        EXPECT_EQ(stored[i], QString::fromLatin1(cells[i].toUtf8().toHex().toUpper())) << "cell " << i;
}

// An empty cell's column is left out of the insert, so a row without a name fits a table that has
// no such column. Filling that cell makes the insert fail, and the error must name the column.
TEST_F(ExpDbRows, AColumnTheTableLacksFailsTheRowWithTheFilesReason)
{
    const QString path = file(QStringLiteral("narrow.db"));
    QString error;
    ASSERT_TRUE(ExpDb::Create(path, &error));
    ExpDb db;
    ASSERT_TRUE(db.Open(path));
    ASSERT_TRUE(db.Execute(QStringLiteral("CREATE TABLE t (\"证号\" TEXT)")));
    const QStringList titles = {QStringLiteral("证号"), QStringLiteral("姓名")};
    EXPECT_TRUE(db.InsertRow(QStringLiteral("t"), titles, {QStringLiteral("D1"), QString()}));
    EXPECT_FALSE(db.InsertRow(QStringLiteral("t"), titles, {QStringLiteral("D2"), QStringLiteral("张三")}));
    EXPECT_TRUE(db.error().contains(QStringLiteral("姓名"))) << db.error().toStdString();
    // the statement that works is kept and still works
    EXPECT_TRUE(db.InsertRow(QStringLiteral("t"), titles, {QStringLiteral("D3"), QString()}));
    db.Close();
    EXPECT_EQ(sqliteRows(path, QStringLiteral("SELECT * FROM t ORDER BY rowid")),
              QStringList({QStringLiteral("D1"), QStringLiteral("D3")}));
}

// Reusing a statement by its filled cells alone would send rows to the wrong place here. The
// second row gives b = 3 and a = 4, so it reads back as 4|3 in the order a, b. The fourth row
// returns to the first table and titles after two others.
TEST_F(ExpDbRows, RowsOfAnotherTableOrTitlesGoToTheirOwnColumns)
{
    // The same cells filled each time: only the table and the titles tell the rows apart.
    const QString path = file(QStringLiteral("two.db"));
    QString error;
    ASSERT_TRUE(ExpDb::Create(path, &error)) << error.toStdString();
    ExpDb db;
    ASSERT_TRUE(db.Open(path));
    ASSERT_TRUE(db.Execute(QStringLiteral("CREATE TABLE t (a TEXT, b TEXT); CREATE TABLE u (a TEXT, b TEXT)")));
    const QStringList ab = {QStringLiteral("a"), QStringLiteral("b")}, ba = {QStringLiteral("b"), QStringLiteral("a")};
    const struct {
        const char *table;
        const QStringList &titles;
        const char *first, *second;
    } rows[] = {{"t", ab, "1", "2"}, {"t", ba, "3", "4"}, {"u", ab, "5", "6"}, {"t", ab, "7", "8"}, {"u", ba, "9", "0"}};
    for (const auto &r : rows)
        EXPECT_TRUE(db.InsertRow(QLatin1String(r.table), r.titles, {QLatin1String(r.first), QLatin1String(r.second)}))
            << db.error().toStdString();
    db.Close();
    EXPECT_EQ(sqliteRows(path, QStringLiteral("SELECT * FROM t ORDER BY rowid")),
              QStringList({QStringLiteral("1|2"), QStringLiteral("4|3"), QStringLiteral("7|8")}));
    EXPECT_EQ(sqliteRows(path, QStringLiteral("SELECT * FROM u ORDER BY rowid")),
              QStringList({QStringLiteral("5|6"), QStringLiteral("0|9")}));
}
}
