// The order in which the return and the renewal take a reader's rows. Every desk takes the reader
// before his loans and the copy; a statement that waits for the reader must hold none of them while it
// waits, or a desk holding the reader and asking for the loan (the wait a failed locking read runs
// without nowait) closes a circle the server can only break by failing one of the two.
#include "dbfixture.h"

#include "returning/renew.h"
#include "returning/renewreader.h"
#include "returning/returnjob.h"
#include "runtime/basLibCommon.h"

#include <QElapsedTimer>
#include <QThread>
#include <libpq-fe.h>

using namespace basLibCommon;

namespace {

class LockOrderTest : public testsupport::DbTest
{
protected:
    // D0001's loan of P0000795 (barcode 10000795)
    static constexpr const char *kReader = "D0001";
    static constexpr const char *kProp = "P0000795";

    // Answers whether the program's connection can lock a row of the loan or the copy now.
    static QString busy(const QString &table, const QString &where)
    {
        QueryResult r;
        const int rc = DbSelect(QStringLiteral("select 1 from %1 where %2 for update nowait").arg(table, where), r);
        return rc < 0 ? table : QString();
    }

    // Waits until the other desk's statement waits for a lock; false after five seconds.
    bool waitsForALock(PGconn *other)
    {
        const QString sql = QStringLiteral("select wait_event_type from pg_stat_activity where pid = %1")
                                .arg(PQbackendPID(other));
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < 5000) {
            QueryResult r;
            if (DbSelect(sql, r) >= 0 && r.text(2, 0) == QLatin1String("Lock"))
                return true;
            QThread::msleep(20);
        }
        return false;
    }
};

// The reader is held by one desk; another desk's statement waits for him. Meanwhile a third desk must
// still get the loan and the copy: the waiting statement has not taken them before the reader.
TEST_F(LockOrderTest, AStatementWaitingForTheReaderHoldsNeitherHisLoanNorTheCopy)
{
    const QString noWait = QStringLiteral("nowait");
    const struct {
        const char *what;
        QString sql;
    } cases[] = {
        // the locking reads as the lock wait reruns them, without nowait
        {"return's locking read", returning::ReturnLoanQuery(QStringLiteral("10000795"), {}).remove(noWait)},
        {"renewal by barcode's locking read", renewal::LoanReaderQuery(kProp, {}).remove(noWait)},
        {"renewal on screen's locking read", renewal::LoanOnScreenQuery(kProp).remove(noWait)},
        // the writes, which run after the desk let go of the rows it checked
        {"renewal's write with credit points",
         QStringLiteral("call LT_renewbook('P0000795', 'D0001', '2099-01-01', '0001', '100002')")},
        {"return's write with a fine",
         QStringLiteral("call LT_retbook_new('P0000795', 'D0001', '2026-01-01', 3, 1.5, 'D', NULL, '0001', "
                        "'2026-12-12 12:00:00', 'L01')")},
        // overdue without a fine: the suspension that follows in the same transaction writes the reader
        {"return's write of an overdue copy with its suspension",
         QStringLiteral("call LT_retbook_new('P0000795', 'D0001', '2026-01-01', 3, 0, 'D', NULL, '0001', "
                        "'2026-12-12 12:00:00', 'L01'); "
                        "call LT_exceed_volt('D0001', 'P0000795', '2026-12-12 12:00:00', 3, '0001')")},
    };
    PGconn *other = otherDesk();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        exec("begin");
        exec(QStringLiteral("select 1 from reader where cert_id = '%1' for update").arg(QLatin1String(kReader)));
        ASSERT_EQ(testsupport::runOn(other, "begin"), QString());
        ASSERT_EQ(PQsendQuery(other, c.sql.toUtf8().constData()), 1);
        const bool waits = waitsForALock(other);

        QStringList held;
        for (const QString &t : {busy(QStringLiteral("lend_lst"), QStringLiteral("prop_no = 'P0000795'")),
                                 busy(QStringLiteral("item"), QStringLiteral("prop_no = 'P0000795'"))})
            if (!t.isEmpty())
                held << t;

        exec("rollback");
        // once the reader is free the other desk's statement goes through
        QStringList errors;
        for (PGresult *r = PQgetResult(other); r; r = PQgetResult(other)) {
            const ExecStatusType st = PQresultStatus(r);
            if (st != PGRES_COMMAND_OK && st != PGRES_TUPLES_OK)
                errors << QString::fromUtf8(PQresultErrorMessage(r)).trimmed();
            PQclear(r);
        }
        EXPECT_EQ(testsupport::runOn(other, "rollback"), QString());

        EXPECT_TRUE(waits) << "the statement did not wait for the reader";
        EXPECT_EQ(held.join(u',').toStdString(), "") << "held while waiting for the reader";
        EXPECT_EQ(errors.join(u'\n').toStdString(), "");
    }
}
}
