#include "printing/statresult.h"

#include "controls/flexgrid.h"
#include "platform/busycursor.h"
#include "printing/printpage.h"
#include "runtime/basLibCommon.h"
#include "runtime/db.h"

#include <QApplication>
#include <QStringList>
#include <limits>

namespace printing {

using namespace basLibCommon;

QString StatRowText(const PrintPage &page, int r)
{
    const controls::FlexGrid *g = page.grdOrder;
    QStringList cells;
    for (int c = g->fixedCols(); c < g->cols(); ++c)
        if (!g->colHidden(c))
            cells << g->text(r, c);
    return cells.join(QStringLiteral("|+|"));
}

namespace {

// The next result number, or an empty text when the largest stored one cannot be counted on.
QString NextResultNo(const QString &largest)
{
    if (largest.trimmed().isEmpty())
        return QStringLiteral("0000000001");
    bool ok = false;
    const qlonglong n = largest.trimmed().toLongLong(&ok);
    if (!ok || n < 0 || n >= std::numeric_limits<qint32>::max())
        return {};
    return QStringLiteral("%1").arg(n + 1, 10, 10, QLatin1Char('0'));
}

// Ends a failed save: the transaction undone, the pointer normal, the error told.
bool Failed()
{
    DbRollback();
    QApplication::restoreOverrideCursor();
    ShowDbError();
    return false;
}

// The header and the detail rows inside the transaction begun, then the commit.
bool StoreResult(const PrintPage &page, const QString &no, const QString &app, int addOrder, int simplePrint,
                 platform::BusyCursor &busy)
{
    const controls::FlexGrid *g = page.grdOrder;
    QStringList values{SqlStr(no),
                       SqlStr(GetSysInfo(9).toString()),
                       SqlStr(app),
                       SqlStr(QString::number(addOrder)),
                       SqlStr(QString::number(simplePrint))};
    for (int i = 0; i <= 6; ++i)
        values << SqlStr(page.boxText(i));
    values << SqlStr(QString::number(g->cols() - 1)) << SqlStr(QString::number(g->rows() - 2));
    gstrSql = QStringLiteral("insert into stat_result(result_no,datetime,app,addorder,simpleprint,")
              + QStringLiteral("label0,label1,label2,label3,label4,label5,label6,")
              + QStringLiteral("colcount,rowcount) ") + QStringLiteral("values(") + values.join(u',') + u')';
    if (LIB_DB_Execute(gstrSql) != 0)
        return Failed();
    // The detail rows go a thousand calls to a round trip, without a savepoint each: a save of many
    // thousand rows would otherwise hold as many subtransactions, and every other desk would pay for
    // them. The first call that fails undoes the whole save.
    constexpr int kCallsPerTrip = 1000;
    QStringList calls;
    for (int r = 1; r < g->rows(); ++r) {
        calls << QStringLiteral("insert_stat_result_detl ") + SqlStr(no) + u',' + QString::number(r) + u','
                     + SqlStr(StatRowText(page, r));
        if (calls.size() == kCallsPerTrip || r == g->rows() - 1) {
            int failedAt = -1;
            if (LIB_DB_CallProcs(calls, &failedAt, false, CallFailure::RollBackAll) != 0) {
                gstrSql = calls.value(failedAt);
                return Failed();
            }
            calls.clear();
        }
    }
    if (DbCommitTrans() != 0)
        return Failed();
    busy.release();
    ShowMsg(QStringLiteral("I保存完毕！"));
    return true;
}

}

bool SaveStatResult(const PrintPage &page, const QString &app, int addOrder, int simplePrint)
{
    platform::BusyCursor busy;
    QueryResult res;
    if (DbSelect(QStringLiteral("select max(result_no) from stat_result"), res) != 0) {
        busy.release();
        ShowDbError();
        return false;
    }
    const QString largest = res.recordCount() > 0 ? res.at(2, 0).toString() : QString();
    const QString no = NextResultNo(largest);
    if (no.isEmpty()) {
        busy.release();
        ShowMsg(QStringLiteral("E历史报表的最大编号“%1”不是可以递增的数字，报表未保存！").arg(largest));
        return false;
    }

    DbBeginTrans();
    try {
        return StoreResult(page, no, app, addOrder, simplePrint, busy);
    } catch (...) {
        // an error nobody foresaw leaves nothing of the save behind; the caller tells it
        if (gblnInTrans)
            DbRollback();
        throw;
    }
}

}
