// The desk's calls on the one connection: short forwards to dbl::Connection, and the shape of answers.
#include "runtime/basLibCommon.h"
#include "runtime/failurerecord.h"
#include "platform/busycursor.h"
#include "platform/inputwait.h"
#include "runtime/dbconnection.h"
#include "runtime/desksession.h"
#include "platform/sound.h"

#include <QCoreApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QHash>
#include <QTimer>
#include <libpq-fe.h>

#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace basLibCommon {

QString gstrDbDsn, gstrDbUid, gstrDbPwd;
bool gblnInTrans = false;
bool gblnMarc03Short = false;
int gintHasLendLstAll = 0;
int gintMaxKeyLen = 60;
int gintOraVersion = 0;
QString gstrSql;
int gintRet = 0;
QueryResult gvarResult;

namespace {
using dbl::Connection;
Connection &db() { return Connection::instance(); }

QString g_lastServerError;
std::function<bool()> g_isMarc03Short;
std::function<int()> g_probeMarcTable;
std::function<int()> g_hasLendLstAll;

// Owns a result for the length of a call.
struct PgResult {
    PGresult *r = nullptr;
    explicit PgResult(PGresult *res = nullptr) : r(res) {}
    ~PgResult() { if (r) PQclear(r); }
    PgResult(const PgResult &) = delete;
    PgResult &operator=(const PgResult &) = delete;
};

void fail(long kind, const QString &desc, const QString &source, const QString &sql)
{
    platform::beep();
    g_lastServerError = desc;
    gudtDbError.ErrKind = kind;
    gudtDbError.ErrDesc = desc;
    gudtDbError.ErrSource = source;
    gudtDbError.ErrSql = sql;
    gudtDbError.OraErrNo = GetOraErrorNo();
}

int typeCodeOf(Oid oid)
{
    switch (oid) {
    case 25: case 1043: case 1042: case 19: case 18: return QueryResult::Text;   // text, varchar, bpchar, name, char
    case 21: case 23: return QueryResult::Integer;                               // int2, int4
    case 20: return QueryResult::Long;                                           // int8
    case 700: case 701: case 1700: return QueryResult::Double;                   // float4, float8, numeric
    case 1082: case 1114: case 1184: case 1083: return QueryResult::Date;
    default: break;
    }
    return QueryResult::Other;
}

// The texts of one column of a result. Codes, places, flags and the dates of one day repeat down a
// column; equal bytes share one string, so a long result makes far fewer allocations. A column that
// turns out mostly distinct stops looking, and a short result (a scan's) never starts.
class ColumnTexts
{
public:
    explicit ColumnTexts(bool share) : m_off(!share) {}

    QString text(const char *v, int len)
    {
        while (len > 0 && v[len - 1] == ' ')
            --len;  // char columns come blank-padded
        if (len == 0)
            return QString::fromUtf8(v, 0);  // empty, not null: SQL null alone answers a null text
        if (m_off)
            return QString::fromUtf8(v, len);
        ++m_looked;
        const std::string_view key(v, len);
        const auto hit = m_seen.find(key);
        if (hit != m_seen.end())
            return hit->second;
        QString s = QString::fromUtf8(v, len);
        m_seen.emplace(key, s);
        m_off = m_seen.size() >= 256 && m_seen.size() * 2 > m_looked;
        return s;
    }

private:
    std::unordered_map<std::string_view, QString> m_seen;  // keys point into the result, alive as long as this
    size_t m_looked = 0;
    bool m_off;
};

// A column's name as text. The same statements come back with the same names scan after scan, so
// each name is made once and shared; the set starts over should ad hoc names ever grow it large.
QString columnName(const char *name)
{
    static QHash<QByteArray, QString> names;
    const auto hit = names.constFind(QByteArray::fromRawData(name, qsizetype(qstrlen(name))));
    if (hit != names.constEnd())
        return *hit;
    if (names.size() >= 4096)
        names.clear();
    return *names.insert(QByteArray(name), QString::fromUtf8(name));
}
}

PGconn *RawConnection()
{
    FlushPendingCommit();  // the caller's statements must not land in the ended transaction
    return db().raw();
}
bool ConnectionLost() { return db().lost(); }

namespace {
const char *g_holdName = nullptr;
long g_holdTransaction = -1;
}

void HoldRowsOnPurpose(const platform::WaitOnPurpose &wait)
{
    g_holdName = wait.name;
    g_holdTransaction = db().transactions;
}

DeskSession DeskSessionNow()
{
    DeskSession s;
    PGconn *conn = db().raw();
    if (!conn || PQstatus(conn) != CONNECTION_OK)
        return s;
    s.pid = PQbackendPID(conn);
    const std::pair<const char *, const char *> named[] = {
        {"host", PQhost(conn)}, {"port", PQport(conn)}, {"dbname", PQdb(conn)}, {"user", PQuser(conn)},
        {"password", PQpass(conn)}};
    for (const auto &[key, value] : named)
        if (value && *value)
            s.conninfo += QByteArray(key) + "='" + QByteArray(value).replace('\\', "\\\\").replace('\'', "\\'") + "' ";
    const dbl::State st = db().state();
    s.mayHoldRows = st.tx == dbl::Tx::Open || st.commitLeft;
    if (g_holdName && st.tx != dbl::Tx::None && g_holdTransaction == db().transactions)
        s.heldOnPurpose = QString::fromUtf8(g_holdName);
    return s;
}
long RoundTrips() { return db().roundTrips; }
long StatementCount() { return db().statements; }
qint64 ServerWaitNs() { return db().waitNs; }
void SetStatementObserver(std::function<void(const QString &)> observer) { db().observer = std::move(observer); }
void SetAnswerClock(std::function<qint64()> msNow) { db().clock = std::move(msNow); }
qint64 AnswerClockMs() { return db().nowMs(); }

void SetConnectProbes(std::function<bool()> isMarc03Short, std::function<int()> probeMarcTable,
                      std::function<int()> hasLendLstAll)
{
    g_isMarc03Short = std::move(isMarc03Short);
    g_probeMarcTable = std::move(probeMarcTable);
    g_hasLendLstAll = std::move(hasLendLstAll);
}

long GetOraErrorNo() { return OraErrorNoOf(g_lastServerError); }

long OraErrorNoOf(const QString &text)
{
    const int at = text.indexOf(QLatin1String("ORA-"));
    if (at < 0)
        return -1;
    return text.mid(at + 4, 5).toLong();
}
namespace {
// The probes the desk relies on when the MARC library has not installed its own.
bool defaultIsMarc03Short()
{
    QueryResult r;
    if (LIB_DB_Select(QStringLiteral("select marc03 from marc_data limit 1"), r) < 0)
        throw std::runtime_error(gudtDbError.ErrDesc.toStdString());
    return false;
}
int defaultProbeMarcTable()
{
    QueryResult r;
    if (LIB_DB_Select(QStringLiteral("select * from marc limit 1"), r) < 0)
        throw std::runtime_error(gudtDbError.ErrDesc.toStdString());
    return 0;
}
int defaultHasLendLstAll()
{
    gstrSql = QStringLiteral("select * from qylt_lend_lst_all limit 1");
    gintRet = DbSelect(gstrSql, gvarResult);
    return gintRet < 0 ? 0 : -1;
}
}

namespace {
// The connection as tarvex.ini names it, and nothing else. Whatever the parameters leave out, libpq
// takes from the environment, its local socket and the account's name, and would start the desk on
// whatever database answers there: a file that names no server, database or user connects nowhere.
struct NamedConnection {
    std::vector<QByteArray> keys, values;
    QString missing;  // why the file names no connection
};

NamedConnection namedConnection(const QString &dsn, const QString &uid, const QString &pwd)
{
    NamedConnection c;
    std::vector<std::pair<QByteArray, QByteArray>> named;
    const auto value = [&named](const char *key) -> QByteArray * {
        for (auto &kv : named)
            if (kv.first == key)
                return &kv.second;
        return nullptr;
    };
    const auto set = [&](const char *key, const QByteArray &v) {
        if (QByteArray *there = value(key))
            *there = v;
        else
            named.emplace_back(key, v);
    };
    const QString text = dsn.trimmed();
    if (text.isEmpty()) {
        c.missing = QStringLiteral("tarvex.ini 未指明数据库连接：没有 [LIB-DATA] 的 LIB_SERVER，或它所指的节中没有 DSN");
        return c;
    }
    // A DSN of keywords or a URI names its parts; a bare word is the database's name.
    if (text.contains(u'=') || text.startsWith(QLatin1String("postgres://"))
        || text.startsWith(QLatin1String("postgresql://"))) {
        char *error = nullptr;
        PQconninfoOption *options = PQconninfoParse(text.toUtf8().constData(), &error);
        if (!options) {
            c.missing = QStringLiteral("tarvex.ini 的 DSN 无法识别：") + QString::fromUtf8(error ? error : "").trimmed();
            PQfreemem(error);
            return c;
        }
        for (const PQconninfoOption *o = options; o->keyword; ++o)
            if (o->val && *o->val)
                set(o->keyword, o->val);
        PQconninfoFree(options);
    } else {
        set("dbname", text.toUtf8());
    }
    if (!uid.isEmpty())
        set("user", uid.toUtf8());
    if (!pwd.isEmpty())
        set("password", pwd.toUtf8());
    if (!value("host") && !value("hostaddr"))
        c.missing = QStringLiteral("tarvex.ini 的 DSN 未指明数据库服务器（host）");
    else if (!value("dbname"))
        c.missing = QStringLiteral("tarvex.ini 的 DSN 未指明数据库（dbname）");
    else if (!value("user"))
        c.missing = QStringLiteral("tarvex.ini 未指明数据库用户（UID）");
    if (!c.missing.isEmpty())
        return c;
    if (!value("port"))
        set("port", "5432");  // the server's own port, not one the environment names
    set("connect_timeout", "10");
    set("options", "-c search_path=public,oracle -c client_encoding=UTF8");
    // named outright: the environment's PGCLIENTENCODING would otherwise win over the options above
    set("client_encoding", "UTF8");
    set("application_name", "zovi");
    for (const auto &[key, v] : named) {
        c.keys.push_back(key);
        c.values.push_back(v);
    }
    return c;
}

// For the connect, the environment may not steer a named server elsewhere: an address that libpq takes
// over the host's name, or a service whose file names another server.
class EnvironmentSetAside
{
public:
    EnvironmentSetAside()
    {
        for (const char *name : kNames)
            m_kept.emplace_back(name, qgetenv(name));
        for (const char *name : kNames)
            qunsetenv(name);
    }
    ~EnvironmentSetAside()
    {
        for (const auto &[name, value] : m_kept)
            if (!value.isNull())
                qputenv(name, value);
    }
    EnvironmentSetAside(const EnvironmentSetAside &) = delete;
    EnvironmentSetAside &operator=(const EnvironmentSetAside &) = delete;

private:
    static constexpr const char *kNames[] = {"PGHOSTADDR", "PGSERVICE"};
    std::vector<std::pair<const char *, QByteArray>> m_kept;
};
}

int LIB_DB_Connect()
{
    platform::BusyCursor busy;
    try {
        db().close();
        const NamedConnection named = namedConnection(gstrDbDsn, gstrDbUid, gstrDbPwd);
        if (!named.missing.isEmpty())
            throw std::runtime_error(named.missing.toStdString());
        std::vector<const char *> keys, vals;
        for (size_t i = 0; i < named.keys.size(); ++i) {
            keys.push_back(named.keys[i].constData());
            vals.push_back(named.values[i].constData());
        }
        keys.push_back(nullptr);
        vals.push_back(nullptr);
        ++db().roundTrips;
        {
            const EnvironmentSetAside aside;
            db().open(PQconnectdbParams(keys.data(), vals.data(), 0));
        }
        if (PQstatus(db().raw()) != CONNECTION_OK)
            throw std::runtime_error(QString::fromUtf8(PQerrorMessage(db().raw())).trimmed().toStdString());
        // The file search's scratch table, the session's own: its rows end with the transaction that
        // filled them and no other session sees them.
        ++db().roundTrips;
        PGresult *scratch = PQexec(db().raw(), "CREATE TEMP TABLE IF NOT EXISTS lt_tmp_table (text varchar(1800)) "
                                               "ON COMMIT DELETE ROWS");
        const bool made = PQresultStatus(scratch) == PGRES_COMMAND_OK;
        const QString why = QString::fromUtf8(PQresultErrorMessage(scratch)).trimmed();
        PQclear(scratch);
        if (!made)
            throw std::runtime_error(why.toStdString());
        busy.release();

        gblnMarc03Short = g_isMarc03Short ? g_isMarc03Short() : defaultIsMarc03Short();
        g_probeMarcTable ? g_probeMarcTable() : defaultProbeMarcTable();
        gintHasLendLstAll = g_hasLendLstAll ? g_hasLendLstAll() : defaultHasLendLstAll();
        gintMaxKeyLen = 60;
        gintOraVersion = GetOraVersion();
        return 0;
    } catch (const std::exception &e) {
        platform::beep();
        gudtDbError.ErrKind = 1001;
        gudtDbError.OraErrNo = 440;  // run-time error of an automation call
        gudtDbError.ErrDesc = QString::fromUtf8(e.what());
        gudtDbError.ErrSource = QStringLiteral("LIB_DB_Connect");
        return -1;
    }
}

int LIB_DB_Close() { return 0; }

void LIB_DB_Disconnect()
{
    db().close();
}

int GetOraVersion()
{
    if (DbSelect(QStringLiteral("select value from NLS_DATABASE_PARAMETERS where PARAMETER='NLS_RDBMS_VERSION'"),
                 gvarResult) < 0)
        return 0;
    const QString v = gvarResult.text(2, 0);
    const QStringList parts = v.split(u'.');
    const QString prefix = parts.size() >= 2 ? parts[0] + u'.' + parts[1] : v;
    return qRound(prefix.toDouble());
}


int DbBeginTrans()
{
    db().begin();
    return 0;
}

int DbCommitTrans()
{
    // A successful commit leaves a pending error alone: callers commit after a refusal, then report it.
    QString error;
    if (db().commit(error) == 0)
        return 0;
    fail(1005, error, QStringLiteral("DbCommitTrans"), QStringLiteral("COMMIT"));
    return -1;
}

int DbCommitTransWithNext()
{
    if (!db().leaveCommit())
        return DbCommitTrans();
    // never past the current event: an idle desk must not keep the rows locked
    QTimer::singleShot(0, [] {
        // the commit goes after the handler that left it: a server that keeps it waiting holds input too
        const platform::HeldInputWatch committing;
        if (FlushPendingCommit() < 0)
            ShowDbError();
    });
    return 0;
}

int FlushPendingCommit()
{
    QString error;
    if (db().flushCommit(error))
        return 0;
    fail(1005, error, QStringLiteral("DbCommitTrans"), QStringLiteral("COMMIT"));
    return -1;
}

void DoEvents(QEventLoop::ProcessEventsFlags flags)
{
    FlushPendingCommit();
    if (!gblnInTrans)
        QCoreApplication::processEvents(flags);
}

int DbRollback()
{
    FlushPendingCommit();  // the transaction before it ended with a commit
    db().rollback();
    return 0;
}

int RollbackKeepingError()
{
    const DbErrorState pending = gudtDbError;
    DbRollback();
    gudtDbError = pending;
    return 0;
}

bool RollbackAndReport()
{
    RollbackKeepingError();
    return ShowDbError();
}

bool EndCheckOnlyAndReport()
{
    const DbErrorState pending = gudtDbError;
    DbCommitTrans();
    gudtDbError = pending;
    return ShowDbError();
}

KeepFailureRecord::KeepFailureRecord() : m_error(gudtDbError), m_runtime(gErr), m_server(g_lastServerError) {}

KeepFailureRecord::~KeepFailureRecord()
{
    gudtDbError = m_error;
    gErr = m_runtime;
    g_lastServerError = m_server;
}

bool CommitOrReport()
{
    if (DbCommitTrans() == 0)
        return true;
    ShowDbError();
    return false;
}

int DbSelect(const QString &sql, QueryResult &result)
{
    ClearDbError();
    return LIB_DB_Select(sql, result);
}

void PrefetchSelects(const QStringList &sqls) { db().prefetch(sqls); }

int LIB_DB_Select(const QString &sql, QueryResult &result)
{
    PgResult r(db().takeAhead(sql));
    QString error;
    if (!r.r && (!db().run(sql, r.r, error, true) || PQresultStatus(r.r) != PGRES_TUPLES_OK)) {
        fail(1003, error.isEmpty() ? QStringLiteral("not a query") : error, QStringLiteral("LIB_DB_Select"), sql);
        return -1;
    }
    const int records = PQntuples(r.r), fields = PQnfields(r.r);
    QueryResult out(records, fields);
    QVector<int> codes(fields);
    for (int f = 0; f < fields; ++f) {
        codes[f] = typeCodeOf(PQftype(r.r, f));
        out.set(0, f, columnName(PQfname(r.r, f)));
        out.set(1, f, codes[f]);
    }
    std::vector<ColumnTexts> texts(fields, ColumnTexts(records >= 64));
    for (int row = 0; row < records; ++row) {
        for (int f = 0; f < fields; ++f) {
            const bool null = PQgetisnull(r.r, row, f);
            const char *v = PQgetvalue(r.r, row, f);
            const int len = PQgetlength(r.r, row, f);
            switch (codes[f]) {
            case QueryResult::Text:
                out.set(row + 2, f, null ? QVariant(QString()) : QVariant(texts[f].text(v, len)));
                break;
            case QueryResult::Integer:
            case QueryResult::Long:
            case QueryResult::Double:
                out.set(row + 2, f, null ? QVariant(0) : QVariant(QByteArrayView(v, len).toDouble()));
                break;
            default:
                break;  // dates and raw columns stay empty: callers select them with to_char
            }
        }
    }
    result = std::move(out);
    return 0;
}

int LIB_DB_Execute(const QString &sql)
{
    ClearDbError();
    PgResult r;
    QString error;
    if (!db().run(sql.trimmed(), r.r, error, false)) {
        fail(1005, error, QStringLiteral("LIB_DB_Execute"), sql);
        return -1;
    }
    return 0;
}

namespace {
// A text array in the server's input form: every element quoted, its quotes and backslashes escaped.
QByteArray arrayLiteral(const QStringList &items)
{
    QByteArray out("{");
    for (int k = 0; k < items.size(); ++k) {
        if (k)
            out += ',';
        out += '"';
        for (const char c : items[k].toUtf8()) {
            if (c == '"' || c == '\\')
                out += '\\';
            out += c;
        }
        out += '"';
    }
    return out + '}';
}
}

int LIB_DB_ExecuteBound(const QString &sql, const QVariantList &params)
{
    ClearDbError();
    QList<unsigned> types;
    QList<QByteArray> values;
    QList<bool> nulls;
    for (const QVariant &v : params) {
        nulls << v.isNull();
        if (v.typeId() == QMetaType::QStringList) {
            types << 1009u;  // text[]
            values << arrayLiteral(v.toStringList());
        } else if (v.typeId() == QMetaType::Int || v.typeId() == QMetaType::LongLong) {
            types << 23u;  // integer
            values << QByteArray::number(v.toLongLong());
        } else {
            types << 25u;  // text
            values << v.toString().toUtf8();
        }
    }
    QString error;
    if (!db().runBound(sql.trimmed(), types, values, nulls, error)) {
        fail(1005, error, QStringLiteral("LIB_DB_Execute"), sql);
        return -1;
    }
    return 0;
}

namespace {
// "NAME args" as the server's CALL statement; empty when the text cannot be split.
QString callStatement(const QString &procText)
{
    const QString text = procText.trimmed();
    const int blank = text.indexOf(u' ');
    if (blank < 0)
        return {};
    return QStringLiteral("CALL ") + text.left(blank) + u'(' + text.mid(blank + 1) + u')';
}

void badCall(const QString &procText)
{
    fail(1005, QStringLiteral("无法分解存储过程调用: ") + procText.trimmed(), QStringLiteral("LIB_DB_CallProc"), procText);
}
}

int LIB_DB_CallProc(const QString &procText)
{
    ClearDbError();
    const QString call = callStatement(procText);
    if (call.isEmpty()) {
        badCall(procText);
        return -1;
    }
    PgResult r;
    QString error;
    if (!db().run(call, r.r, error, false)) {
        fail(1005, error, QStringLiteral("LIB_DB_CallProc"), procText);
        return -1;
    }
    return 0;
}

int LIB_DB_CallProcs(const QStringList &procTexts, int *failedAt, bool commit, CallFailure onFailure)
{
    ClearDbError();
    int at = -1;
    const auto answer = [&](int rc) {
        if (failedAt)
            *failedAt = at;
        return rc;
    };
    QStringList calls;
    for (const QString &p : procTexts) {
        calls << callStatement(p);
        if (calls.last().isEmpty()) {
            at = int(calls.size()) - 1;
            badCall(p);
            return answer(-1);
        }
    }
    // Outside a transaction the server would undo the earlier calls with a later one's failure.
    const bool savepoints = onFailure == CallFailure::UndoCall;
    if (!gblnInTrans || (calls.size() < 2 && !commit && savepoints)) {
        for (at = 0; at < procTexts.size(); ++at)
            if (LIB_DB_CallProc(procTexts[at]) < 0)
                return answer(-1);
        at = -1;
        return answer(0);
    }
    QString error, source;
    if (db().callProcs(calls, commit, savepoints, at, error, source) == 0)
        return answer(0);
    const bool committing = source == QLatin1String("DbCommitTrans") || at < 0 || at >= procTexts.size();
    fail(1005, error, source, committing ? QStringLiteral("COMMIT") : procTexts[at]);
    return answer(-1);
}

QString SqlStr(const QString &text)
{
    // The empty text is NULL, as the desk's statements expect of the server.
    if (text.isEmpty())
        return QStringLiteral("NULL");
    // made at its length at once: a scan quotes dozens of texts
    QString s(text.size() + text.count(u'\'') + 2, Qt::Uninitialized);
    QChar *out = s.data();
    *out++ = u'\'';
    for (const QChar c : text) {
        *out++ = c;
        if (c == u'\'')
            *out++ = c;
    }
    *out = u'\'';
    return s;
}

QString SqlStr(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return QStringLiteral("NULL");
    return SqlStr(variantText(value));
}


QString ServerDateRead() { return QStringLiteral("CALL SYS_GetServerDate(NULL)"); }

QString GetServerDate()
{
    ClearDbError();
    PgResult r(db().takeAhead(ServerDateRead()));
    QString error;
    if ((!r.r && !db().run(ServerDateRead(), r.r, error, true)) || PQntuples(r.r) < 1) {
        fail(1005, error.isEmpty() ? QStringLiteral("SYS_GetServerDate") : error, QStringLiteral("LIB_DB_CallProc"),
             ServerDateRead());
        ShowDbError();
        return {};
    }
    return QString::fromUtf8(PQgetvalue(r.r, 0, 0));
}
}
