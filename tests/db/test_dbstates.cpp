// The database layer's states: what each operation does to the desk's transaction, the COMMIT left for
// the next request, the reads riding or in flight and the answers kept, and what the server holds.
#include "dbfixture.h"
#include "dbstatecheck.h"

#include <libpq-fe.h>

using namespace basLibCommon;
using dbl::Tx;

namespace {
// Puts a fresh connection into one start state at a time, runs one operation and compares what the
// layer believes with what libpq reports of the server. A row of the table names the start
// function, the operation and the outcome expected: return code, dbl::State, round trips and
// server status. All of it goes through the single Connection instance, so the loop reconnects
// before each row to shed the last one's state. Two further cases follow a refused COMMIT through
// to a working transaction, and provoke a mismatch to show that it is counted.
dbl::Connection &layer() { return dbl::Connection::instance(); }

const QString kCount = QStringLiteral("select count(*) from t_s");
const QString kTwo = QStringLiteral("select 2 as two");

// Start states: each brings a fresh connection to one state.
void none() {}
// The BEGIN is only noted here: the server stays idle until a first statement takes it along.
void beginPending() { DbBeginTrans(); }
void open()
{
    // DbBeginTrans alone would leave the state at BeginPending; the insert takes the BEGIN to the
    // server and makes the transaction Open.
    DbBeginTrans();
    ASSERT_EQ(LIB_DB_Execute(QStringLiteral("insert into t_s values (10)")), 0);
}
void openWithRider()
{
    open();
    // Has to follow open(): inside an open transaction the read waits as a rider, while with none
    // open it would be sent at once and count as in flight.
    PrefetchSelects({kCount});
}
void openAborted()
{
    open();
    // The division by zero puts the server's transaction into its failed state while the layer
    // still has it as Open. PQclear frees the result, which libpq hands out for a failed command
    // too.
    PQclear(PQexec(layer().raw(), "select 1/0"));  // behind the layer's back, as a server failure
}
void commitLeft()
{
    open();
    // Answers 0 with nothing sent, so the layer is at Tx::None while the server still holds the
    // transaction.
    ASSERT_EQ(DbCommitTransWithNext(), 0);
}
// a COMMIT the server refuses when it comes: the deferred key is checked then
void commitLeftRefused()
{
    DbBeginTrans();
    // SetUp already stored key 1, yet this second 1 is accepted, since the deferred key is not
    // checked before the COMMIT. Hence all three steps here answer 0 and the error comes up in the
    // operation under test.
    ASSERT_EQ(LIB_DB_Execute(QStringLiteral("insert into t_def values (1)")), 0);
    ASSERT_EQ(DbCommitTransWithNext(), 0);
}
// Two reads, so that asking for one leaves the other's answer behind: that row expects kept to be
// 1. No transaction is open, so they leave at once.
void readsInFlight() { PrefetchSelects({kCount, kTwo}); }

int select(const QString &sql)
{
    // The rows read are dropped: the table judges only the return code and the state left behind.
    QueryResult r;
    return DbSelect(sql, r);
}
int execute(const char *sql) { return LIB_DB_Execute(QString::fromLatin1(sql)); }
int bound(const char *sql, const QVariantList &params) { return LIB_DB_ExecuteBound(QString::fromLatin1(sql), params); }

struct Row {
    const char *name;
    void (*start)();
    std::function<int()> op;
    int rc;
    // The layer's own view, which may rightly differ from server below: after a commit is left it
    // is None while the server is still InTrans.
    Tx tx;
    bool left;      // a COMMIT left for the next request
    bool inFlight;  // a request sent without waiting
    int riders;     // reads waiting to ride the next statement
    int kept;       // answers kept for when they are asked for
    // Trips of the operation alone; those of the start state are not in it.
    long trips;
    // Active stands for a request whose answer has not been collected yet.
    PGTransactionStatusType server;
};

// No name for a failed transaction is needed: no row ends in one, as a failed statement is undone
// alone or the transaction is ended.
constexpr auto Idle = PQTRANS_IDLE, InTrans = PQTRANS_INTRANS, Active = PQTRANS_ACTIVE;
}

class DbStates : public testsupport::DbTest
{
protected:
    void SetUp() override
    {
        m_loadCaches = false;
        DbTest::SetUp();
        // A skip or fatal failure in the base SetUp returns only from that function, so without
        // this test the statements below would run with no usable database.
        if (IsSkipped() || HasFatalFailure())
            return;
        // Ordinary tables, not temporary ones: each row reconnects, and temporary tables would
        // vanish with their session.
        exec(QStringLiteral("create table t_s (k integer)"));
        exec(QStringLiteral("create table t_def (k integer primary key deferrable initially deferred)"));
        exec(QStringLiteral("insert into t_def values (1)"));
        // Does not commit by itself, so whether its row stays is up to the caller's transaction.
        // An argument such as 'x' fails as no integer.
        exec(QStringLiteral("create procedure t_put(p integer) language sql as $$ insert into t_def values (p) $$"));
    }
    void TearDown() override
    {
        m_states.expectNoBreach();
        DbTest::TearDown();
    }
    // Ordered by the number, not its text, so 10 would come after 2.
    QString defRows() { return scalar(QStringLiteral("select string_agg(k::text, ',' order by k) from t_def")); }

    testsupport::StateBreaches m_states;
};

TEST_F(DbStates, eachOperationFromEachState)
{
    // After the operation come rc, tx, left, inFlight, riders, kept, trips and server. Trips show
    // what travels together: two calls and their COMMIT take 1, and so does a left COMMIT with the
    // next transaction's first insert. A failed insert takes 2 where a good one takes 1. A bound
    // statement in an open transaction takes 2, or 3 when it fails. The committing calls use
    // numbers of their own, 11 to 14, because t_def is not emptied between rows and a repeated key
    // would be refused.
    const std::vector<Row> rows{
        {"none: a read", none, [] { return select(kTwo); }, 0, Tx::None, false, false, 0, 0, 1, Idle},
        {"none: begin sends nothing", none, [] { return DbBeginTrans(); }, 0, Tx::BeginPending, false, false, 0, 0, 0, Idle},
        {"none: reads sent ahead go without waiting", none, [] { PrefetchSelects({kCount}); return 0; },
         0, Tx::None, false, true, 0, 0, 1, Active},
        {"begin pending: a statement carries the BEGIN", beginPending, [] { return execute("insert into t_s values (1)"); },
         0, Tx::Open, false, false, 0, 0, 1, InTrans},
        {"begin pending: commit sends nothing", beginPending, [] { return DbCommitTrans(); }, 0, Tx::None, false, false, 0, 0, 0, Idle},
        {"begin pending: rollback sends nothing", beginPending, [] { return DbRollback(); }, 0, Tx::None, false, false, 0, 0, 0, Idle},
        {"begin pending: a failed statement keeps the transaction", beginPending, [] { return execute("insert into t_s values ('x')"); },
         -1, Tx::Open, false, false, 0, 0, 2, InTrans},
        {"open: a failed statement is undone alone", open, [] { return execute("insert into t_s values ('x')"); },
         -1, Tx::Open, false, false, 0, 0, 2, InTrans},
        {"open: commit", open, [] { return DbCommitTrans(); }, 0, Tx::None, false, false, 0, 0, 1, Idle},
        {"open: rollback", open, [] { return DbRollback(); }, 0, Tx::None, false, false, 0, 0, 1, Idle},
        {"open: commit left for the next request", open, [] { return DbCommitTransWithNext(); },
         0, Tx::None, true, false, 0, 0, 0, InTrans},
        {"open: a read sent ahead waits to ride", open, [] { PrefetchSelects({kCount}); return 0; },
         0, Tx::Open, false, false, 1, 0, 0, InTrans},
        {"open: calls that commit", open,
         [] { return LIB_DB_CallProcs({QStringLiteral("t_put 11"), QStringLiteral("t_put 12")}, nullptr, true); },
         0, Tx::None, false, false, 0, 0, 1, Idle},
        {"open: all-or-nothing calls that commit", open,
         [] { return LIB_DB_CallProcs({QStringLiteral("t_put 13"), QStringLiteral("t_put 14")}, nullptr, true,
                                      CallFailure::RollBackAll); },
         0, Tx::None, false, false, 0, 0, 1, Idle},
        {"open: a failed all-or-nothing call rolls the transaction back", open,
         [] { return LIB_DB_CallProcs({QStringLiteral("t_put 15"), QStringLiteral("t_put 'x'")}, nullptr, false,
                                      CallFailure::RollBackAll); },
         -1, Tx::None, false, false, 0, 0, 2, Idle},
        {"open with a rider: a failed all-or-nothing call drops it with the transaction", openWithRider,
         [] { return LIB_DB_CallProcs({QStringLiteral("t_put 'x'")}, nullptr, false, CallFailure::RollBackAll); },
         -1, Tx::None, false, false, 0, 0, 2, Idle},
        {"open aborted: a COMMIT is not left, it is refused at once", openAborted, [] { return DbCommitTransWithNext(); },
         -1, Tx::None, false, false, 0, 0, 1, Idle},
        {"open with a rider: a statement carries it", openWithRider, [] { return execute("insert into t_s values (2)"); },
         0, Tx::Open, false, false, 0, 1, 1, InTrans},
        {"open with a rider: the commit carries it", openWithRider, [] { return DbCommitTrans(); },
         0, Tx::None, false, false, 0, 1, 1, Idle},
        {"open with a rider: a rollback drops it", openWithRider, [] { return DbRollback(); },
         0, Tx::None, false, false, 0, 0, 1, Idle},
        {"commit left: a read carries it", commitLeft, [] { return select(kTwo); }, 0, Tx::None, false, false, 0, 0, 1, Idle},
        {"commit left: begin sends nothing", commitLeft, [] { return DbBeginTrans(); },
         0, Tx::BeginPending, true, false, 0, 0, 0, InTrans},
        {"commit left: the next transaction's statement carries it", commitLeft,
         [] { DbBeginTrans(); return execute("insert into t_s values (3)"); }, 0, Tx::Open, false, false, 0, 0, 1, InTrans},
        {"commit left: reads sent ahead carry it", commitLeft, [] { PrefetchSelects({kCount}); return 0; },
         0, Tx::None, false, true, 0, 0, 1, Active},
        {"commit left: flushed on its own", commitLeft, [] { return FlushPendingCommit(); }, 0, Tx::None, false, false, 0, 0, 1, Idle},
        {"commit left refused: a statement reports it and its transaction begins again", commitLeftRefused,
         [] { DbBeginTrans(); return execute("insert into t_s values (4)"); }, -1, Tx::BeginPending, false, false, 0, 0, 1, Idle},
        {"commit left refused: calls report it and their transaction begins again", commitLeftRefused,
         [] { DbBeginTrans(); return LIB_DB_CallProcs({QStringLiteral("t_put 2"), QStringLiteral("t_put 3")}); },
         -1, Tx::BeginPending, false, false, 0, 0, 1, Idle},
        {"commit left refused: calls that commit report it", commitLeftRefused,
         [] { DbBeginTrans(); return LIB_DB_CallProcs({QStringLiteral("t_put 2")}, nullptr, true); },
         -1, Tx::BeginPending, false, false, 0, 0, 1, Idle},
        {"commit left refused: a flush reports it", commitLeftRefused, [] { return FlushPendingCommit(); },
         -1, Tx::None, false, false, 0, 0, 1, Idle},
        {"none: a bound statement", none, [] { return bound("insert into t_s select unnest($1::int[]) + $2", {QStringList{"1", "2"}, 5}); },
         0, Tx::None, false, false, 0, 0, 1, Idle},
        {"begin pending: a bound statement follows its BEGIN and savepoint", beginPending,
         [] { return bound("insert into t_s values ($1)", {7}); }, 0, Tx::Open, false, false, 0, 0, 2, InTrans},
        {"open: a failed bound statement is undone alone", open, [] { return bound("insert into t_s values ($1::int)", {QStringLiteral("x")}); },
         -1, Tx::Open, false, false, 0, 0, 3, InTrans},
        {"open with a rider: a bound statement leaves it waiting", openWithRider, [] { return bound("insert into t_s values ($1)", {8}); },
         0, Tx::Open, false, false, 1, 0, 2, InTrans},
        {"commit left: a bound statement sends it first", commitLeft, [] { return bound("select $1", {QStringLiteral("a")}); },
         0, Tx::None, false, false, 0, 0, 2, Idle},
        {"commit left refused: a bound statement reports it and does not run", commitLeftRefused,
         [] { return bound("insert into t_s values ($1)", {9}); }, -1, Tx::None, false, false, 0, 0, 1, Idle},
        {"reads in flight: asking for one settles them", readsInFlight, [] { return select(kCount); },
         0, Tx::None, false, false, 0, 1, 0, Idle},
        {"reads in flight: a write settles them and drops their answers", readsInFlight, [] { return execute("delete from t_s"); },
         0, Tx::None, false, false, 0, 0, 1, Idle},
        {"reads in flight: begin makes their answers old", readsInFlight, [] { DbBeginTrans(); return select(kTwo); },
         0, Tx::Open, false, false, 0, 0, 1, InTrans},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // A new connection drops any COMMIT left, rider or kept answer of the row before, which
        // would otherwise shift this row's counts.
        LIB_DB_Disconnect();
        ASSERT_EQ(LIB_DB_Connect(), 0);
        exec(QStringLiteral("delete from t_s"));
        row.start();
        // Read after the start state is set up, as that costs trips too: open() alone sends its
        // insert.
        const long before = RoundTrips();
        EXPECT_EQ(row.op(), row.rc) << gudtDbError.ErrDesc.toStdString();
        const dbl::State s = layer().state();
        EXPECT_EQ(RoundTrips() - before, row.trips);
        EXPECT_EQ(s.tx, row.tx);
        // The global flag is already set in BeginPending, when the server knows of no transaction
        // yet.
        EXPECT_EQ(gblnInTrans, row.tx != Tx::None);
        EXPECT_EQ(s.commitLeft, row.left);
        EXPECT_EQ(s.inFlight, row.inFlight);
        EXPECT_EQ(s.riders, row.riders);
        EXPECT_EQ(s.kept, row.kept);
        // Reads libpq's local status and sends nothing, so a read in flight still shows as Active
        // here.
        EXPECT_EQ(PQtransactionStatus(layer().raw()), row.server);
        DbRollback();
        ClearDbError();
    }
}

// A COMMIT left for a batch of calls and refused at commit time: the calls did not run, the refusal is
// reported as the commit's, and their transaction begins again with the next request. It used to stay
// "open" with the server holding none, and the next statement failed on its savepoint.
TEST_F(DbStates, aCommitRefusedAheadOfCallsLeavesTheirTransactionUsable)
{
    commitLeftRefused();
    // Neither a position nor a result, so the 0 expected below proves that the batch wrote it.
    int at = -2;
    DbBeginTrans();
    EXPECT_EQ(LIB_DB_CallProcs({QStringLiteral("t_put 2"), QStringLiteral("t_put 3")}, &at), -1);
    EXPECT_EQ(at, 0);
    EXPECT_EQ(gudtDbError.OraErrNo, 1) << gudtDbError.ErrDesc.toStdString();
    // The calls brought the error up, but it belongs to the COMMIT sent ahead of them, and the
    // source has to say so.
    EXPECT_EQ(gudtDbError.ErrSource, QStringLiteral("DbCommitTrans"));
    EXPECT_TRUE(gblnInTrans);
    ClearDbError();
    // No new DbBeginTrans: the one before the refusal still holds. The same numbers 2 and 3 go in
    // now, which they could not if the first attempt had stored them.
    ASSERT_EQ(LIB_DB_CallProcs({QStringLiteral("t_put 2"), QStringLiteral("t_put 3")}, &at), 0)
        << gudtDbError.ErrDesc.toStdString();
    // A single statement after the batch, as this is where a lost transaction would show.
    ASSERT_EQ(LIB_DB_Execute(QStringLiteral("insert into t_def values (4)")), 0) << gudtDbError.ErrDesc.toStdString();
    ASSERT_EQ(DbCommitTrans(), 0);
    // 1 is from SetUp, 2 and 3 from the repeated calls, 4 from the insert; the second 1 went with
    // the refused COMMIT.
    EXPECT_EQ(defRows(), QStringLiteral("1,2,3,4"));
}

// The checks notice a layer that has lost track of the server: here a transaction begun behind its back.
TEST_F(DbStates, theChecksSeeATransactionTheLayerDoesNotKnow)
{
    // Switched off only around the call that is meant to breach, with the old value put back
    // straight after it.
    const bool strict = std::exchange(layer().strict, false);
    const long before = layer().breaches;
    PQclear(PQexec(layer().raw(), "begin"));
    // The layer is at None while the server is in a transaction, and this call is where the
    // mismatch gets noticed.
    DbBeginTrans();
    layer().strict = strict;
    EXPECT_EQ(layer().breaches - before, 1);
    // The server's transaction is ended the way it was begun, past the layer; DbRollback then
    // drops the BEGIN the layer still has pending.
    PQclear(PQexec(layer().raw(), "rollback"));
    DbRollback();
    // Moves the starting count past the intended breach, or TearDown would report it. It has to
    // come last, after the clean-up calls.
    m_states.before = layer().breaches;
}
