// The procedure that lists the readers a file search matched in the connection's own scratch table.
#include "readerinfofixture.h"

#include "runtime/db.h"

#include <libpq-fe.h>

using namespace basLibCommon;
using testsupport::ReaderInfoTest;

namespace {
const char *const kBase = " SELECT READER.cert_id  FROM READER, READER_CERT  WHERE READER.cert_id = READER_CERT.cert_id ";

QString element(const QString &value)
{
    return QStringLiteral(" AND (  READER_CERT.redr_cert_id = ") + SqlStr(value) + QStringLiteral(" ) ");
}

QString call(int size, const QStringList &values)
{
    QStringList items;
    for (const QString &v : values)
        items << SqlStr(element(v));
    return QStringLiteral("CALL lt_common.getreaderdata(%1, %2, ARRAY[%3]::text[])")
        .arg(SqlStr(QString::fromLatin1(kBase)))
        .arg(size)
        .arg(items.join(QLatin1Char(',')));
}

QStringList scratch()
{
    QueryResult r;
    if (DbSelect(QStringLiteral("select text from lt_tmp_table order by text"), r) < 0)
        return {QStringLiteral("failed")};
    QStringList out;
    for (int i = 0; i < r.recordCount(); ++i)
        out << r.text(i + 2, 0);
    return out;
}
}

using ReaderData = ReaderInfoTest;

TEST_F(ReaderData, ListsTheMatchedReadersForThisTransactionOnly)
{
    // A reconnection makes the session's scratch table anew.
    ASSERT_EQ(LIB_DB_Connect(), 0);
    ASSERT_EQ(DbBeginTrans(), 0);
    const QStringList values{QStringLiteral("R0000001"), QStringLiteral("R9000005"), QStringLiteral("NOPE'"),
                             QStringLiteral("R0000001")};
    ASSERT_EQ(LIB_DB_Execute(call(4, values)), 0);
    EXPECT_EQ(scratch(), (QStringList{"D0001", "D0001", "D0005"}));
    // Another connection never sees them (it reads the shared, empty table).
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from lt_tmp_table")), QStringLiteral("0"));

    // The size stops the run before the array's end; a call empties what an earlier one listed.
    ASSERT_EQ(LIB_DB_Execute(call(1, {QStringLiteral("R0000002"), QStringLiteral("R0000003")})), 0);
    EXPECT_EQ(scratch(), QStringList{QStringLiteral("D0002")});
    ASSERT_EQ(DbCommitTrans(), 0);
    EXPECT_EQ(scratch(), QStringList());
}

TEST_F(ReaderData, AFailingConditionFailsTheCall)
{
    ASSERT_EQ(DbBeginTrans(), 0);
    const QString bad = QStringLiteral("CALL lt_common.getreaderdata(%1, 2, ARRAY[%2, ' AND (no_such_column = 1) ']::text[])")
                            .arg(SqlStr(QString::fromLatin1(kBase)), SqlStr(element(QStringLiteral("R0000001"))));
    EXPECT_LT(LIB_DB_Execute(bad), 0);
    DbRollback();
}
