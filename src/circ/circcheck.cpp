/*
 * Decides small circulation questions from different sources: CheckCircLoca searches a table in
 * memory, IsBillNoUsed counts rows by a query, and GradeBelow compares its two arguments.
 * UpdateNewBookCircType also writes, and it commits what it wrote. An empty text from
 * CheckCircLoca means no objection, any other text is the reason to refuse.
 */
#include "circ/circcheck.h"

#include "circ/barcoderules.h"
#include "desk/vbval.h"
#include "runtime/basCodeFunc.h"
#include "runtime/basLibCommon.h"
#include "runtime/textutil.h"

#include <QDate>

namespace basLTFunc {

QString CheckCircLoca(const QueryResult &operLoca, const QString &strItemLoca, const QVariant &varDeskLoca,
                      int intType)
{
    int row = -1;
    // Records start at row 2 of a QueryResult, so record i is read at row i + 2.
    for (int i = 0; i < operLoca.recordCount(); ++i) {
        if (operLoca.text(i + 2, 0) == strItemLoca) {
            row = i + 2;
            break;
        }
    }
    if (row < 0)
        return QStringLiteral("书刊或机器所在地不属于流通部门,请检查参数设置");
    int field = -1;
    switch (intType) {
    case LocaLend: field = 4; break;
    case LocaReturn: field = 5; break;
    case LocaFine: field = 6; break;
    default: return {};
    }
    const QString list = operLoca.text(row, field);
    if (list.isEmpty())
        return QStringLiteral("未设置");
    const QString desk = variantText(varDeskLoca);
    // Items must equal the desk exactly, blanks included: "01,02" serves desk "02", "01, 02" does
    // not.
    for (const QString &item : list.split(u','))
        if (item == desk)
            return {};
    return list;
}

QString CheckCircLoca(const QString &strItemLoca, const QVariant &varDeskLoca, int intType)
{
    return CheckCircLoca(basCodeFunc::gvarOperLoca, strItemLoca, varDeskLoca, intType);
}

int IsBillNoUsed(const QString &strBillNo)
{
    using namespace basLibCommon;
    QueryResult result;
    const QString sql = QStringLiteral(" SELECT COUNT(*) FROM deposit_account_lst ") + QStringLiteral("  WHERE bill_no = ")
        + SqlStr(strBillNo) + QStringLiteral("    AND bill_no IS NOT NULL ");
    if (DbSelect(sql, result) < 0) {
        ShowDbError();
        return -1;
    }
    // COUNT(*) delivers one row even when nothing matches, so row 2 exists after a successful
    // query.
    return int(result.number(2, 0));
}

bool GradeBelow(const QString &readerGrade, const QString &titleGrade) { return readerGrade < titleGrade; }
}

namespace basLTMore {

QString UpdateNewBookCircType(const QString &strLoca, const QString &strCallNo, const QString &strInDate)
{
    Q_UNUSED(strLoca);
    using namespace basLibCommon;
    const QString newBook = QStringLiteral("99");
    const QDate inDate = basLibCommon::DayOfText(strInDate);
    if (!inDate.isValid())
        return newBook;
    const qint64 days = qint64(basLTMore::SysParaNumber(35));
    const QString periodEnd = basLibCommon::DayText(inDate.addDays(days));
    // Compared as texts, so both need the same year-first form. The last day still counts: a copy
    // entered on the 1st with 30 days keeps "99" on the 31st and can lose it the day after.
    if (periodEnd >= GetSysInfo(1).toString())
        return newBook;

    QueryResult result;
    if (DbSelect(QStringLiteral("SELECT cls_id FROM call_no_lst WHERE call_no =") + SqlStr(strCallNo), result) < 0)
        return newBook;
    const QString circType = basCodeFunc::GetCircTypeByClass(result.text(2, 0), strCallNo);
    const QString sql = QStringLiteral(" UPDATE call_no_lst SET circ_type_code=") + SqlStr(circType)
        + QStringLiteral(" where call_no = ") + SqlStr(strCallNo);
    if (LIB_DB_Execute(sql) == 0 && DbCommitTrans() == 0)
        return circType;
    // Reached when the update or the commit fails; the rollback also discards what the caller had
    // left uncommitted.
    RollbackAndReport();
    return newBook;
}
}
