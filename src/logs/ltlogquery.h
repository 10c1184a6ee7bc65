#pragma once
// The statements of the lending and return log (流通日志查询), kept apart from the window so the
// filters can be checked against the database directly.
#include <QString>
#include <QStringList>

namespace logs {

struct LTLogQuery {
    bool returnLog = false;  // false: loans by lend date; true: returns by return date
    QString from, to;        // "yyyy-MM-ddHH:mm:ss"
    bool openOnly = false;   // lending log: only loans still in lend_lst
    bool byLoanLocation = false;  // lending log: the location list applies to lend_hist.location_f
    QString locations;       // quoted codes joined by ","; empty for all
    QStringList workers;     // worker numbers, unquoted; empty for all
    QStringList readerTypes; // reader type codes, unquoted; empty for all
};

QString LTLogSql(const LTLogQuery &q);
// The record numbers the main statement can return, as a sub-select for the brief records.
QString LTLogRecNoSql(const LTLogQuery &q);
// "普通", "预约", "委托", "复印" or "" for the three flag values of a loan.
QString LoanKind(const QString &preg, const QString &rele, const QString &copy);

// Lending log fields (from 0); the return log's are shifted after the lend date.
enum { LendFieldMarc = 8, LendFieldDue = 22 };
// The title, author, ISBN and publisher of the record, last in each log's row.
enum { LendFieldTitle = 23, RetFieldTitle = 24 };
}
