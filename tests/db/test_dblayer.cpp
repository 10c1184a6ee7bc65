// The database layer against a real server: result shape, statements, procedures, transactions,
// the errors the desk acts on and the central reporter.
#include "dbfixture.h"
#include "dbstatecheck.h"
#include "modalscript.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>
#include <QTimer>
#include <functional>
#include <libpq-fe.h>

using namespace basLibCommon;
using testsupport::DbTest;

class DbLayer : public DbTest
{
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        exec(QStringLiteral("create table t_shape (t varchar(10), i integer, l bigint, n numeric(12,2), d date, b bytea)"));
        exec(QStringLiteral("insert into t_shape values ('abc   ', 7, 8, 1.5, date '2026-12-12', 'x'), "
                            "('  lead', null, null, null, null, null), (null, 1, 1, 1, null, null)"));
        platform::seam::clear();
    }

    void TearDown() override
    {
        m_states.expectNoBreach();
        DbTest::TearDown();
    }

    testsupport::StateBreaches m_states;

    // Whether another desk is refused the lock of row 'a' of t_lock.
    bool lockedElsewhere()
    {
        const QString error =
            testsupport::runOn(otherDesk(), QStringLiteral("begin; select k from t_lock where k = 'a' for update nowait"));
        testsupport::runOn(otherDesk(), QStringLiteral("rollback"));
        return !error.isEmpty();
    }
};

TEST_F(DbLayer, QueryResultKeepsTheShape)
{
    QueryResult r;
    ASSERT_EQ(DbSelect(QStringLiteral("select t, i, l, n, d, b from t_shape order by i nulls first, t"), r), 0);
    ASSERT_EQ(r.recordCount(), 3);
    ASSERT_EQ(r.fieldCount(), 6);
    EXPECT_EQ(r.rows(), 6);
    EXPECT_EQ(r.columns(), 7);
    const QStringList names{"t", "i", "l", "n", "d", "b"};
    const QList<int> codes{10, 3, 4, 7, 8, 1};
    for (int f = 0; f < 6; ++f) {
        EXPECT_EQ(r.fieldName(f), names[f]);
        EXPECT_EQ(r.typeCode(f), codes[f]);
    }
    // row of NULLs: text "", numbers 0
    EXPECT_EQ(r.at(2, 0).toString(), QStringLiteral("  lead"));
    EXPECT_EQ(r.at(2, 1), QVariant(0));
    EXPECT_EQ(r.at(2, 3), QVariant(0));
    // a NULL text is the empty text
    EXPECT_EQ(r.at(3, 0).toString(), QString());
    EXPECT_EQ(r.at(4, 0).toString(), QStringLiteral("abc"));  // trailing blanks cut
    EXPECT_EQ(r.at(4, 1), QVariant(7.0));
    EXPECT_EQ(r.at(4, 3), QVariant(1.5));
    EXPECT_FALSE(r.at(4, 4).isValid());  // dates stay empty unless selected with to_char
    EXPECT_FALSE(r.at(4, 5).isValid());
    EXPECT_FALSE(r.at(5, 0).isValid());  // the spare row
    EXPECT_FALSE(r.at(2, 6).isValid());  // the spare column

    // names as each statement gives them: a Chinese one, case kept, a name asked for again alike
    for (int pass = 0; pass < 2; ++pass) {
        ASSERT_EQ(DbSelect(QStringLiteral("select i as \"读者\", t as \"T\", i as t from t_shape"), r), 0);
        EXPECT_EQ(r.fieldName(0), QStringLiteral("读者"));
        EXPECT_EQ(r.fieldName(1), QStringLiteral("T"));
        EXPECT_EQ(r.fieldName(2), QStringLiteral("t"));
    }
}

// Long results share equal texts and lie on large pages: every value must still read back as sent.
TEST_F(DbLayer, LongResultReadsBackEveryValue)
{
    QueryResult r;
    const int n = 70000;  // 350,000 cells, past the size asked for on large pages
    ASSERT_EQ(DbSelect(QStringLiteral("select 'L' || (g % 7) as code, 'x' || g as own,"
                                      " case g % 3 when 0 then null when 1 then '' else '书刊' || (g % 2) end as mixed,"
                                      " rpad((g % 4)::text, 5)::char(5) as padded, g * 0.5 as half"
                                      " from generate_series(1, %1) g order by g").arg(n),
                       r),
              0);
    ASSERT_EQ(r.recordCount(), n);
    int wrong = 0;
    for (int g = 1; g <= n; ++g) {
        const int row = g + 1;
        const QString mixed = g % 3 == 0 ? QString() : g % 3 == 1 ? QStringLiteral("") : QStringLiteral("书刊%1").arg(g % 2);
        const bool ok = r.text(row, 0) == QStringLiteral("L%1").arg(g % 7) && r.text(row, 1) == QStringLiteral("x%1").arg(g)
            && r.text(row, 2) == mixed && r.text(row, 2).isNull() == (g % 3 == 0)
            && r.text(row, 3) == QString::number(g % 4) && r.number(row, 4) == g * 0.5;
        if (!ok && ++wrong <= 3)
            ADD_FAILURE() << "row " << g << ": " << r.text(row, 0).toStdString() << " " << r.text(row, 1).toStdString() << " "
                          << r.text(row, 2).toStdString() << " " << r.text(row, 3).toStdString() << " " << r.number(row, 4);
    }
    EXPECT_EQ(wrong, 0);
    EXPECT_FALSE(r.at(n + 2, 0).isValid());  // the spare row
}

TEST_F(DbLayer, NoRowsAndFailedQuery)
{
    QueryResult r;
    ASSERT_EQ(DbSelect(QStringLiteral("select t, i from t_shape where 1 = 0"), r), 0);
    EXPECT_EQ(r.recordCount(), 0);
    EXPECT_EQ(r.fieldName(1), QStringLiteral("i"));
    EXPECT_EQ(r.typeCode(0), 10);
    EXPECT_FALSE(r.at(2, 0).isValid());

    ASSERT_EQ(DbSelect(QStringLiteral("select t from t_shape where t like 'abc%'"), r), 0);
    ASSERT_EQ(DbSelect(QStringLiteral("select nothing from nowhere"), r), -1);
    EXPECT_EQ(gudtDbError.ErrKind, 1003);
    EXPECT_EQ(gudtDbError.ErrSource, QStringLiteral("LIB_DB_Select"));
    EXPECT_EQ(gudtDbError.OraErrNo, 942);
    EXPECT_EQ(r.recordCount(), 1);  // the variable keeps what it held
    EXPECT_EQ(r.text(2, 0), QStringLiteral("abc"));
}

TEST_F(DbLayer, StatementsAndProcedureCalls)
{
    exec(QStringLiteral("create table t_calls (a varchar(10), n numeric)"));
    exec(QStringLiteral("create procedure p_add(x varchar, y numeric) language sql as "
                        "$$ insert into t_calls values (x, y) $$"));
    EXPECT_EQ(LIB_DB_Execute(QStringLiteral("  insert into t_calls values (") + SqlStr(QStringLiteral("O'x")) + ", 1)  "), 0);
    EXPECT_EQ(LIB_DB_CallProc(QStringLiteral("   p_add 'k',0.5")), 0);
    EXPECT_EQ(LIB_DB_CallProc(QStringLiteral("p_add")), -1);
    EXPECT_EQ(gudtDbError.ErrKind, 1005);
    EXPECT_EQ(gudtDbError.ErrSource, QStringLiteral("LIB_DB_CallProc"));
    EXPECT_EQ(LIB_DB_CallProc(QStringLiteral("p_missing 'a'")), -1);
    EXPECT_EQ(LIB_DB_Execute(QStringLiteral("insert into t_calls values ('12345678901')")), -1);
    EXPECT_EQ(gudtDbError.ErrSource, QStringLiteral("LIB_DB_Execute"));
    EXPECT_EQ(scalar(QStringLiteral("select string_agg(a || '=' || n, ',' order by a) from t_calls")),
              QStringLiteral("O'x=1,k=0.5"));
    // an empty text is stored as NULL
    EXPECT_EQ(LIB_DB_Execute(QStringLiteral("insert into t_calls values (") + SqlStr(QString()) + ", 2)"), 0);
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from t_calls where a is null")), QStringLiteral("1"));
    EXPECT_EQ(LIB_DB_Close(), 0);
    QueryResult r;
    EXPECT_EQ(DbSelect(QStringLiteral("select 1 from dual"), r), 0);
}

TEST_F(DbLayer, RefusedLockLeavesTheTransactionUsable)
{
    exec(QStringLiteral("create table t_lock (k varchar(5) primary key, v integer)"));
    exec(QStringLiteral("insert into t_lock values ('a', 1), ('b', 2)"));
    PGconn *other = otherDesk();
    ASSERT_TRUE(testsupport::runOn(other, QStringLiteral("begin; select * from t_lock where k = 'a' for update")).isEmpty());

    DbBeginTrans();
    QueryResult r;
    EXPECT_EQ(DbSelect(QStringLiteral("select * from t_lock where k = 'a' FOR UPDATE nowait"), r), -1);
    EXPECT_EQ(gudtDbError.OraErrNo, 54);
    EXPECT_FALSE(ShowDbError());
    EXPECT_EQ(testsupport::lastBoxText(), QStringLiteral("该记录已经被锁定!"));
    EXPECT_EQ(gudtDbError.OraErrNo, 54);  // survives the clearing
    EXPECT_EQ(gudtDbError.ErrKind, 0);
    // the same transaction goes on
    EXPECT_EQ(LIB_DB_Execute(QStringLiteral("update t_lock set v = 20 where k = 'b'")), 0);
    EXPECT_EQ(LIB_DB_Execute(QStringLiteral("insert into t_lock values ('b', 3)")), -1);
    EXPECT_EQ(gudtDbError.OraErrNo, 1);
    EXPECT_EQ(DbCommitTrans(), 0);
    EXPECT_EQ(scalar(QStringLiteral("select v from t_lock where k = 'b'")), QStringLiteral("20"));
    testsupport::runOn(other, QStringLiteral("rollback"));
}

TEST_F(DbLayer, ReporterChoosesTheMessage)
{
    exec(QStringLiteral("insert into reader (cert_id) values ('T-DUP')"));
    exec(QStringLiteral("insert into reader_cert (redr_cert_id, cert_id) values ('T-DUP-1', 'T-DUP')"));
    const QString reader = QStringLiteral("T-DUP-1"), certId = QStringLiteral("T-DUP");
    gstrSql = QStringLiteral("insert into reader_cert (redr_cert_id, cert_id) values (%1, %2)")
                  .arg(SqlStr(reader), SqlStr(certId));
    EXPECT_EQ(LIB_DB_Execute(gstrSql), -1);
    EXPECT_EQ(gudtDbError.OraErrNo, 1);
    ShowDbError();
    EXPECT_EQ(testsupport::lastBoxText(), QStringLiteral("读者条码号重复!"));

    struct Case {
        long ora;
        const char *desc;
        const char *shown;
    } cases[] = {
        {1, "ORA-00001: unique constraint (ZOVI.PK_READER) violated", "读者证件号重复!"},
        {1, "ORA-00001: unique constraint (ZOVI.PK_ORDER_CHECK) violated", "验收记录重复，该订购号已验收!"},
        {1, "ORA-00001: unique constraint (ZOVI.PK_ORDER) violated", "订购号重复!"},
        {2292, "ORA-02292: integrity constraint (ZOVI.FK_ITEM_REF_CALL) violated", "该索书号已经被相关记录引用!"},
        {2292, "ORA-02292: integrity constraint (ZOVI.FK_X_REF_ITEM) violated", "该财产已经被相关记录引用!"},
        {54, "ORA-00054: resource busy", "该记录已经被锁定!"},
        // a deadlock the retries did not clear: nothing was stored, the operator scans again
        {60, "ORA-00060: deadlock detected while waiting for resource", "该记录已经被锁定!"},
        {942, "ORA-00942: table or view does not exist", "数据库操作失败!"},
    };
    for (const auto &c : cases) {
        gudtDbError.ErrKind = 1005;
        gudtDbError.OraErrNo = c.ora;
        gudtDbError.ErrDesc = QString::fromUtf8(c.desc);
        EXPECT_FALSE(ShowDbError());
        EXPECT_EQ(testsupport::lastBoxText(), QString::fromUtf8(c.shown)) << c.desc;
    }

    // Rows the schema's own foreign keys keep, deleted: the message names what is still referred to.
    exec(QStringLiteral("insert into stat_result (result_no) values ('T-FK')"));
    exec(QStringLiteral("insert into stat_result_detl (result_no, row_no) values ('T-FK', 1)"));
    const struct {
        const char *deleted;
        const char *shown;
    } refused[] = {
        {"delete from item where prop_no = (select min(prop_no) from lend_lst)", "该财产已经被相关记录引用!"},
        {"delete from call_no_lst where call_no = (select min(call_no) from item)", "该索书号已经被相关记录引用!"},
        {"delete from marc where marc_rec_no = (select min(marc_rec_no) from call_no_lst)", "该MARC已经被相关记录引用!"},
        {"delete from reader where cert_id = (select min(cert_id) from lend_lst)", "该读者已经被相关记录引用!"},
        {"delete from stat_result where result_no = 'T-FK'", nullptr},
    };
    for (const auto &c : refused) {
        SCOPED_TRACE(c.deleted);
        platform::seam::clear();
        ASSERT_EQ(LIB_DB_Execute(QString::fromLatin1(c.deleted)), -1);
        EXPECT_EQ(gudtDbError.OraErrNo, 2292) << gudtDbError.ErrDesc.toStdString();
        EXPECT_FALSE(ShowDbError());
        EXPECT_EQ(testsupport::boxTexts(),
                  QStringList{c.shown ? QString::fromUtf8(c.shown) : GetMsgText(QStringLiteral("ECM011"))});
    }
    // nothing pending: no box, no log
    platform::seam::clear();
    EXPECT_FALSE(ShowDbError());
    RaiseRuntimeError(13, QStringLiteral("type mismatch"));
    EXPECT_FALSE(ShowDbError());
    EXPECT_TRUE(platform::seam::shownBoxes().isEmpty());
    // run-time error 364: the caller unloads its window, nothing is shown or logged
    gudtDbError.ErrDesc = QStringLiteral("x");
    RaiseRuntimeError(364, QStringLiteral("unloaded"));
    EXPECT_TRUE(ShowDbError());
    EXPECT_TRUE(platform::seam::shownBoxes().isEmpty());
}

TEST_F(DbLayer, QueryFailureIsLoggedWithItsStatement)
{
    gstrSql = QStringLiteral("select * from no_such_table");
    QueryResult r;
    ASSERT_EQ(DbSelect(gstrSql, r), -1);
    ShowDbError();
    QFile log(LocalPath(gstrPath[4]) + ClientNow().toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral("_Log.log"));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = log.readAll().split('\n');
    ASSERT_GE(lines.size(), 3);
    EXPECT_TRUE(lines[0].contains("ORA-00942")) << lines[0].constData();
    EXPECT_TRUE(lines[1].endsWith(";select * from no_such_table\r")) << lines[1].constData();
}

// Most callers pass their statement as text and leave gstrSql holding an earlier one: the error-log line
// names the statement that failed, whichever call sent it.
TEST_F(DbLayer, ErrorLogNamesTheFailedStatementPassedAsText)
{
    exec(QStringLiteral("create table t_named (k integer primary key)"));
    exec(QStringLiteral("create procedure t_refuse(p integer) language plpgsql as $$ begin "
                        "if p < 0 then raise exception 'refused %', p; end if; end $$"));
    const QString logName = LocalPath(gstrPath[4]) + ClientNow().toString(QStringLiteral("yyyy-MM-dd"))
        + QStringLiteral("_Log.log");
    const auto lastLines = [&] {
        QFile log(logName);
        if (!log.open(QIODevice::ReadOnly))
            return QStringList();
        QStringList lines = QString::fromLatin1(log.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
        return lines.mid(qMax(0, int(lines.size()) - 2));
    };
    const QString select = QStringLiteral("select * from no_such_table where k = 1");
    const QString update = QStringLiteral("update no_such_table set k = 2");
    const QString call = QStringLiteral("t_refuse -3");
    const QString second = QStringLiteral("t_refuse -4");
    const QString bound = QStringLiteral("insert into t_named values ($1)");
    QueryResult r;
    const struct {
        const char *what;
        std::function<int()> run;
        QString failed;
        bool inTransaction;
    } cases[] = {
        {"select", [&] { return DbSelect(select, r); }, select, false},
        {"statement", [&] { return LIB_DB_Execute(update); }, update, false},
        {"procedure", [&] { return LIB_DB_CallProc(call); }, call, false},
        {"second of several calls", [&] { return LIB_DB_CallProcs({QStringLiteral("t_refuse 1"), second}); }, second, true},
        {"bound", [&] { return LIB_DB_ExecuteBound(bound, {QStringLiteral("x")}); }, bound, false},
        {"select in a transaction", [&] { return DbSelect(select, r); }, select, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        gstrSql = QStringLiteral("select 'an earlier statement' from dual");
        if (c.inTransaction)
            DbBeginTrans();
        ASSERT_EQ(c.run(), -1);
        if (c.inTransaction)
            RollbackAndReport();
        else
            ShowDbError();
        EXPECT_FALSE(gblnInTrans);
        const QStringList lines = lastLines();
        ASSERT_EQ(lines.size(), 2);
        EXPECT_FALSE(lines[0].contains(c.failed)) << lines[0].toStdString();
        EXPECT_TRUE(lines[1].endsWith(u';' + c.failed)) << lines[1].toStdString();
    }
}

// Roll back and report: the statements before the failure are undone, the box shows the failure (not
// the rollback's quiet success), the log names the failed statement and the record is cleared.
TEST_F(DbLayer, RollbackAndReportKeepsTheFailureToReport)
{
    exec(QStringLiteral("create table t_rb (k integer primary key)"));
    exec(QStringLiteral("insert into t_rb values (1)"));
    DbBeginTrans();
    ASSERT_EQ(LIB_DB_Execute(QStringLiteral("insert into t_rb values (2)")), 0);
    ASSERT_EQ(LIB_DB_Execute(QStringLiteral("insert into t_rb values (1)")), -1);
    EXPECT_EQ(gudtDbError.ErrSql, QStringLiteral("insert into t_rb values (1)"));
    platform::seam::clear();
    EXPECT_FALSE(RollbackAndReport());
    EXPECT_FALSE(gblnInTrans);
    EXPECT_EQ(scalar(QStringLiteral("select string_agg(k::text, ',') from t_rb")), QStringLiteral("1"));
    const QStringList texts = testsupport::boxTexts();
    ASSERT_EQ(texts.size(), 1);
    EXPECT_EQ(texts[0], QStringLiteral("数据重复,违反唯一性约束!"));
    EXPECT_EQ(gudtDbError.ErrKind, 0);
    EXPECT_TRUE(gudtDbError.ErrSql.isEmpty());
    EXPECT_FALSE(ConnectionLost());
}

TEST_F(DbLayer, LostConnectionAsksToReconnect)
{
    const QString pid = QString::number(PQbackendPID(RawConnection()));
    exec(QStringLiteral("select pg_terminate_backend(%1)").arg(pid));
    QueryResult r;
    ASSERT_EQ(DbSelect(QStringLiteral("select 1 from dual"), r), -1);
    EXPECT_EQ(gudtDbError.OraErrNo, 3113);
    platform::seam::queueBoxAnswer(1);  // reconnect? OK
    ShowDbError();
    const QStringList texts = testsupport::boxTexts();
    ASSERT_EQ(texts.size(), 2);
    EXPECT_EQ(texts[0], QStringLiteral("网络非正常中断，重新连接数据库？"));
    EXPECT_EQ(texts[1], QStringLiteral("数据库连接成功！"));
    EXPECT_EQ(DbSelect(QStringLiteral("select 1 from dual"), r), 0);

    // Cancel leaves it broken and clears the record
    exec(QStringLiteral("select pg_terminate_backend(%1)").arg(PQbackendPID(RawConnection())));
    ASSERT_EQ(DbSelect(QStringLiteral("select 1 from dual"), r), -1);
    platform::seam::clear();
    platform::seam::queueBoxAnswer(2);
    ShowDbError();
    EXPECT_EQ(testsupport::boxTexts().size(), 1);
    EXPECT_EQ(gudtDbError.ErrKind, 0);
    EXPECT_EQ(DbSelect(QStringLiteral("select 1 from dual"), r), -1);
}

TEST_F(DbLayer, CommitOfAnAbortedTransactionIsReported)
{
    exec(QStringLiteral("create table t_c (k integer)"));
    DbBeginTrans();
    ASSERT_EQ(LIB_DB_Execute(QStringLiteral("insert into t_c values (1)")), 0);
    // abort the transaction behind the layer's back, as a server-side failure would
    PQclear(PQexec(RawConnection(), "select 1/0"));
    EXPECT_EQ(DbCommitTrans(), -1);
    EXPECT_EQ(gudtDbError.ErrKind, 1005);
    EXPECT_FALSE(gblnInTrans);
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from t_c")), QStringLiteral("0"));
    // COMMIT and ROLLBACK without a transaction are quiet successes
    EXPECT_EQ(DbCommitTrans(), 0);
    EXPECT_EQ(DbRollback(), 0);
    EXPECT_TRUE(platform::seam::shownBoxes().isEmpty());
}

TEST_F(DbLayer, ServerClockAndSystemInfo)
{
    setServerNow(QStringLiteral("2026-03-02 08:09:10"));
    EXPECT_EQ(GetServerDate(), QStringLiteral("2026-03-0208:09:10"));
    EXPECT_EQ(GetSysInfo(1).toString(), QStringLiteral("2026-03-02"));
    EXPECT_EQ(GetSysInfo(2).toString(), QStringLiteral("08:09:10"));
    EXPECT_EQ(GetSysInfo(7).toString(), QStringLiteral("2026"));
    EXPECT_EQ(GetSysInfo(9).toString(), QStringLiteral("2026-03-02 08:09:10"));
    EXPECT_EQ(GetSysInfo(14).toString(), home() + QStringLiteral("/CFG/"));
    EXPECT_EQ(GetSysInfo(17).toString(), home() + QStringLiteral("/CFG/BM/BaseParam/"));
    EXPECT_EQ(GetSysInfo(13).toString(), home() + QStringLiteral("/TMP/"));
    EXPECT_EQ(GetSysInfo(15).toString(), home() + QStringLiteral("/LOG/"));
    EXPECT_EQ(GetSysInfo(6).toString(), QString());
}

// A dialog can hold a transaction open for minutes (the fine dialog does from its opening): what it
// writes at the end is dated by the clock then, not by the transaction's start.
TEST_F(DbLayer, TheServerClockRunsOnInsideAnOpenTransaction)
{
    ASSERT_EQ(LIB_DB_Execute(QStringLiteral("RESET circ.now")), 0);
    ASSERT_EQ(DbBeginTrans(), 0);
    ASSERT_EQ(LIB_DB_Execute(QStringLiteral("create temp table t_clock(a int)")), 0);
    const QString opened = GetServerDate();
    QThread::msleep(1100);
    const QString later = GetServerDate();
    EXPECT_EQ(opened.size(), 18);
    EXPECT_GT(later, opened) << opened.toStdString() << " then " << later.toStdString();
    EXPECT_EQ(DbRollback(), 0);
}

TEST_F(DbLayer, ConnectProbesTheSchema)
{
    EXPECT_EQ(gintMaxKeyLen, 60);
    EXPECT_EQ(gintOraVersion, 10);
    // without the regional view the connect still succeeds
    exec(QStringLiteral("drop view if exists qylt_lend_lst_all cascade"));
    ASSERT_EQ(LIB_DB_Connect(), 0);
    EXPECT_EQ(gintHasLendLstAll, 0);
    // without marc_data it fails with 1001
    exec(QStringLiteral("alter table marc_data rename to marc_data_gone"));
    EXPECT_EQ(LIB_DB_Connect(), -1);
    EXPECT_EQ(gudtDbError.ErrKind, 1001);
    EXPECT_EQ(gudtDbError.ErrSource, QStringLiteral("LIB_DB_Connect"));
    ShowDbError();
    EXPECT_EQ(testsupport::lastBoxText(), QStringLiteral("与数据库连接失败，启动失败！"));
}

TEST_F(DbLayer, CachesComeFromTheDatabase)
{
    EXPECT_GT(gvarMsgCache.recordCount(), 100);
    EXPECT_EQ(GetSysPara(99).toString(), ClientVersionText());
    EXPECT_FALSE(GetSysPara(1).toString().isEmpty());
    // descending ids
    EXPECT_GT(gvarMsgCache.text(2, 0), gvarMsgCache.text(3, 0));
}

TEST_F(DbLayer, SecondBeginKeepsTheOpenTransaction)
{
    exec(QStringLiteral("create table t_b (k integer)"));
    DbBeginTrans();
    ASSERT_EQ(LIB_DB_Execute(QStringLiteral("insert into t_b values (1)")), 0);
    DbBeginTrans();
    ASSERT_EQ(LIB_DB_Execute(QStringLiteral("insert into t_b values (2)")), 0);
    EXPECT_EQ(DbRollback(), 0);
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from t_b")), QStringLiteral("0"));
}

TEST_F(DbLayer, CommitAfterARefusalKeepsTheErrorToReport)
{
    DbBeginTrans();
    QueryResult r;
    ASSERT_EQ(DbSelect(QStringLiteral("select * from no_such_table"), r), -1);
    EXPECT_EQ(DbCommitTrans(), 0);
    EXPECT_EQ(gudtDbError.ErrKind, 1003);
    platform::seam::clear();
    ShowDbError();
    EXPECT_EQ(platform::seam::shownBoxes().size(), 1);
    EXPECT_EQ(gudtDbError.ErrKind, 0);
}

// A timer that falls due while a transaction is open (the keep-alive query, the next scan's Enter) must
// not run its statements inside it; it runs once the transaction has ended.
TEST_F(DbLayer, PendingEventsWaitForTheOpenTransaction)
{
    exec(QStringLiteral("create table t_e (k integer)"));
    int fired = 0;
    QTimer::singleShot(0, [&fired] {
        ++fired;
        LIB_DB_Execute(QStringLiteral("insert into t_e values (2)"));
    });
    DbBeginTrans();
    ASSERT_EQ(LIB_DB_Execute(QStringLiteral("insert into t_e values (1)")), 0);
    DoEvents();
    EXPECT_EQ(fired, 0);
    ASSERT_EQ(DbRollback(), 0);
    DoEvents();
    EXPECT_EQ(fired, 1);
    EXPECT_EQ(scalar(QStringLiteral("select string_agg(k::text, ',') from t_e")), QStringLiteral("2"));
}

// BEGIN travels with the transaction's first statement; a transaction that sent nothing costs nothing,
// and what the first statement wrote is still undone by a rollback.
TEST_F(DbLayer, BeginTravelsWithTheFirstStatement)
{
    exec(QStringLiteral("create table t_r (k integer)"));
    long before = RoundTrips();
    DbBeginTrans();
    EXPECT_EQ(DbCommitTrans(), 0);
    DbBeginTrans();
    EXPECT_EQ(DbRollback(), 0);
    EXPECT_EQ(RoundTrips() - before, 0);

    before = RoundTrips();
    DbBeginTrans();
    ASSERT_EQ(LIB_DB_Execute(QStringLiteral("insert into t_r values (1)")), 0);
    ASSERT_EQ(LIB_DB_Execute(QStringLiteral("insert into t_r values (2)")), 0);
    EXPECT_EQ(DbRollback(), 0);
    EXPECT_EQ(RoundTrips() - before, 3);
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from t_r")), QStringLiteral("0"));

    DbBeginTrans();
    ASSERT_EQ(LIB_DB_Execute(QStringLiteral("insert into t_r values (3)")), 0);
    EXPECT_EQ(DbCommitTrans(), 0);
    EXPECT_EQ(scalar(QStringLiteral("select string_agg(k::text, ',') from t_r")), QStringLiteral("3"));
}

// Reads sent ahead together cost one round trip and answer as if each had been sent on its own; a
// write, a transaction, a failure or a pause in between sends a read to the server again.
TEST_F(DbLayer, ReadsSentAheadAnswerLikeReadsSentAlone)
{
    const QString a = QStringLiteral("select t, i from t_shape order by t nulls last");
    const QString b = QStringLiteral("select count(*) from t_shape");
    QueryResult alone, ahead;
    ASSERT_EQ(DbSelect(a, alone), 0);

    long before = RoundTrips();
    PrefetchSelects({a, b});
    ASSERT_EQ(DbSelect(a, ahead), 0);
    QueryResult count;
    ASSERT_EQ(DbSelect(b, count), 0);
    EXPECT_EQ(RoundTrips() - before, 1);
    ASSERT_EQ(ahead.recordCount(), alone.recordCount());
    for (int r = 0; r < alone.recordCount() + 2; ++r)
        for (int f = 0; f < 2; ++f)
            EXPECT_EQ(ahead.at(r, f), alone.at(r, f)) << r << "," << f;
    EXPECT_EQ(count.text(2, 0), QStringLiteral("3"));
    // taken once: the same read asked again goes to the server
    before = RoundTrips();
    ASSERT_EQ(DbSelect(b, count), 0);
    EXPECT_EQ(RoundTrips() - before, 1);

    // this connection's own write drops what was sent ahead
    PrefetchSelects({b});
    ASSERT_EQ(LIB_DB_Execute(QStringLiteral("insert into t_shape (t) values ('new')")), 0);
    ASSERT_EQ(DbSelect(b, count), 0);
    EXPECT_EQ(count.text(2, 0), QStringLiteral("4"));

    // so does a transaction; inside one a read always asks the server
    PrefetchSelects({b});
    DbBeginTrans();
    ASSERT_EQ(LIB_DB_Execute(QStringLiteral("delete from t_shape where t = 'new'")), 0);
    PrefetchSelects({b});
    ASSERT_EQ(DbSelect(b, count), 0);
    EXPECT_EQ(count.text(2, 0), QStringLiteral("3"));
    ASSERT_EQ(DbCommitTrans(), 0);

    // an answer kept past a pause (a box shown in between) is asked again
    testsupport::FakeAnswerClock clock;
    PrefetchSelects({b});
    exec(QStringLiteral("insert into t_shape (t) values ('other')"));
    clock.ms += 1100;
    ASSERT_EQ(DbSelect(b, count), 0);
    EXPECT_EQ(count.text(2, 0), QStringLiteral("4"));
}

TEST_F(DbLayer, AFailedReadAheadReportsWhenAskedFor)
{
    const QString good = QStringLiteral("select i from t_shape where i = 7");
    const QString bad = QStringLiteral("select nothing from nowhere");
    const QString after = QStringLiteral("select l from t_shape where l = 8");
    ClearDbError();
    PrefetchSelects({good, bad, after});
    EXPECT_EQ(gudtDbError.ErrKind, 0);  // nothing reported while sending ahead

    QueryResult r;
    const long before = RoundTrips();
    ASSERT_EQ(DbSelect(good, r), 0);
    EXPECT_EQ(r.number(2, 0), 7);
    EXPECT_EQ(RoundTrips() - before, 0);
    EXPECT_EQ(DbSelect(bad, r), -1);
    EXPECT_EQ(gudtDbError.ErrKind, 1003);
    EXPECT_EQ(gudtDbError.OraErrNo, 942);
    ASSERT_EQ(DbSelect(after, r), 0);  // skipped by the server after the failure: asked on its own
    EXPECT_EQ(r.number(2, 0), 8);
}

// Calls sent together behave as if sent one by one: each under its own savepoint, the first failure
// stops the rest and only its own work is undone; outside a transaction each call stands alone. Reads
// sent ahead go after the calls.
TEST_F(DbLayer, CallsSentTogetherStopAtTheFirstFailure)
{
    exec(QStringLiteral("create table t_c (k integer)"));
    exec(QStringLiteral("create procedure t_put(p integer) language plpgsql as $$ begin "
                        "insert into t_c values (p); if p < 0 then raise exception 'refused %', p; end if; end $$"));
    const auto rows = [this] { return scalar(QStringLiteral("select coalesce(string_agg(k::text, ',' order by k), '') from t_c")); };

    int at = -2;
    long before = RoundTrips();
    DbBeginTrans();
    ASSERT_EQ(LIB_DB_CallProcs({QStringLiteral("t_put 1"), QStringLiteral("t_put 2")}, &at), 0);
    EXPECT_EQ(at, -1);
    EXPECT_EQ(RoundTrips() - before, 1);
    EXPECT_EQ(LIB_DB_CallProcs({QStringLiteral("t_put 3"), QStringLiteral("t_put -4"), QStringLiteral("t_put 5")}, &at),
              -1);
    EXPECT_EQ(at, 1);
    EXPECT_EQ(gudtDbError.ErrKind, 1005);
    EXPECT_TRUE(gudtDbError.ErrDesc.contains(QLatin1String("refused -4"))) << gudtDbError.ErrDesc.toStdString();
    ASSERT_EQ(LIB_DB_CallProc(QStringLiteral("t_put 6")), 0);  // the transaction goes on
    // reads sent ahead ride after the calls and see what they did
    const QString count = QStringLiteral("select count(*) from t_c");
    PrefetchSelects({count});
    before = RoundTrips();
    ASSERT_EQ(LIB_DB_CallProcs({QStringLiteral("t_put 11"), QStringLiteral("t_put 12")}, &at), 0);
    QueryResult r;
    ASSERT_EQ(DbSelect(count, r), 0);
    EXPECT_EQ(RoundTrips() - before, 1);
    EXPECT_EQ(r.text(2, 0), QStringLiteral("6"));
    ASSERT_EQ(DbCommitTrans(), 0);
    EXPECT_EQ(rows(), QStringLiteral("1,2,3,6,11,12"));

    exec(QStringLiteral("delete from t_c"));
    EXPECT_EQ(LIB_DB_CallProcs({QStringLiteral("t_put 7"), QStringLiteral("t_put -8"), QStringLiteral("t_put 9")}, &at),
              -1);
    EXPECT_EQ(at, 1);
    EXPECT_EQ(rows(), QStringLiteral("7"));

    EXPECT_EQ(LIB_DB_CallProcs({QStringLiteral("t_put 10"), QStringLiteral("no_blank")}, &at), -1);
    EXPECT_EQ(at, 1);
    EXPECT_EQ(rows(), QStringLiteral("7"));  // a call that cannot be written sends nothing
}

// Calls that commit: the COMMIT and the reads sent ahead go in the calls' round trip when every call
// ran; a failed call leaves the transaction open as without it; a commit the server refuses is reported
// and nothing is stored.
TEST_F(DbLayer, CallsMayCommitInTheirOwnRoundTrip)
{
    exec(QStringLiteral("create table t_c (k integer)"));
    exec(QStringLiteral("create procedure t_put(p integer) language plpgsql as $$ begin "
                        "insert into t_c values (p); if p < 0 then raise exception 'refused %', p; end if; end $$"));
    exec(QStringLiteral("create table t_u (k integer unique deferrable initially deferred)"));
    exec(QStringLiteral("create procedure t_dup(p integer) language sql as $$ insert into t_u values (p), (p) $$"));
    const QString count = QStringLiteral("select count(*) from t_c");
    int at = -2;
    DbBeginTrans();
    PrefetchSelects({count});
    const long before = RoundTrips();
    ASSERT_EQ(LIB_DB_CallProcs({QStringLiteral("t_put 1"), QStringLiteral("t_put 2")}, &at, true), 0);
    EXPECT_EQ(at, -1);
    EXPECT_FALSE(gblnInTrans);
    EXPECT_EQ(scalar(count), QStringLiteral("2"));  // stored: another connection sees it
    QueryResult r;
    ASSERT_EQ(DbSelect(count, r), 0);
    EXPECT_EQ(r.text(2, 0), QStringLiteral("2"));
    EXPECT_EQ(DbCommitTrans(), 0);  // nothing left to commit
    EXPECT_EQ(RoundTrips() - before, 1);

    DbBeginTrans();
    EXPECT_EQ(LIB_DB_CallProcs({QStringLiteral("t_put 3"), QStringLiteral("t_put -4")}, &at, true), -1);
    EXPECT_EQ(at, 1);
    EXPECT_TRUE(gblnInTrans);
    EXPECT_EQ(scalar(count), QStringLiteral("2"));
    ASSERT_EQ(DbCommitTrans(), 0);
    EXPECT_EQ(scalar(count), QStringLiteral("3"));

    DbBeginTrans();
    EXPECT_EQ(LIB_DB_CallProcs({QStringLiteral("t_put 5"), QStringLiteral("t_dup 7")}, &at, true), -1);
    EXPECT_EQ(at, -1);
    EXPECT_EQ(gudtDbError.OraErrNo, 1) << gudtDbError.ErrDesc.toStdString();
    EXPECT_FALSE(gblnInTrans);
    EXPECT_EQ(scalar(count), QStringLiteral("3"));
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from t_u")), QStringLiteral("0"));
}

// Calls of an all-or-nothing batch take no subtransaction each: every row they write carries the
// xid of the one (sub)transaction it was written in, so the count of distinct xmin is the number of
// subtransactions that wrote. A failed call rolls the whole transaction back, and the next one is usable.
TEST_F(DbLayer, CallsThatRollBackAllTakeNoSavepointEach)
{
    exec(QStringLiteral("create table t_c (k integer)"));
    exec(QStringLiteral("create procedure t_put(p integer) language plpgsql as $$ begin "
                        "insert into t_c values (p); if p < 0 then raise exception 'refused %', p; end if; end $$"));
    const QString writers = QStringLiteral("select count(distinct xmin::text) from t_c");
    const struct {
        const char *what;
        CallFailure mode;
        int calls;
        const char *writers;  // a statement before the calls writes too
    } cases[] = {
        {"undoing each call: one savepoint per call", CallFailure::UndoCall, 50, "51"},
        {"all or nothing, a few calls", CallFailure::RollBackAll, 3, "1"},
        {"all or nothing, 5,000 calls", CallFailure::RollBackAll, 5000, "1"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        exec(QStringLiteral("delete from t_c"));
        QStringList calls;
        for (int k = 1; k <= c.calls; ++k)
            calls << QStringLiteral("t_put %1").arg(k);
        int at = -2;
        DbBeginTrans();
        ASSERT_EQ(LIB_DB_Execute(QStringLiteral("insert into t_c values (0)")), 0);
        ASSERT_EQ(LIB_DB_CallProcs(calls, &at, false, c.mode), 0) << gudtDbError.ErrDesc.toStdString();
        EXPECT_EQ(at, -1);
        ASSERT_EQ(DbCommitTrans(), 0);
        EXPECT_EQ(scalar(QStringLiteral("select count(*) from t_c")), QString::number(c.calls + 1));
        EXPECT_EQ(scalar(writers), QString::fromLatin1(c.writers));
    }

    // a call refused half-way: the statement before it and the calls before it go too
    exec(QStringLiteral("delete from t_c"));
    int at = -2;
    DbBeginTrans();
    ASSERT_EQ(LIB_DB_Execute(QStringLiteral("insert into t_c values (0)")), 0);
    const long before = RoundTrips();
    EXPECT_EQ(LIB_DB_CallProcs({QStringLiteral("t_put 1"), QStringLiteral("t_put -2"), QStringLiteral("t_put 3")}, &at,
                               false, CallFailure::RollBackAll),
              -1);
    EXPECT_EQ(RoundTrips() - before, 2);  // the calls, then the ROLLBACK
    EXPECT_EQ(at, 1);
    EXPECT_EQ(gudtDbError.ErrKind, 1005);
    EXPECT_TRUE(gudtDbError.ErrDesc.contains(QLatin1String("refused -2"))) << gudtDbError.ErrDesc.toStdString();
    EXPECT_FALSE(gblnInTrans);
    EXPECT_EQ(PQtransactionStatus(RawConnection()), PQTRANS_IDLE);
    DbRollback();  // as the caller does: nothing left to roll back
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from t_c")), QStringLiteral("0"));
    DbBeginTrans();
    ASSERT_EQ(LIB_DB_CallProcs({QStringLiteral("t_put 4"), QStringLiteral("t_put 5")}, &at, true, CallFailure::RollBackAll),
              0);
    EXPECT_FALSE(gblnInTrans);
    EXPECT_EQ(scalar(QStringLiteral("select string_agg(k::text, ',' order by k) from t_c")), QStringLiteral("4,5"));
}

// Inside a transaction reads sent ahead with nothing sent after them travel with the COMMIT: they see
// what it stored; a rollback drops them, and a commit the server refuses is still reported.
TEST_F(DbLayer, ReadsSentAheadInATransactionGoWithItsCommit)
{
    const QString b = QStringLiteral("select count(*) from t_shape");
    QueryResult count;
    DbBeginTrans();
    ASSERT_EQ(LIB_DB_Execute(QStringLiteral("insert into t_shape (t) values ('new')")), 0);
    PrefetchSelects({b});
    long before = RoundTrips();
    ASSERT_EQ(DbCommitTrans(), 0);
    ASSERT_EQ(DbSelect(b, count), 0);
    EXPECT_EQ(RoundTrips() - before, 1);
    EXPECT_EQ(count.text(2, 0), QStringLiteral("4"));

    DbBeginTrans();
    ASSERT_EQ(LIB_DB_Execute(QStringLiteral("delete from t_shape where t = 'new'")), 0);
    PrefetchSelects({b});
    EXPECT_EQ(DbRollback(), 0);
    before = RoundTrips();
    ASSERT_EQ(DbSelect(b, count), 0);
    EXPECT_EQ(RoundTrips() - before, 1);
    EXPECT_EQ(count.text(2, 0), QStringLiteral("4"));

    DbBeginTrans();
    ASSERT_EQ(LIB_DB_Execute(QStringLiteral("delete from t_shape where t = 'new'")), 0);
    PQclear(PQexec(RawConnection(), "select 1/0"));  // aborted behind the layer's back
    PrefetchSelects({b});
    EXPECT_EQ(DbCommitTrans(), -1);
    EXPECT_EQ(gudtDbError.ErrKind, 1005);
    ASSERT_EQ(DbSelect(b, count), 0);
    EXPECT_EQ(count.text(2, 0), QStringLiteral("4"));

    // nothing sent in the transaction: the reads go on their own when it ends
    DbBeginTrans();
    PrefetchSelects({b});
    before = RoundTrips();
    ASSERT_EQ(DbCommitTrans(), 0);
    ASSERT_EQ(DbSelect(b, count), 0);
    EXPECT_EQ(RoundTrips() - before, 1);
}

// Inside a transaction reads sent ahead ride its next statement, each under its own savepoint: they see
// what it did, a later write drops their answers, and one that fails leaves the statement's work and the
// transaction usable and reports its own error when asked for.
TEST_F(DbLayer, ReadsSentAheadInATransactionRideItsNextStatement)
{
    const QString count = QStringLiteral("select count(*) from t_shape");
    const QString bad = QStringLiteral("select nothing from nowhere");
    QueryResult r;
    DbBeginTrans();
    PrefetchSelects({count, ServerDateRead()});
    long before = RoundTrips();
    ASSERT_EQ(LIB_DB_Execute(QStringLiteral("insert into t_shape (t) values ('one')")), 0);
    ASSERT_EQ(DbSelect(count, r), 0);
    EXPECT_FALSE(GetServerDate().isEmpty());
    EXPECT_EQ(RoundTrips() - before, 1);
    EXPECT_EQ(r.text(2, 0), QStringLiteral("4"));

    PrefetchSelects({count});
    ASSERT_EQ(LIB_DB_Execute(QStringLiteral("insert into t_shape (t) values ('two')")), 0);
    ASSERT_EQ(LIB_DB_Execute(QStringLiteral("delete from t_shape where t = 'two'")), 0);
    before = RoundTrips();
    ASSERT_EQ(DbSelect(count, r), 0);
    EXPECT_EQ(RoundTrips() - before, 1);
    EXPECT_EQ(r.text(2, 0), QStringLiteral("4"));

    PrefetchSelects({bad, count});
    ClearDbError();
    ASSERT_EQ(LIB_DB_Execute(QStringLiteral("insert into t_shape (t) values ('three')")), 0);
    EXPECT_EQ(gudtDbError.ErrKind, 0);
    EXPECT_EQ(DbSelect(bad, r), -1);
    EXPECT_EQ(gudtDbError.OraErrNo, 942);
    ASSERT_EQ(DbSelect(count, r), 0);
    EXPECT_EQ(r.text(2, 0), QStringLiteral("5"));
    ASSERT_EQ(DbCommitTrans(), 0);
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from t_shape")), QStringLiteral("5"));

    // answers read in a transaction that rolls back are dropped with it
    DbBeginTrans();
    PrefetchSelects({count});
    ASSERT_EQ(LIB_DB_Execute(QStringLiteral("delete from t_shape")), 0);
    EXPECT_EQ(DbRollback(), 0);
    ASSERT_EQ(DbSelect(count, r), 0);
    EXPECT_EQ(r.text(2, 0), QStringLiteral("5"));
}

// The server clock sent ahead is answered from there; a clock set in between sends it again.
TEST_F(DbLayer, ServerClockSentAheadAnswersOnce)
{
    setServerNow(QStringLiteral("2026-03-04 05:06:07"));
    PrefetchSelects({ServerDateRead()});
    long before = RoundTrips();
    EXPECT_EQ(GetServerDate(), QStringLiteral("2026-03-0405:06:07"));
    EXPECT_EQ(RoundTrips() - before, 0);

    PrefetchSelects({ServerDateRead()});
    setServerNow(QStringLiteral("2026-03-04 05:06:08"));
    before = RoundTrips();
    EXPECT_EQ(GetServerDate(), QStringLiteral("2026-03-0405:06:08"));
    EXPECT_EQ(RoundTrips() - before, 1);
}

// A transaction of checks ended with DbCommitTransWithNext: its COMMIT goes with the next write's
// request, or on its own before anything else, a box or the next turn of the event loop; the lock it
// held is never kept past those.
TEST_F(DbLayer, CommitWithTheNextRequest)
{
    exec(QStringLiteral("create table t_lock (k varchar(5) primary key, v integer)"));
    exec(QStringLiteral("insert into t_lock values ('a', 1)"));
    exec(QStringLiteral("create procedure t_set(p integer) language sql as $$ update t_lock set v = p $$"));
    exec(QStringLiteral("create procedure t_fail() language plpgsql as $$ begin raise exception 'refused'; end $$"));
    const auto checks = [] {
        DbBeginTrans();
        QueryResult r;
        ASSERT_EQ(DbSelect(QStringLiteral("select k from t_lock where k = 'a' FOR UPDATE nowait"), r), 0);
        ASSERT_EQ(DbCommitTransWithNext(), 0);
        EXPECT_FALSE(gblnInTrans);
    };

    // with the write: one request for the checks' commit, the write and its commit
    checks();
    EXPECT_TRUE(lockedElsewhere());
    long before = RoundTrips();
    DbBeginTrans();
    ASSERT_EQ(LIB_DB_CallProcs({QStringLiteral("t_set 2")}, nullptr, true), 0);
    EXPECT_EQ(RoundTrips() - before, 1);
    EXPECT_FALSE(lockedElsewhere());
    EXPECT_EQ(scalar(QStringLiteral("select v from t_lock")), QStringLiteral("2"));

    // a failed write: the checks are committed, the write's transaction stays open as without them
    checks();
    int at = -2;
    DbBeginTrans();
    EXPECT_EQ(LIB_DB_CallProcs({QStringLiteral("t_set 3"), QStringLiteral("t_fail")}, &at, true), -1);
    EXPECT_EQ(at, 1);
    EXPECT_TRUE(gblnInTrans);
    EXPECT_TRUE(lockedElsewhere());  // the write's own update holds the row now
    DbRollback();
    EXPECT_FALSE(lockedElsewhere());
    EXPECT_EQ(scalar(QStringLiteral("select v from t_lock")), QStringLiteral("2"));

    // anything else first, a box, the event loop, a rollback: the commit goes on its own before it
    const std::vector<std::pair<const char *, std::function<void()>>> firsts{
        {"read", [] { QueryResult r; ASSERT_EQ(DbSelect(QStringLiteral("select 1"), r), 0); }},
        {"box", [] { ShowMsg(QStringLiteral("I消息")); }},
        {"event loop", [] { QCoreApplication::processEvents(); }},
        {"rollback", [] { DbBeginTrans(); DbRollback(); }},
    };
    for (const auto &[name, first] : firsts) {
        SCOPED_TRACE(name);
        checks();
        before = RoundTrips();
        first();
        EXPECT_FALSE(lockedElsewhere());
        EXPECT_GE(RoundTrips() - before, 1);
        EXPECT_EQ(FlushPendingCommit(), 0);  // nothing left
    }

    // a transaction the server has aborted is not left waiting: its failed commit is reported at once
    checks();
    FlushPendingCommit();
    DbBeginTrans();
    ASSERT_EQ(LIB_DB_Execute(QStringLiteral("update t_lock set v = 9")), 0);
    PQclear(PQexec(RawConnection(), "select 1/0"));
    EXPECT_EQ(DbCommitTransWithNext(), -1);
    EXPECT_EQ(gudtDbError.ErrKind, 1005);
    EXPECT_FALSE(gblnInTrans);
    EXPECT_EQ(scalar(QStringLiteral("select v from t_lock")), QStringLiteral("2"));
}

// Reads sent ahead outside a transaction go without waiting for their answers: the desk goes on while
// the server answers, and the answers are read when one is asked for or before anything else is sent.
// A COMMIT left for the next request goes with them, and a failure of it is still reported.
TEST_F(DbLayer, ReadsSentAheadGoWithoutWaiting)
{
    const QString slow = QStringLiteral("select pg_sleep(0.4), 5 as five");
    const QString count = QStringLiteral("select count(*) from t_shape");
    QElapsedTimer clock;
    clock.start();
    PrefetchSelects({slow, count});
    EXPECT_LT(clock.elapsed(), 300);
    QueryResult r;
    ASSERT_EQ(DbSelect(count, r), 0);
    EXPECT_EQ(r.text(2, 0), QStringLiteral("3"));
    EXPECT_GE(clock.elapsed(), 400);
    const long before = RoundTrips();
    ASSERT_EQ(DbSelect(slow, r), 0);
    EXPECT_EQ(r.text(2, 1), QStringLiteral("5"));
    EXPECT_EQ(RoundTrips(), before);

    // anything else sent first waits for them; a write makes their answers old
    PrefetchSelects({count});
    ASSERT_EQ(LIB_DB_Execute(QStringLiteral("insert into t_shape (t) values ('new')")), 0);
    ASSERT_EQ(DbSelect(count, r), 0);
    EXPECT_EQ(r.text(2, 0), QStringLiteral("4"));

    // the commit of a transaction of checks goes with them: one request, and the lock is free
    exec(QStringLiteral("create table t_lock (k varchar(5) primary key)"));
    exec(QStringLiteral("insert into t_lock values ('a')"));
    DbBeginTrans();
    ASSERT_EQ(DbSelect(QStringLiteral("select k from t_lock where k = 'a' FOR UPDATE nowait"), r), 0);
    ASSERT_EQ(DbCommitTransWithNext(), 0);
    long trips = RoundTrips();
    PrefetchSelects({count});
    EXPECT_EQ(FlushPendingCommit(), 0);
    ASSERT_EQ(DbSelect(count, r), 0);
    EXPECT_EQ(RoundTrips() - trips, 1);
    EXPECT_FALSE(lockedElsewhere());

    // a commit the server refuses is reported by the next flush, and before the next write
    exec(QStringLiteral("create table t_def (k integer primary key deferrable initially deferred)"));
    exec(QStringLiteral("insert into t_def values (1)"));
    exec(QStringLiteral("create procedure t_put(p integer) language sql as $$ insert into t_def values (p) $$"));
    const auto refusedCommitWithReads = [&] {
        DbBeginTrans();
        ASSERT_EQ(LIB_DB_Execute(QStringLiteral("insert into t_def values (1)")), 0);  // checked at commit
        ASSERT_EQ(DbCommitTransWithNext(), 0);
        PrefetchSelects({count});
    };
    refusedCommitWithReads();
    ClearDbError();
    EXPECT_EQ(FlushPendingCommit(), -1);
    EXPECT_EQ(gudtDbError.ErrKind, 1005);
    EXPECT_EQ(gudtDbError.OraErrNo, 1);
    EXPECT_EQ(FlushPendingCommit(), 0);  // reported once

    refusedCommitWithReads();
    int at = -2;
    DbBeginTrans();
    EXPECT_EQ(LIB_DB_CallProcs({QStringLiteral("t_put 2")}, &at, true), -1);
    EXPECT_EQ(at, 0);
    EXPECT_EQ(gudtDbError.OraErrNo, 1) << gudtDbError.ErrDesc.toStdString();
    DbRollback();
    EXPECT_EQ(scalar(QStringLiteral("select string_agg(k::text, ',' order by k) from t_def")), QStringLiteral("1"));
    ASSERT_EQ(DbSelect(count, r), 0);  // the connection goes on
    EXPECT_EQ(r.text(2, 0), QStringLiteral("4"));
}

// A statement carries the COMMIT left for the next request in its own round trip; when the server
// refuses that COMMIT the statement does not run and reports the refusal, and a transaction it would
// have begun starts afresh with the next statement.
TEST_F(DbLayer, AStatementCarriesTheCommitLeftForIt)
{
    exec(QStringLiteral("create table t_def (k integer primary key deferrable initially deferred)"));
    exec(QStringLiteral("insert into t_def values (1)"));
    const auto rows = [this] { return scalar(QStringLiteral("select string_agg(k::text, ',' order by k) from t_def")); };

    DbBeginTrans();
    ASSERT_EQ(LIB_DB_Execute(QStringLiteral("insert into t_def values (2)")), 0);
    ASSERT_EQ(DbCommitTransWithNext(), 0);
    long before = RoundTrips();
    DbBeginTrans();
    ASSERT_EQ(LIB_DB_Execute(QStringLiteral("insert into t_def values (3)")), 0);
    EXPECT_EQ(RoundTrips() - before, 1);
    EXPECT_EQ(rows(), QStringLiteral("1,2"));  // the first stored, the second still open
    ASSERT_EQ(DbCommitTrans(), 0);
    EXPECT_EQ(rows(), QStringLiteral("1,2,3"));

    DbBeginTrans();
    ASSERT_EQ(LIB_DB_Execute(QStringLiteral("insert into t_def values (1)")), 0);  // refused at commit
    ASSERT_EQ(DbCommitTransWithNext(), 0);
    DbBeginTrans();
    EXPECT_EQ(LIB_DB_Execute(QStringLiteral("insert into t_def values (4)")), -1);
    EXPECT_EQ(gudtDbError.ErrKind, 1005);
    EXPECT_EQ(gudtDbError.OraErrNo, 1);
    EXPECT_EQ(rows(), QStringLiteral("1,2,3"));
    ASSERT_EQ(LIB_DB_Execute(QStringLiteral("insert into t_def values (5)")), 0);
    DbRollback();  // the new transaction was begun again: its row goes with the rollback
    EXPECT_EQ(rows(), QStringLiteral("1,2,3"));
    QueryResult r;
    ASSERT_EQ(DbSelect(QStringLiteral("select 1"), r), 0);
}
