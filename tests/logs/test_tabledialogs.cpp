// The "导出到" table dialogs through their own controls: options, the name box, names the file
// cannot take.
#include "exportfixture.h"
#include "exports/expdb.h"

#include <QTest>

using namespace exporttest;
using basExport::frmExpTable;

namespace {

// The export settings are globals shared with the dialog: the column titles, the file path and the
// chosen table. Tests set them through setColumns and newFile before Load(), and read the outcome
// from gstrExpTable and the dialog's result.
class TableDialog : public ExportTest {
protected:
    void SetUp() override
    {
        ExportTest::SetUp();
        setColumns({QStringLiteral("书名/题名"), QStringLiteral("备 注")});
    }
    // Each title is paired with its one-based position. Entries left from a longer list stay in
    // the array, so the count has to be set along with them.
    void setColumns(const QStringList &titles)
    {
        for (int i = 0; i < titles.size(); ++i)
            basExport::gudtExpCols[i] = {titles[i], i + 1};
        basExport::glngExpColCount = titles.size();
    }
    // Creates an empty database and makes it the current export file. The table name is cleared so
    // that a name from an earlier dialog can't pass for this one's result.
    QString newFile(const QString &name)
    {
        const QString path = file(name);
        QString error;
        EXPECT_TRUE(basExport::ExpDb::Create(path, &error)) << qPrintable(error);
        basExport::gstrExpFile = path;
        basExport::gstrExpTable.clear();
        return path;
    }
};
}

TEST_F(TableDialog, OptionsFollowTheFileAndEveryChangeEmptiesTheName)
{
    // A file without tables, new or not, offers only a new table.
    for (int mode : {0, 1}) {
        newFile(QStringLiteral("empty%1.db").arg(mode));
        frmExpTable dlg;
        dlg.mode = mode;
        ASSERT_TRUE(dlg.Load());
        EXPECT_TRUE(dlg.optTable[0]->isChecked()) << mode;
        EXPECT_FALSE(dlg.optTable[1]->isEnabled()) << mode;
        EXPECT_FALSE(dlg.cmdOK->isEnabled()) << mode;
        // The division is between integers, so the expected height is 106. With the list of
        // existing tables in use it is 3015 / 15, or 201.
        EXPECT_EQ(dlg.height(), 1600 / 15);
    }

    const QString path = newFile(QStringLiteral("two.db"));
    sqliteExec(path, QStringLiteral("CREATE TABLE A(x); CREATE TABLE B(y)"));
    frmExpTable dlg;
    dlg.mode = 1;
    ASSERT_TRUE(dlg.Load());
    EXPECT_TRUE(dlg.optTable[1]->isChecked());
    EXPECT_EQ(dlg.height(), 3015 / 15);
    // Choosing a row fills the name box, which in turn enables OK. Row 1 is the second table, B.
    dlg.lstTable->setCurrentRow(1);
    EXPECT_EQ(dlg.txtTable->text(), QStringLiteral("B"));
    EXPECT_TRUE(dlg.cmdOK->isEnabled());

    dlg.optTable[0]->click();
    EXPECT_TRUE(dlg.txtTable->text().isEmpty());
    EXPECT_FALSE(dlg.txtTable->isReadOnly());
    EXPECT_FALSE(dlg.cmdOK->isEnabled());
    EXPECT_EQ(dlg.height(), 1600 / 15);
    // Blanks alone do not count as a name, so OK stays disabled until a visible character is
    // entered.
    dlg.txtTable->setText(QStringLiteral("  "));
    EXPECT_FALSE(dlg.cmdOK->isEnabled());
    dlg.txtTable->setText(QStringLiteral("c"));
    EXPECT_TRUE(dlg.cmdOK->isEnabled());

    dlg.optTable[1]->click();
    EXPECT_TRUE(dlg.txtTable->text().isEmpty());
    EXPECT_TRUE(dlg.txtTable->isReadOnly());
    EXPECT_FALSE(dlg.cmdOK->isEnabled());
    dlg.lstTable->setCurrentRow(1);  // the table chosen before can be chosen again
    EXPECT_EQ(dlg.txtTable->text(), QStringLiteral("B"));
    dlg.optTable[1]->click();

    // Cancel hands back no table.
    dlg.cmdCancel->click();
    EXPECT_EQ(dlg.result(), QDialog::Rejected);
    EXPECT_TRUE(basExport::gstrExpTable.isEmpty());

    // A file that another program is writing cannot be opened for the export alone: an error-log
    // line, nothing shown, and the dialog is not to be shown.
    sqlite3 *other = nullptr;
    // A second connection holding an exclusive transaction stands in for the other program. SQLite
    // takes the path as UTF-8.
    ASSERT_EQ(sqlite3_open(path.toUtf8().constData(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    platform::seam::clear();
    const int logged = logLines().size();
    frmExpTable busy;
    busy.mode = 1;
    EXPECT_FALSE(busy.Load());
    EXPECT_EQ(logLines().size(), logged + 1);
    EXPECT_TRUE(testsupport::boxTexts().isEmpty());
    // The lock has to last until Load() has been tried. It is released before the connection is
    // closed.
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
}

TEST_F(TableDialog, NamesTheFileCannotTakeAreRefusedWithAMessage)
{
    // 300 characters with no upper-case form, so the table is expected under exactly the typed
    // name.
    const QString longName = QString(300, u'长');
    const struct {
        QString typed;
        QStringList titles;
        QString table;  // created under this name; "" when refused
    } cases[] = {
        {QStringLiteral(" my table "), {QStringLiteral("书名/题名"), QStringLiteral("备 注")}, QStringLiteral("MY TABLE")},
        {QStringLiteral("a\"b"), {QStringLiteral("a\"b")}, QStringLiteral("A\"B")},
        {longName, {QStringLiteral("x")}, longName},
        {QStringLiteral("sqlite_x"), {QStringLiteral("x")}, QString()},
        {QStringLiteral("ok"), {QStringLiteral("x"), QStringLiteral(" ")}, QString()},
        {QStringLiteral("ok"), {QStringLiteral("备 注"), QStringLiteral("备注")}, QString()},
        {QStringLiteral("ok"), {QStringLiteral("Name"), QStringLiteral("NAME")}, QString()},
    };
    int n = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(qPrintable(c.typed.left(20) + u' ' + c.titles.join(u',')));
        // A new file for each case, so the tables listed later can come only from this dialog.
        const QString path = newFile(QStringLiteral("names%1.db").arg(n++));
        setColumns(c.titles);
        platform::seam::clear();
        frmExpTable dlg;
        dlg.mode = 0;
        ASSERT_TRUE(dlg.Load());
        dlg.txtTable->setText(c.typed);
        dlg.cmdOK->click();
        const QStringList tables = sqliteRows(path, QStringLiteral("SELECT name FROM sqlite_master"));
        if (c.table.isEmpty()) {
            ASSERT_EQ(testsupport::boxTexts().size(), 1);
            // The message must name the culprit. With two titles it is the second one; with a
            // single title it is the typed table name in upper case, here SQLITE_X.
            EXPECT_TRUE(testsupport::lastBoxText().contains(c.titles.size() > 1 ? c.titles.back() : c.typed.toUpper()))
                << qPrintable(testsupport::lastBoxText());
            EXPECT_NE(dlg.result(), QDialog::Accepted);
            EXPECT_TRUE(basExport::gstrExpTable.isEmpty());
            // A refusal must leave the file as it was, without a half-made table.
            EXPECT_TRUE(tables.isEmpty());
        } else {
            EXPECT_TRUE(testsupport::boxTexts().isEmpty());
            EXPECT_EQ(dlg.result(), QDialog::Accepted);
            EXPECT_EQ(basExport::gstrExpTable, c.table);
            EXPECT_EQ(tables, QStringList({c.table}));
            // and rows go in under it
            basExport::ExpDb db;
            ASSERT_TRUE(db.Open(path));
            QStringList cells;
            // The values contain an apostrophe, so the insert succeeds only if InsertStatement
            // quotes them properly, along with the odd table and column names.
            for (int i = 0; i < c.titles.size(); ++i)
                cells << QStringLiteral("v'%1").arg(i);
            EXPECT_TRUE(db.Execute(basExport::InsertStatement(c.table, c.titles, cells))) << qPrintable(db.error());
        }
    }

    // A new table the file refuses: the box says why in Chinese, the library's own English goes to the
    // error log, and the dialog ends without a table.
    setColumns({QStringLiteral("x")});
    const struct {
        const char *file;
        const char *schema;
        bool lockedElsewhere;
        QString reason;
    } refused[] = {
        {"dup.db", "CREATE TABLE T(x)", false, QStringLiteral("文件中已有同名的表或索引")},
        {"index.db", "CREATE TABLE A(x); CREATE INDEX T ON A(x)", false, QStringLiteral("文件中已有同名的表或索引")},
        {"locked.db", "CREATE TABLE A(x)", true, QStringLiteral("文件正被其他程序使用")},
    };
    for (const auto &c : refused) {
        SCOPED_TRACE(c.file);
        const QString path = newFile(QLatin1String(c.file));
        sqliteExec(path, QLatin1String(c.schema));
        sqlite3 *other = nullptr;
        if (c.lockedElsewhere) {
            ASSERT_EQ(sqlite3_open(path.toUtf8().constData(), &other), SQLITE_OK);
            ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
        }
        platform::seam::clear();
        const int logged = logLines().size();
        frmExpTable dlg;
        // Mode 1 fails in Load() on a locked file, as the earlier test shows. Mode 0 gets past
        // Load(), so the lock is met only when OK tries to create the table.
        dlg.mode = c.lockedElsewhere ? 0 : 1;
        ASSERT_TRUE(dlg.Load());
        // For the files opened in mode 1, which already hold a table, the new-table option has to
        // be chosen before a name can be typed.
        dlg.optTable[0]->click();
        QTest::keyClicks(dlg.txtTable, QStringLiteral(" t "));
        QTest::mouseClick(dlg.cmdOK, Qt::LeftButton);
        // Released only after the OK click, so that the attempt to create the table runs into the
        // lock.
        if (other) {
            sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
            sqlite3_close(other);
        }
        // The typed " t " appears as T in the message, so the name was trimmed and upper-cased
        // before the file was asked to take it.
        EXPECT_EQ(testsupport::boxTexts(), QStringList{QStringLiteral("新建表“T”失败：") + c.reason});
        EXPECT_EQ(logLines().size(), logged + 1);
        EXPECT_EQ(dlg.result(), QDialog::Rejected);
        EXPECT_TRUE(basExport::gstrExpTable.isEmpty());
    }
}
