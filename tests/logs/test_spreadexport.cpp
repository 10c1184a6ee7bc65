// A list window's spreadsheet saved through the registered export: every file kind, the table dialog,
// cancelling, failures.
#include "controls/spreadsheet.h"
#include "zovi_testpaths.h"
#include "exportfixture.h"
#include "exports/expdb.h"

#include <QDir>

#include <csignal>
#include <sys/resource.h>

using namespace exporttest;

namespace {

// A list window as the cash book has one: a sheet and an export command.
class ListWindow : public QWidget {
public:
    ListWindow()
    {
        spd = new controls::SpreadSheet(this);
        spd->setMaxCols(4);
        const QStringList titles{QStringLiteral("书名/题名"), QStringLiteral("备 注"), QStringLiteral("隐藏"),
                                 QStringLiteral("读者")};
        for (int c = 1; c <= 4; ++c)
            spd->setText(c, 0, titles[c - 1]);
        spd->setColHidden(3, true);
        const QStringList rows[] = {
            {QStringLiteral("It's"), QString(), QStringLiteral("secret"), QStringLiteral("张三")},
            {QString(), QString(), QStringLiteral("h"), QString()},  // nothing visible
            {QStringLiteral("中文"), QStringLiteral("😀 smile"), QStringLiteral("x"), QStringLiteral("李四")},
        };
        spd->setMaxRows(3);
        for (int r = 1; r <= 3; ++r)
            for (int c = 1; c <= 4; ++c)
                spd->setText(c, r, rows[r - 1][c - 1]);
    }
    void cmdExport_Click() { basExport::SaveSpreadToFile(spd, this); }
    controls::SpreadSheet *spd;
};

QByteArray golden(const char *name)
{
    QFile f(QStringLiteral(ZOVI_SOURCE_DIR "/tests/logs/golden/") + QLatin1String(name));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing golden file>");
}

class SpreadExport : public ExportTest {
protected:
    QStringList saved() const { return {QStringLiteral("数据已成功保存!")}; }
};
}

TEST_F(SpreadExport, EveryFilterEntryWritesItsKindOfFile)
{
    ListWindow w;
    const QString doc = QDir(basLibCommon::LocalPath(basLibCommon::GetSysInfo(12).toString())).absolutePath();

    // Text: the GBK entry replaces the file, the second entry appends to it.
    const struct {
        int filter;
        const char *golden;
    } texts[] = {{1, "sheet.txt"}, {2, "sheet_twice.txt"}};
    for (const auto &t : texts) {
        SCOPED_TRACE(t.filter);
        const QString path = file(QStringLiteral("list%1.txt").arg(t.filter));
        for (int i = 0; i < 2; ++i) {
            platform::seam::clear();
            SaveDialogSeen seen;
            ProgressWatch watch;
            pickFile(path, t.filter, &seen);
            w.cmdExport_Click();
            EXPECT_EQ(testsupport::boxTexts(), saved());
            EXPECT_EQ(seen.title, QStringLiteral("保存到文件..."));
            EXPECT_EQ(seen.folder, doc);
            EXPECT_EQ(seen.filters.size(), 4);
            if (t.filter == 2)
                EXPECT_EQ(watch.counts, QVector<int>({0, 1, 2, 3}));  // the header line and three rows
        }
        EXPECT_EQ(bytes(path), golden(t.golden));
        EXPECT_FALSE(QFile::exists(path + QStringLiteral(".log")));
    }

    // Workbook: every column, the titles as the last row, the sheet left as it was.
    {
        platform::seam::clear();
        const QString path = file(QStringLiteral("list.xlsx"));
        pickFile(path, 4);
        w.cmdExport_Click();
        EXPECT_EQ(testsupport::boxTexts(), saved());
        QString sheet;
        const QVector<QStringList> rows = readWorkbook(path, &sheet);
        EXPECT_EQ(sheet, QStringLiteral("ExpA"));
        EXPECT_EQ(rows, (QVector<QStringList>{
                            {QStringLiteral("It's"), QString(), QStringLiteral("secret"), QStringLiteral("张三")},
                            {QString(), QString(), QStringLiteral("h")},
                            {QStringLiteral("中文"), QStringLiteral("😀 smile"), QStringLiteral("x"), QStringLiteral("李四")},
                            {QStringLiteral("书名/题名"), QStringLiteral("备 注"), QStringLiteral("隐藏"), QStringLiteral("读者")}}));
        EXPECT_EQ(w.spd->maxRows(), 3);
        EXPECT_FALSE(QFile::exists(path + QStringLiteral(".log")));
    }

    // Database file: a new table named by the trimmed upper-cased name, columns by the rule, empty cells
    // left out, no row for the row with nothing visible, while the progress still counts it.
    {
        platform::seam::clear();
        const QString path = file(QStringLiteral("list.db"));
        pickFile(path, 3);
        newTable(QStringLiteral(" my table "));
        ProgressWatch watch;
        w.cmdExport_Click();
        EXPECT_EQ(testsupport::boxTexts(), saved());
        EXPECT_EQ(basExport::gstrExpTable, QStringLiteral("MY TABLE"));
        EXPECT_EQ(sqliteRows(path, QStringLiteral("SELECT name FROM pragma_table_info('MY TABLE')")),
                  QStringList({QStringLiteral("书名_题名"), QStringLiteral("备注"), QStringLiteral("读者")}));
        EXPECT_EQ(sqliteRows(path, QStringLiteral("SELECT * FROM \"MY TABLE\" ORDER BY rowid")),
                  QStringList({QStringLiteral("It's|<null>|张三"), QStringLiteral("中文|😀 smile|李四")}));
        EXPECT_EQ(watch.counts, QVector<int>({0, 1, 2}));
        EXPECT_TRUE(watch.titles.contains(QStringLiteral("正在导出数据...")));
    }
}

// A list of no rows and of one row through every entry: the header alone or with the row, and the
// progress of the counted copies ends on its total.
TEST_F(SpreadExport, EmptyAndOneRowListsThroughEveryEntry)
{
    ListWindow w;
    const QByteArray header = platform::toGbk(QStringLiteral("书名/题名|备 注|读者")) + "\r\n";
    const QByteArray row = QByteArray("It's||") + platform::toGbk(QStringLiteral("张三")) + "\r\n";
    for (int rows : {0, 1}) {
        SCOPED_TRACE(rows);
        w.spd->setMaxRows(rows);
        if (rows == 1)
            for (int c = 1; c <= 4; ++c)
                w.spd->setText(c, 1, QStringList({QStringLiteral("It's"), QString(), QStringLiteral("secret"), QStringLiteral("张三")})[c - 1]);
        for (int filter : {1, 2, 3, 4}) {
            SCOPED_TRACE(filter);
            platform::seam::clear();
            const QString path = file(QStringLiteral("rows%1_%2.%3").arg(rows).arg(filter).arg(filter == 3 ? "db" : filter == 4 ? "xlsx" : "txt"));
            pickTarget(path, filter);
            ProgressWatch watch;
            w.cmdExport_Click();
            EXPECT_EQ(testsupport::boxTexts(), saved());
            if (filter <= 2)
                EXPECT_EQ(bytes(path), rows ? header + row : header);
            if (filter == 2)
                EXPECT_EQ(watch.counts.value(watch.counts.size() - 1, -1), rows);
            if (filter == 3)
                EXPECT_EQ(sqliteRows(path, QStringLiteral("SELECT * FROM T")),
                          rows ? QStringList{QStringLiteral("It's|<null>|张三")} : QStringList{});
            if (filter == 4) {
                const QStringList titles{QStringLiteral("书名/题名"), QStringLiteral("备 注"), QStringLiteral("隐藏"),
                                         QStringLiteral("读者")};
                const QStringList first{QStringLiteral("It's"), QString(), QStringLiteral("secret"), QStringLiteral("张三")};
                const QVector<QStringList> expected = rows ? QVector<QStringList>({first, titles}) : QVector<QStringList>({titles});
                EXPECT_EQ(readWorkbook(path), expected);
            }
            EXPECT_EQ(w.spd->maxRows(), rows);
        }
    }
}

TEST_F(SpreadExport, ExistingTablesMissingColumnsCancelledDialogAndFilesThatAreNoDatabase)
{
    ListWindow w;
    const QString path = file(QStringLiteral("old.db"));
    sqliteExec(path, QStringLiteral("CREATE TABLE T1(\"书名_题名\" TEXT, \"备注\" TEXT, \"读者\" TEXT);"
                                    "INSERT INTO T1 VALUES('old', NULL, NULL);"
                                    "CREATE TABLE T3(\"书名_题名\" TEXT, \"读者\" TEXT);"
                                    "CREATE TABLE auto(id INTEGER PRIMARY KEY AUTOINCREMENT);"
                                    "INSERT INTO auto VALUES(NULL)"));

    // The list holds the file's own tables only; a table taken from it gets the rows after its old ones.
    QStringList listed;
    pickFile(path, 3);
    scriptTable([&](basExport::ExpTableDialog *t) {
        for (int i = 0; i < t->lstTable->count(); ++i)
            listed << t->lstTable->item(i)->text();
        EXPECT_TRUE(t->optTable[1]->isChecked());
        EXPECT_TRUE(t->txtTable->isReadOnly());
        EXPECT_FALSE(t->cmdOK->isEnabled());
        t->lstTable->setCurrentRow(0);
        EXPECT_EQ(t->txtTable->text(), QStringLiteral("T1"));
        t->cmdOK->click();
    });
    w.cmdExport_Click();
    EXPECT_EQ(listed, QStringList({QStringLiteral("T1"), QStringLiteral("T3"), QStringLiteral("auto")}));
    EXPECT_EQ(testsupport::boxTexts(), saved());
    EXPECT_EQ(sqliteRows(path, QStringLiteral("SELECT * FROM T1 ORDER BY rowid")),
              QStringList({QStringLiteral("old|<null>|<null>"), QStringLiteral("It's|<null>|张三"),
                           QStringLiteral("中文|😀 smile|李四")}));

    // A table without a converted column fails at the first cell for it; the rows before stay.
    platform::seam::clear();
    const int logged = logLines().size();
    pickFile(path, 3);
    scriptTable([](basExport::ExpTableDialog *t) {
        t->lstTable->setCurrentRow(1);
        t->cmdOK->click();
    });
    w.cmdExport_Click();
    EXPECT_EQ(testsupport::boxTexts(), QStringList({msg(QStringLiteral("ECM206"))}));
    EXPECT_EQ(sqliteRows(path, QStringLiteral("SELECT * FROM T3")), QStringList({QStringLiteral("It's|张三")}));
    ASSERT_EQ(logLines().size(), logged + 1);
    EXPECT_TRUE(logLines().back().contains(QStringLiteral("备注"))) << qPrintable(logLines().back());

    // A new file stays, without a table, when the table dialog is cancelled; nothing is said.
    platform::seam::clear();
    const QString fresh = file(QStringLiteral("fresh.db"));
    pickFile(fresh, 3);
    scriptTable([](basExport::ExpTableDialog *t) {
        EXPECT_TRUE(t->optTable[0]->isChecked());
        EXPECT_FALSE(t->optTable[1]->isEnabled());
        t->cmdCancel->click();
    });
    w.cmdExport_Click();
    EXPECT_TRUE(testsupport::boxTexts().isEmpty());
    EXPECT_EQ(sqliteRows(fresh, QStringLiteral("SELECT count(*) FROM sqlite_master")), QStringList({QStringLiteral("0")}));

    // A chosen file that is no database: an error-log line and "ECM206", no table dialog.
    platform::seam::clear();
    const QString text = file(QStringLiteral("notes.db"));
    {
        QFile f(text);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("these are notes, not a database file at all\n");
    }
    const int before = logLines().size();
    pickFile(text, 3);
    w.cmdExport_Click();
    EXPECT_EQ(testsupport::boxTexts(), QStringList({msg(QStringLiteral("ECM206"))}));
    EXPECT_EQ(platform::seam::shownDialogs().size(), 1);  // the save dialog alone
    EXPECT_EQ(logLines().size(), before + 1);
    EXPECT_EQ(bytes(text), QByteArray("these are notes, not a database file at all\n"));
}

// The text lists hold, for every character, the bytes the GBK converter makes of the whole row: every
// character of the basic plane, pairs of surrogates, surrogates without their pair (also next to a
// "|" or at the end of a cell), characters GBK cannot hold, long and empty cells.
TEST_F(SpreadExport, TextListsHoldTheConvertersBytesOfEveryRow)
{
    ListWindow w;
    QStringList texts;
    QString chunk;
    for (char32_t c = 1; c <= 0xFFFF; ++c) {
        chunk += QChar(char16_t(c));
        if (chunk.size() == 700) {
            texts << chunk;
            chunk.clear();
        }
    }
    texts << chunk << QStringLiteral("😀 smile") << QString(QChar(0xD83D)) << QString(QChar(0xDE00)) + u'x'
          << QStringLiteral("a") + QChar(0xD800) << QString(2000, QChar(0x4E2D)) << QString() << QStringLiteral("€|¥");
    // short cells, as most of a list's are: ASCII with one other character at each place, so that every
    // length of ASCII run before and after it is met
    for (int length = 1; length <= 19; ++length)
        for (int at = -1; at < length; ++at)
            for (char16_t other : {char16_t(0x4E2D), char16_t(0xE9), char16_t(0x80), char16_t(0xD83D)}) {
                QString cell;
                for (int i = 0; i < length; ++i)
                    cell += i == at ? QChar(other) : QChar(char16_t(u'0' + i % 10));
                texts << cell;
                if (at < 0)
                    break;
            }
    const int rows = int(texts.size());
    w.spd->setMaxRows(rows);
    for (int r = 1; r <= rows; ++r) {
        w.spd->setText(1, r, texts[r - 1]);
        w.spd->setText(2, r, texts[(r + 3) % rows]);
        w.spd->setText(3, r, QStringLiteral("hidden"));
        w.spd->setText(4, r, texts[(r * 7) % rows]);
    }
    QByteArray expected;
    for (int r = 0; r <= rows; ++r)
        expected += platform::toGbk(QStringList({w.spd->text(1, r), w.spd->text(2, r), w.spd->text(4, r)}).join(u'|'))
                    + "\r\n";
    for (int filter : {1, 2}) {
        SCOPED_TRACE(filter);
        platform::seam::clear();
        const QString path = file(QStringLiteral("every%1.txt").arg(filter));
        pickFile(path, filter);
        w.cmdExport_Click();
        EXPECT_EQ(testsupport::boxTexts(), saved());
        EXPECT_TRUE(bytes(path) == expected);
    }
}

TEST_F(SpreadExport, CancelStopsALongCopyKeepingWhatWasWritten)
{
    ListWindow w;
    const int rows = 100000;
    w.spd->setRedraw(false);
    w.spd->setMaxRows(rows);
    for (int r = 1; r <= rows; ++r) {
        w.spd->setText(1, r, QString::number(r));
        w.spd->setText(4, r, QStringLiteral("读者%1").arg(r));
    }
    w.spd->setRedraw(true);

    // Cancel in the save dialog: nothing at all.
    platform::seam::queueDialog([](QDialog *d) { d->reject(); });
    w.cmdExport_Click();
    EXPECT_TRUE(testsupport::boxTexts().isEmpty());
    EXPECT_TRUE(QDir(m_dir.path()).isEmpty());

    // Cancel in the progress window half-way: what was written stays, and nothing is said.
    const QString txt = file(QStringLiteral("long.txt"));
    {
        ProgressWatch watch(rows / 2);
        pickFile(txt, 2);
        w.cmdExport_Click();
        EXPECT_TRUE(watch.cancelled);
    }
    EXPECT_TRUE(testsupport::boxTexts().isEmpty());
    const QList<QByteArray> lines = bytes(txt).split('\n');
    EXPECT_GE(lines.size(), rows / 2);
    EXPECT_LT(lines.size(), rows / 2 + 5);
    EXPECT_EQ(lines.at(1), QByteArray("1||") + platform::toGbk(QStringLiteral("读者1")) + "\r");

    const QString db = file(QStringLiteral("long.db"));
    {
        ProgressWatch watch(rows / 2);
        pickFile(db, 3);
        newTable(QStringLiteral("long"));
        w.cmdExport_Click();
        EXPECT_TRUE(watch.cancelled);
    }
    EXPECT_TRUE(testsupport::boxTexts().isEmpty());
    const int stored = sqliteRows(db, QStringLiteral("SELECT count(*) FROM LONG")).value(0).toInt();
    EXPECT_GE(stored, rows / 2 - 1);
    EXPECT_LT(stored, rows / 2 + 5);
}

TEST_F(SpreadExport, AWindowClosedDuringTheCopyEndsItSafely)
{
    for (int filter : {2, 3}) {
        SCOPED_TRACE(filter);
        platform::seam::clear();
        auto *w = new ListWindow;
        w->spd->setMaxRows(2000);
        const QString path = file(QStringLiteral("closed%1").arg(filter));
        pickTarget(path, filter);
        AtTurn closer(100, [w] { delete w; });
        basExport::SaveSpreadToFile(w->spd, w);
        EXPECT_GE(closer.turns(), 100);
        EXPECT_TRUE(testsupport::boxTexts().isEmpty());
        EXPECT_FALSE(basExport::Running());
        if (filter == 2)
            EXPECT_GT(bytes(path).count('\n'), 10);
        else
            EXPECT_EQ(sqliteRows(path, QStringLiteral("SELECT count(*) FROM T")), QStringList({QStringLiteral("2")}));
    }
}

// Cells changed while a copy lets events in are read as they are when their row is written: every row
// before the change holds the old text and every row after it the new one.
TEST_F(SpreadExport, CellsChangedDuringTheCopyGoIntoTheRowsWrittenAfter)
{
    for (int filter : {2, 3}) {
        SCOPED_TRACE(filter);
        platform::seam::clear();
        ListWindow w;
        const int rows = 5000;
        w.spd->setMaxRows(rows);
        for (int r = 1; r <= rows; ++r)
            w.spd->setText(4, r, QStringLiteral("读者%1").arg(r));
        const QString path = file(QStringLiteral("changed%1").arg(filter));
        pickTarget(path, filter);
        AtTurn editor(50, [&] {
            for (int r = 1; r <= rows; ++r)
                w.spd->setText(4, r, QStringLiteral("改%1").arg(r));
        });
        w.cmdExport_Click();
        EXPECT_EQ(testsupport::boxTexts(), saved());
        QStringList readers;
        if (filter == 2) {
            const QStringList lines = platform::fromGbk(bytes(path)).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
            for (int i = 1; i < lines.size(); ++i)
                readers << lines[i].section(u'|', -1);
        } else {
            readers = sqliteRows(path, QStringLiteral("SELECT 读者 FROM T ORDER BY rowid"));
        }
        ASSERT_EQ(readers.size(), rows);
        int changedFrom = 0;
        while (changedFrom < rows && readers[changedFrom] == QStringLiteral("读者%1").arg(changedFrom + 1))
            ++changedFrom;
        EXPECT_GT(changedFrom, 0);
        EXPECT_LT(changedFrom, rows);
        for (int i = changedFrom; i < rows; ++i)
            ASSERT_EQ(readers[i], QStringLiteral("改%1").arg(i + 1)) << "row " << i + 1;
    }
}

TEST_F(SpreadExport, PathsThatCannotBeWrittenFailWithAMessageAndALogLine)
{
    ListWindow w;
    const QString missing = file(QStringLiteral("no/such/folder/out"));
    const struct {
        int filter;
        QString path;
    } cases[] = {
        {1, missing + QStringLiteral(".txt")}, {2, missing + QStringLiteral(".txt")},
        {3, missing + QStringLiteral(".db")},  {4, missing + QStringLiteral(".xlsx")},
        {1, QStringLiteral("/dev/full")}, {2, QStringLiteral("/dev/full")}, {3, QStringLiteral("/dev/full")},
        {4, QStringLiteral("/dev/full")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(qPrintable(QStringLiteral("%1 %2").arg(c.filter).arg(c.path)));
        platform::seam::clear();
        const int before = logLines().size();
        pickFile(c.path, c.filter);
        w.cmdExport_Click();
        EXPECT_EQ(testsupport::boxTexts(), QStringList({msg(QStringLiteral("ECM206"))}));
        EXPECT_EQ(logLines().size(), before + 1);
        EXPECT_EQ(w.spd->maxRows(), 3);
    }
    EXPECT_FALSE(QFile::exists(file(QStringLiteral("no"))));

    // The save dialog does not hand back a folder; the writers refuse one all the same.
    QString error;
    EXPECT_FALSE(basExport::ExportToTextFile(w.spd, m_dir.path(), file(QStringLiteral("t.log")), &error));
    EXPECT_FALSE(error.isEmpty());
    error.clear();
    EXPECT_FALSE(basExport::ExportToExcel(w.spd, m_dir.path(), QStringLiteral("ExpA"), file(QStringLiteral("x.log")), &error));
    EXPECT_FALSE(error.isEmpty());
    basExport::ExpDb db;
    EXPECT_FALSE(db.OpenExclusive(m_dir.path()));
    EXPECT_FALSE(db.error().isEmpty());
    EXPECT_FALSE(basExport::ExpDb::Create(m_dir.path(), &error));
}

// A disk that fills during the copy, as a limit on the size of the files this process writes: a write
// past it fails as on a full disk. The copy fails with the message, and no half list is left under the
// name: a new file is not there, an earlier one is as it was (the UNICODE entry's appended rows taken
// back), nor is a file written beside it to take its place.
TEST_F(SpreadExport, ADiskThatFillsDuringTheCopyLeavesNoHalfFile)
{
    ListWindow w;
    const int rows = 20000;
    w.spd->setRedraw(false);
    w.spd->setMaxRows(rows);
    for (int r = 1; r <= rows; ++r) {
        w.spd->setText(1, r, QStringLiteral("题名%1").arg(r));
        w.spd->setText(4, r, QString::number(quint64(r) * 2654435761u % 1000000007u, 36));
    }
    w.spd->setRedraw(true);
    const QByteArray earlier("an earlier list\r\n");
    rlimit normal{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &normal), 0);
    rlimit full = normal;
    full.rlim_cur = 64 * 1024;
    const auto previous = std::signal(SIGXFSZ, SIG_IGN);
    for (int filter : {1, 2, 4}) {
        for (bool exists : {false, true}) {
            SCOPED_TRACE(qPrintable(QStringLiteral("entry %1, %2 file").arg(filter).arg(exists ? "an earlier" : "no")));
            platform::seam::clear();
            const QString name = QStringLiteral("full%1%2.%3").arg(filter).arg(int(exists)).arg(filter == 4 ? "xlsx" : "txt");
            const QString path = file(name);
            if (exists) {
                QFile f(path);
                ASSERT_TRUE(f.open(QIODevice::WriteOnly));
                f.write(earlier);
            }
            const int logged = logLines().size();
            pickFile(path, filter);
            ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &full), 0);
            w.cmdExport_Click();
            ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &normal), 0);
            EXPECT_EQ(testsupport::boxTexts(), QStringList({msg(QStringLiteral("ECM206"))}));
            EXPECT_EQ(logLines().size(), logged + 1);
            if (exists)
                EXPECT_EQ(bytes(path), earlier);
            else
                EXPECT_FALSE(QFile::exists(path));
            EXPECT_EQ(QDir(m_dir.path()).entryList({name + u'*'}, QDir::Files), exists ? QStringList{name} : QStringList{});
            EXPECT_EQ(w.spd->maxRows(), rows);
        }
    }
    // The database file takes back the copy's rows as one transaction: the table is there, whole, and
    // holds none of them.
    {
        platform::seam::clear();
        const QString path = file(QStringLiteral("full.db"));
        pickFile(path, 3);
        newTable(QStringLiteral("t"));
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &full), 0);
        w.cmdExport_Click();
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &normal), 0);
        EXPECT_EQ(testsupport::boxTexts(), QStringList({msg(QStringLiteral("ECM206"))}));
        EXPECT_EQ(sqliteRows(path, QStringLiteral("PRAGMA integrity_check")), QStringList({QStringLiteral("ok")}));
        EXPECT_EQ(sqliteRows(path, QStringLiteral("SELECT count(*) FROM T")), QStringList({QStringLiteral("0")}));
    }
    std::signal(SIGXFSZ, previous);
}

TEST_F(SpreadExport, FiftyTwoVisibleColumnsFailBeforeAnyDialog)
{
    ListWindow w;
    w.spd->setMaxCols(52);
    w.spd->setColHidden(3, false);
    w.cmdExport_Click();
    EXPECT_EQ(testsupport::boxTexts(), QStringList({msg(QStringLiteral("ECM206"))}));
    EXPECT_TRUE(platform::seam::shownDialogs().isEmpty());

    // A hidden one does not count.
    platform::seam::clear();
    w.spd->setColHidden(3, true);
    w.cmdExport_Click();
    EXPECT_EQ(platform::seam::shownDialogs().size(), 1);
    EXPECT_EQ(basExport::glngExpColCount, 51);
}
