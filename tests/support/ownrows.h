#pragma once
// Rows of a test's own beside the demo's, so that a test counting rows need not delete what the demo
// wrote for another window. The statements run on the fixture's own connection (exec, check, scalar),
// whose temporary tables they use.
#include <QString>

namespace testsupport {

// The rows a test wrote into a table the demo already fills (workload counters, say): mark the table,
// then read it minus the marked rows.

// The statement marking every row the table holds now; run again, it moves the mark.
inline QString markRows(const QString &table)
{
    return QStringLiteral("drop table if exists pg_temp.%1_mark; create temp table %1_mark as select * from %1").arg(table);
}

// A FROM item under the table's own name: its rows written since the mark (a demo row written again
// counts once more).
inline QString rowsSinceMark(const QString &table)
{
    return QStringLiteral("(select * from %1 except all select * from pg_temp.%1_mark) %1").arg(table);
}

// The statements making reader cert with the card card: copies of the demo reader like's row and of
// his card likeCard, without his loans, requests or fines.
inline QString readerLike(const QString &like, const QString &likeCard, const QString &cert, const QString &card)
{
    return QStringLiteral("drop table if exists pg_temp.own_reader, pg_temp.own_card;"
                          "create temp table own_reader as select * from reader where cert_id = '%1';"
                          "update own_reader set cert_id = '%3';"
                          "insert into reader select * from own_reader;"
                          "create temp table own_card as select * from reader_cert where redr_cert_id = '%2';"
                          "update own_card set redr_cert_id = '%4', cert_id = '%3';"
                          "insert into reader_cert select * from own_card")
        .arg(like, likeCard, cert, card);
}
}
