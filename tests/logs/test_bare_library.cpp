// A library loaded from db/ as the scripts load it, without the demo: 日志查询 offers the desk's own
// operation types with their captions and 工作量统计 counts the desk's own job types.
#include "dbfixture.h"
#include "zovi_testpaths.h"

#include "controls/spreadsheet.h"
#include "logs/frmLogSearch.h"
#include "logs/frmStatJob.h"
#include "logs/logpanel.h"
#include "logs/oplogquery.h"
#include "runtime/basLibCommon.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QRegularExpression>
#include <libpq-fe.h>
#include <unistd.h>

namespace {
// Checks the search and job windows against a library that holds no demo data. serverFiles takes
// the list of files from the loading script itself, loadWithoutDemo runs them into a new database,
// and the fixture puts that database's name in ZOVI_PGTEMPLATE while DbTest::SetUp runs. The
// database is made before the base set-up and dropped after the base tear-down. The connection
// settings come from the environment.
QString conninfo(const QString &db)
{
    return QStringLiteral("host=%1 port=%2 dbname=%3 user=postgres")
        .arg(qEnvironmentVariable("ZOVI_PGHOST"), qEnvironmentVariable("ZOVI_PGPORT"), db);
}

// The files of db/ that scripts/common.sh loads, in its order, globs expanded.
QStringList serverFiles()
{
    QFile script(QStringLiteral(ZOVI_SOURCE_DIR "/scripts/common.sh"));
    if (!script.open(QIODevice::ReadOnly))
        return {};
    QString loop;
    // The loop line is recognised by its two fragments, and the last line that has both wins. If
    // the script words its loop differently, the list stays empty and loadWithoutDemo reports
    // that.
    for (const QString &line : QString::fromUtf8(script.readAll()).split(u'\n'))
        if (line.contains(QLatin1String("for f in")) && line.contains(QLatin1String("/db/schema/")))
            loop = line;
    QStringList files;
    const QRegularExpression entry(QStringLiteral("\"\\$ROOT\"/(db/[^\\s;]+)"));
    for (auto it = entry.globalMatch(loop); it.hasNext();) {
        const QFileInfo f(QStringLiteral(ZOVI_SOURCE_DIR "/") + it.next().captured(1));
        // The last path component serves as the name filter, which handles a plain file name and a
        // glob alike. Sorting by name within each entry keeps the load order fixed, while the
        // entries themselves stay in the script's order.
        for (const QString &name : QDir(f.path()).entryList({f.fileName()}, QDir::Files, QDir::Name))
            files << f.path() + u'/' + name;
    }
    return files;
}

// Makes database name from those files alone; "" or what failed.
QString loadWithoutDemo(const QString &name)
{
    // PostgreSQL cannot drop or create the database a session is connected to, so this goes
    // through the postgres database. The drop clears a leftover of the same name, and FORCE ends
    // sessions still open on it.
    PGconn *admin = PQconnectdb(conninfo(QStringLiteral("postgres")).toUtf8().constData());
    testsupport::runOn(admin, QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(name));
    QString err = testsupport::runOn(admin, QStringLiteral("CREATE DATABASE %1").arg(name));
    PQfinish(admin);
    if (!err.isEmpty())
        return err;
    PGconn *db = PQconnectdb(conninfo(name).toUtf8().constData());
    // ALTER DATABASE affects later sessions only, so the search path is also set for this one,
    // which is about to run the files.
    err = testsupport::runOn(db, QStringLiteral("create extension if not exists orafce; "
                                                "alter database %1 set search_path = public, oracle; "
                                                "set search_path = public, oracle; set client_min_messages = warning")
                                     .arg(name));
    const QStringList files = serverFiles();
    if (files.isEmpty())
        err = QStringLiteral("no files of db/ found in scripts/common.sh");
    for (const QString &path : files) {
        // Later files may build on earlier ones, so the first error ends the loading and is the
        // one returned.
        if (!err.isEmpty())
            break;
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            err = path + QStringLiteral(": cannot read");
        else if (const QString e = testsupport::runOn(db, QString::fromUtf8(f.readAll())); !e.isEmpty())
            err = path + QStringLiteral(": ") + e;
    }
    PQfinish(db);
    return err;
}

class BareLibrary : public testsupport::DbTest
{
protected:
    void SetUp() override
    {
        if (testsupport::haveTestDatabase()) {
            // The process id keeps test processes running side by side on one server from sharing
            // a database.
            m_bare = QStringLiteral("zovi_bare_%1").arg(::getpid());
            ASSERT_EQ(loadWithoutDemo(m_bare), QString());
        }
        // The variable is changed just for the base set-up and then put back, so later tests in
        // this process get the demo's template again.
        const QByteArray demo = qgetenv("ZOVI_PGTEMPLATE");
        qputenv("ZOVI_PGTEMPLATE", m_bare.toUtf8());
        DbTest::SetUp();
        qputenv("ZOVI_PGTEMPLATE", demo);
    }
    void TearDown() override
    {
        if (frmLogSearch::exists())
            frmLogSearch::unload();
        if (frmStatJob::exists())
            frmStatJob::unload();
        DbTest::TearDown();
        // GoogleTest calls TearDown even after a fatal failure in SetUp, so a half-loaded database
        // is dropped too. The name is empty when there was no test database.
        if (!m_bare.isEmpty()) {
            PGconn *admin = PQconnectdb(conninfo(QStringLiteral("postgres")).toUtf8().constData());
            testsupport::runOn(admin, QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(m_bare));
            PQfinish(admin);
        }
    }
    QString m_bare;
};

QStringList items(const QComboBox *box)
{
    QStringList out;
    for (int i = 0; i < box->count(); ++i)
        out << box->itemText(i);
    return out;
}
}

TEST_F(BareLibrary, LogSearchAndWorkloadKnowTheDesksOwnCodes)
{
    ASSERT_EQ(scalar("select count(*) from reader"), "0") << "the demo is not loaded";
    frmLogSearch::ShowModeless(nullptr, QStringLiteral("4"));
    frmLogSearch *s = frmLogSearch::instance();
    QApplication::processEvents();
    logs::LogPanel *p = s->Frame1;
    EXPECT_EQ(items(p->cboTypeDetail),
              QStringList({"[不限]", "41001 借书", "41002 还书", "41003 续借", "41004 预约", "41005 临时延期",
                           "41006 当前所在地重置", "42002 读者密码修改", "42009 违章登记", "42010 违章处理",
                           "42011 违章删除", "42012 超期违约金处理", "42014 取消预约", "42015 预约到书",
                           "42032 红冲对账", "42044 流通记录导入", "42045 流通记录恢复", "42046 流通记录清理",
                           "44002 异馆还书"}));
    // the transfer's row: the operation in DATA1, the old and new location in DATA3
    p->cboType->setCurrentIndex(p->cboType->findText(logs::AreaNameOfCode(QStringLiteral("30013"))));
    // 30013 is missing from the list checked above, so it can be found only once the type chosen
    // in cboType has refilled the detail box. findText gives -1 for a missing entry, and the
    // message then shows what was offered.
    const int transfer = p->cboTypeDetail->findText(QStringLiteral("30013 单册调拨"));
    ASSERT_GE(transfer, 0) << qPrintable(items(p->cboTypeDetail).join(u','));
    p->cboTypeDetail->setCurrentIndex(transfer);
    EXPECT_EQ(QStringList({p->lblData[0]->text(), p->lblData[1]->text(), p->lblData[2]->text()}),
              QStringList({"操作", "事务内容二", "原馆藏地|新馆藏地"}));

    // The head is a static member and is set before instance() is called, so the window has it
    // from the start.
    frmStatJob::m_strJobHead = QStringLiteral("4%");
    frmStatJob *j = frmStatJob::instance();
    QStringList jobs;
    for (int r = 1; r <= j->spdJob->maxRows(); ++r)
        jobs << j->spdJob->text(0, r);
    EXPECT_EQ(jobs, QStringList({"借书", "还书", "续借", "预约", "违章罚款", "超期违约金交款", "超期违约金免交或抵扣"}));
}
