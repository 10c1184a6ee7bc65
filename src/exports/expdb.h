#pragma once
// The database file an export writes tables into: an SQLite 3 file. Every call answers false with a
// description in error() when the file cannot do what was asked.
#include <QHash>
#include <QString>
#include <QStringEncoder>
#include <QStringList>
#include <QVector>

struct sqlite3;
struct sqlite3_stmt;

namespace basExport {

class ExpDb {
public:
    ExpDb() = default;
    ~ExpDb();
    ExpDb(const ExpDb &) = delete;
    ExpDb &operator=(const ExpDb &) = delete;

    // A new empty database file at path (an existing file is left alone and refused).
    static bool Create(const QString &path, QString *error);

    // Opens an existing file; a file that is not a database fails here, not at the first statement.
    bool Open(const QString &path);
    // Opens the file for this program alone: fails at once when another program writes it.
    bool OpenExclusive(const QString &path);
    void Close();
    bool isOpen() const { return m_db != nullptr; }

    // The ordinary tables, in the file's own order.
    bool Tables(QStringList *names);
    // Column names of a table, in their order.
    bool Columns(const QString &table, QStringList *names);
    bool Execute(const QString &sql);
    // A new table of one text column for each name.
    bool CreateTextTable(const QString &table, const QStringList &columns);
    // One row into table: what InsertStatement(table, titles, cells) writes (the non-empty cells, as
    // text; nothing for a row of empty cells), through a statement kept for each set of columns.
    bool InsertRow(const QString &table, const QStringList &titles, const QStringList &cells);
    // The same of the n texts *cells[0] .. *cells[n - 1], read in place.
    bool InsertRow(const QString &table, const QStringList &titles, const QString *const *cells, int n);
    bool Begin() { return Execute(QStringLiteral("BEGIN")); }
    bool Commit() { return Execute(QStringLiteral("COMMIT")); }
    // Commits what the open transaction holds, if any; the first failure's description stays in error().
    void CommitIfOpen();

    QString error() const { return m_error; }
    // The library's result code of the last failure; 0 when error() is a text of our own.
    int errorCode() const { return m_code; }

private:
    bool openWith(const QString &path, bool exclusive);
    bool fail(const QString &what);
    sqlite3_stmt *insertFor(const QString &table, const QStringList &titles);

    sqlite3 *m_db = nullptr;
    QString m_error;
    int m_code = 0;
    QHash<QString, sqlite3_stmt *> m_inserts;  // by table and columns; they own the statements
    // The statements of the last table and titles InsertRow had, by which cells were filled.
    QString m_rowTable;
    QStringList m_rowTitles;
    QHash<QByteArray, sqlite3_stmt *> m_byFilled;
    QByteArray m_filled;
    // the cells the row before filled and its statement: most rows of a copy fill the same ones
    QByteArray m_lastFilled;
    sqlite3_stmt *m_lastInsert = nullptr;
    QByteArray m_utf8;  // the row's values
    QVector<const QString *> m_cells;
    QStringEncoder m_encoder{QStringEncoder::Utf8, QStringConverter::Flag::Stateless};
};

// A table or column name as an SQL identifier: in double quotes, a quote inside doubled.
QString QuoteName(const QString &name);
// Why a name cannot be a table or column name of the file; "" when it can.
QString NameFault(const QString &name);
}
