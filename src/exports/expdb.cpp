#include "exports/expdb.h"
#include "exports/asciirun.h"

#include "exports/basExport.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <sqlite3.h>

namespace basExport {

// A connection is used by the thread that opened it alone: locking it for every call to the library
// (each value bound, each row) was a tenth of a long copy.
constexpr int kOneThread = SQLITE_OPEN_NOMUTEX;

ExpDb::~ExpDb() { Close(); }

bool ExpDb::fail(const QString &what)
{
    m_error = what;
    m_code = m_db ? sqlite3_errcode(m_db) : SQLITE_OK;
    if (m_code != SQLITE_OK)
        m_error = QString::fromUtf8(sqlite3_errmsg(m_db));
    return false;
}

bool ExpDb::Create(const QString &path, QString *error)
{
    if (QFileInfo::exists(path)) {
        if (error)
            *error = QStringLiteral("文件已存在: ") + path;
        return false;
    }
    ExpDb db;
    sqlite3 *h = nullptr;
    const int rc =
        sqlite3_open_v2(path.toUtf8().constData(), &h, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | kOneThread, nullptr);
    db.m_db = h;
    if (rc != SQLITE_OK) {
        db.fail(QStringLiteral("无法创建文件 ") + path);
        if (error)
            *error = db.error();
        return false;
    }
    // SQLite writes nothing until the first change: make the file a database on disk now.
    if (!db.Execute(QStringLiteral("BEGIN; CREATE TABLE zovi_new(a); DROP TABLE zovi_new; COMMIT"))) {
        if (error)
            *error = db.error();
        db.Close();
        QFile::remove(path);
        return false;
    }
    db.Close();
    return true;
}

bool ExpDb::openWith(const QString &path, bool exclusive)
{
    Close();
    m_error.clear();
    m_code = SQLITE_OK;
    if (!QFileInfo(path).isFile())
        return fail(QStringLiteral("文件不存在: ") + path);
    sqlite3 *h = nullptr;
    const int rc = sqlite3_open_v2(path.toUtf8().constData(), &h, SQLITE_OPEN_READWRITE | kOneThread, nullptr);
    m_db = h;
    if (rc != SQLITE_OK) {
        fail(QStringLiteral("无法打开文件 ") + path);
        Close();
        return false;
    }
    // Reading the schema is what tells a database from any other file.
    if (!Execute(QStringLiteral("SELECT count(*) FROM sqlite_master"))) {
        const QString e = m_error;
        Close();
        m_error = e;
        return false;
    }
    if (exclusive) {
        if (!Execute(QStringLiteral("BEGIN EXCLUSIVE")) || !Execute(QStringLiteral("COMMIT"))) {
            const QString e = m_error;
            Close();
            m_error = e;
            return false;
        }
    }
    return true;
}

bool ExpDb::Open(const QString &path) { return openWith(path, false); }
bool ExpDb::OpenExclusive(const QString &path) { return openWith(path, true); }

void ExpDb::Close()
{
    for (sqlite3_stmt *st : std::as_const(m_inserts))
        sqlite3_finalize(st);
    m_inserts.clear();
    m_byFilled.clear();
    m_lastInsert = nullptr;
    m_rowTable.clear();
    m_rowTitles.clear();
    if (m_db)
        sqlite3_close_v2(m_db);
    m_db = nullptr;
}

bool ExpDb::CreateTextTable(const QString &table, const QStringList &columns)
{
    QStringList defs;
    for (const QString &name : columns)
        defs << QuoteName(name) + QStringLiteral(" TEXT");
    return Execute(QStringLiteral("CREATE TABLE ") + QuoteName(table) + u'(' + defs.join(u',') + u')');
}

bool ExpDb::Execute(const QString &sql)
{
    if (!m_db)
        return fail(QStringLiteral("文件未打开"));
    char *msg = nullptr;
    const int rc = sqlite3_exec(m_db, sql.toUtf8().constData(), nullptr, nullptr, &msg);
    if (rc != SQLITE_OK) {
        m_error = msg ? QString::fromUtf8(msg) : QString::fromUtf8(sqlite3_errstr(rc));
        m_code = rc;
        sqlite3_free(msg);
        return false;
    }
    return true;
}

// text as UTF-8 at out, ASCII eight characters at a time; nullptr when it holds a surrogate, which is
// left to the caller. The converter's bytes: was most of a row's own time.
static char *putUtf8(const QString &text, char *out)
{
    const char16_t *s = reinterpret_cast<const char16_t *>(text.constData());
    return putAsciiAnd(s, s + text.size(), out, [](char16_t c, char *&p) {
        if (c < 0x800) {
            *p++ = char(0xC0 | (c >> 6));
            *p++ = char(0x80 | (c & 0x3F));
        } else if (QChar::isSurrogate(c)) {
            return false;
        } else {
            *p++ = char(0xE0 | (c >> 12));
            *p++ = char(0x80 | ((c >> 6) & 0x3F));
            *p++ = char(0x80 | (c & 0x3F));
        }
        return true;
    });
}

sqlite3_stmt *ExpDb::insertFor(const QString &table, const QStringList &titles)
{
    QStringList names;
    for (int i = 0; i < m_filled.size(); ++i)
        if (m_filled[i])
            names << QuoteName(ColumnName(titles[i]));
    const QString key = QuoteName(table) + u'(' + names.join(u',') + u')';
    sqlite3_stmt *st = m_inserts.value(key);
    if (!st) {
        QStringList marks;
        for (int i = 0; i < names.size(); ++i)
            marks << QStringLiteral("?");
        const QByteArray sql = (QStringLiteral("insert into ") + key + QStringLiteral(" values(") + marks.join(u',') + u')')
                                   .toUtf8();
        if (sqlite3_prepare_v2(m_db, sql.constData(), int(sql.size()), &st, nullptr) != SQLITE_OK) {
            m_error = QString::fromUtf8(sqlite3_errmsg(m_db));
            m_code = sqlite3_errcode(m_db);
            sqlite3_finalize(st);
            return nullptr;
        }
        m_inserts.insert(key, st);
    }
    m_byFilled.insert(m_filled, st);
    return st;
}

bool ExpDb::InsertRow(const QString &table, const QStringList &titles, const QStringList &cells)
{
    m_cells.resize(cells.size());
    for (qsizetype i = 0; i < cells.size(); ++i)
        m_cells[i] = &cells[i];
    return InsertRow(table, titles, m_cells.constData(), int(cells.size()));
}

bool ExpDb::InsertRow(const QString &table, const QStringList &titles, const QString *const *cells, int count)
{
    if (!m_db)
        return fail(QStringLiteral("文件未打开"));
    // Parsing a statement per row was most of a long copy's time, and then quoting the names and
    // finding the statement by its text: a copy's rows come with one table and one list of titles, so
    // the statement is found by which cells are filled.
    if (table != m_rowTable || titles != m_rowTitles) {
        m_rowTable = table;
        m_rowTitles = titles;
        m_byFilled.clear();
        m_lastInsert = nullptr;
    }
    const int n = int(qMin(titles.size(), qsizetype(count)));
    m_filled.resize(n);
    bool any = false;
    for (int i = 0; i < n; ++i) {
        m_filled[i] = cells[i]->isEmpty() ? 0 : 1;
        any = any || m_filled[i];
    }
    if (!any)
        return true;
    sqlite3_stmt *st = nullptr;
    if (m_lastInsert && m_lastFilled == m_filled) {
        st = m_lastInsert;
    } else {
        st = m_byFilled.value(m_filled);
        if (!st && !(st = insertFor(table, titles)))
            return false;
        m_lastFilled = QByteArray(m_filled.constData(), m_filled.size());
        m_lastInsert = st;
    }
    // The row's texts as UTF-8 in one buffer kept from row to row, which SQLite reads in place: no
    // allocation per value.
    qsizetype need = 0;
    for (int i = 0; i < n; ++i)
        if (m_filled[i])
            need += m_encoder.requiredSpace(cells[i]->size());
    if (m_utf8.size() < need)
        m_utf8.resize(need);
    char *const base = m_utf8.data();
    char *end = base;
    int at = 0;
    for (int i = 0; i < n; ++i) {
        if (!m_filled[i])
            continue;
        char *const from = end;
        end = putUtf8(*cells[i], from);
        if (!end) {
            // as toUtf8() writes a surrogate without its pair, which the encoder writes otherwise
            const QByteArray utf8 = cells[i]->toUtf8();
            end = std::copy(utf8.cbegin(), utf8.cend(), from);
        }
        sqlite3_bind_text(st, ++at, from, int(end - from), SQLITE_STATIC);
    }
    const int rc = sqlite3_step(st);
    if (rc != SQLITE_DONE) {
        m_error = QString::fromUtf8(sqlite3_errmsg(m_db));
        m_code = sqlite3_errcode(m_db);
    }
    // Every row binds every value of its statement: the old bindings need no clearing.
    sqlite3_reset(st);
    return rc == SQLITE_DONE;
}

void ExpDb::CommitIfOpen()
{
    if (m_db && !sqlite3_get_autocommit(m_db)) {
        const QString e = m_error;
        Execute(QStringLiteral("COMMIT"));
        if (!e.isEmpty())
            m_error = e;
    }
}

static bool selectNames(sqlite3 *db, const QString &sql, int column, QStringList *names, QString *error)
{
    sqlite3_stmt *st = nullptr;
    if (sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &st, nullptr) != SQLITE_OK) {
        *error = QString::fromUtf8(sqlite3_errmsg(db));
        return false;
    }
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW)
        names->append(QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, column))));
    if (rc != SQLITE_DONE)
        *error = QString::fromUtf8(sqlite3_errmsg(db));
    sqlite3_finalize(st);
    return rc == SQLITE_DONE;
}

bool ExpDb::Tables(QStringList *names)
{
    names->clear();
    if (!m_db)
        return fail(QStringLiteral("文件未打开"));
    return selectNames(m_db,
                       QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' "
                                      "AND substr(name, 1, 7) <> 'sqlite_' ORDER BY rowid"),
                       0, names, &m_error);
}

bool ExpDb::Columns(const QString &table, QStringList *names)
{
    names->clear();
    if (!m_db)
        return fail(QStringLiteral("文件未打开"));
    return selectNames(m_db, QStringLiteral("PRAGMA table_info(") + QuoteName(table) + u')', 1, names, &m_error);
}

QString QuoteName(const QString &name)
{
    QString s = name;
    s.replace(u'"', QLatin1String("\"\""));
    return u'"' + s + u'"';
}

QString NameFault(const QString &name)
{
    if (name.isEmpty())
        return QStringLiteral("名称为空");
    if (name.startsWith(QLatin1String("sqlite_"), Qt::CaseInsensitive))
        return QStringLiteral("名称不能以sqlite_开头");
    if (name.contains(QChar(0)))
        return QStringLiteral("名称含有空字符");
    return {};
}
}
