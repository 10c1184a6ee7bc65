// The close of a return: credit points, the notices about the returned copy, the fine dialog.
#include "returning/returnjob.h"

#include "circ/barcoderules.h"
#include "circ/circcheck.h"
#include "desk/deskglobals.h"
#include "desk/vbval.h"
#include "readerid/readerrecord.h"
#include "runtime/basCodeFunc.h"
#include "runtime/basLTMoreCodes.h"
#include "runtime/basLibCommon.h"

namespace returning {

using namespace basLibCommon;
using namespace basZE1Main;

namespace {

// A copy bought because a reader asked for it goes to the cataloguers; both status rows change
// together or not at all.
int holdPdaCopy(const QString &propNo)
{
    DbBeginTrans();
    // The table name is pasted in by arg() and so must come from this fixed list; the copy's
    // number is appended after arg() has run, so a percent sign in it cannot be taken for a
    // placeholder.
    for (const char *table : {"indi_acct", "item"}) {
        if (LIB_DB_Execute(QStringLiteral(" update %1 set book_stat_code = '17' where prop_no = ").arg(QLatin1String(table))
                           + SqlStr(propNo))
            < 0) {
            ShowDbError();
            DbRollback();
            return -1;
        }
    }
    if (DbCommitTrans() != 0) {
        ShowDbError();
        return -1;
    }
    return 0;
}

// Each way out ends the open transaction, by a commit or a rollback. A debt of exactly 10 fen
// opens the dialog, 9 fen does not. gdblCurDebt is a global, so the debt label shows what it holds
// once the dialog has closed.
void offerFineDialog(const ReturnJob &job, const ReturnScreen &screen)
{
    if (gintRetFine == 0) {
        DbRollback();
        return;
    }
    QueryResult debt;
    if (DbSelect(QStringLiteral(" SELECT debt_flag FROM reader WHERE cert_id = ") + SqlStr(job.certId()), debt) < 0) {
        ShowDbError();
        DbRollback();
        return;
    }
    gdblCurDebt = Money::of(debt.at(kRow, 0));
    if (gdblCurDebt < Money::fromFen(10)) {
        if (DbCommitTrans() != 0)
            ShowDbError();
        return;
    }
    if (screen.lendFine)
        screen.lendFine();
    basLibCommon::DoEvents();
    if (screen.debt)
        screen.debt(gdblCurDebt);
    if (DbCommitTrans() != 0)
        ShowDbError();
}
}

int CloseReturn(ReturnJob &job, const ReturnScreen &screen)
{
    QueryResult points;
    // A failed read only costs the label its new value: the error is cleared and the close goes
    // on.
    if (DbSelect(basLTMore::ReaderCreditNumSql(job.certId()), points) >= 0) {
        if (screen.creditRead)
            screen.creditRead(points.text(kRow, 0));
    } else
        ClearDbError();

    // From here the return is complete, whatever the notices below meet.
    job.complete = true;
    if (DbCommitTrans() != 0)
        ShowDbError();

    const QString price = job.loanCol(LoanPrice);
    // Both sides become numbers first; as text, 90 would rank above 100. A price equal to the
    // parameter also gives the notice.
    if (Money::leading(price) >= Money::leading(variantText(GetSysPara(6))))
        ShowMsg(QStringLiteral("ILT105") + price);
    if (job.loanCol(LoanStatCode) != QLatin1String("41"))
        ShowMsg(QStringLiteral("ILT101") + basCodeFunc::GetBookStatName(job.loanCol(LoanStatCode)));
    if (variantText(GetSysPara(53)).trimmed() == QLatin1String("1") && job.pdaFlag == QLatin1String("1")) {
        ShowMsg(QStringLiteral("I读者驱动模式采购图书，请送交编目部门。"));
        // holdPdaCopy has shown its own error by then. The answer is still 0 because the return
        // itself is already complete, but the steps below, the fine dialog among them, are
        // skipped.
        if (gintPdaOnHolding != 0 && holdPdaCopy(job.propNo()) != 0)
            return 0;
    }
    if (job.itemCol(ItemMarcUseFlag) == QLatin1String("2"))
        ShowMsg(QStringLiteral("ILT102"));
    if (basLTMore::SysParaNumber(35) > 0 && job.itemCol(ItemCircType) == QLatin1String("99"))
        basLTMore::UpdateNewBookCircType(job.itemCol(ItemLocation), job.itemCol(ItemCallNo), job.itemCol(ItemInDate));
    offerFineDialog(job, screen);
    return 0;
}
}
