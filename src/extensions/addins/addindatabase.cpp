/*
 * Runs an add-in's SQL through the program's own database functions and hands back plain Qt
 * values. Both calls empty m_lastError first; on failure they copy the global error text into it
 * and clear the global record.
 */
#include "extensions/addins/addindatabase.h"
#include "runtime/basLibCommon.h"

using namespace basLibCommon;

AddinDatabase *AddinDatabase::instance()
{
    static AddinDatabase *one = new AddinDatabase;
    return one;
}

QVariantList AddinDatabase::select(const QString &sql)
{
    QueryResult result;
    QVariantList rows;
    m_lastError.clear();
    if (DbSelect(sql, result) != 0) {
        // the add-in reports its own failure; the desk's pending error is not left for the next box
        m_lastError = gudtDbError.ErrDesc;
        ClearDbError();
        return rows;
    }
    // Records are numbered from 2 here: three records make r run 2, 3, 4.
    for (int r = 2; r < result.recordCount() + 2; ++r) {
        QVariantList row;
        for (int f = 0; f < result.fieldCount(); ++f)
            row.append(result.text(r, f));
        rows.append(QVariant(row));
    }
    return rows;
}

int AddinDatabase::execute(const QString &sql)
{
    m_lastError.clear();
    if (LIB_DB_Execute(sql) == 0)
        return 0;
    m_lastError = gudtDbError.ErrDesc;
    ClearDbError();
    return -1;
}
