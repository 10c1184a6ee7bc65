// The reader loading: a card scanned into the reader box brings its reader onto the desk with every
// check that decides whether he may be served now.
#include "desk/frmCircMain.h"

#include "circ/portrait.h"
#include "circ/signature.h"
#include "controls/commandbar.h"
#include "controls/flexgrid.h"
#include "controls/labelpicture.h"
#include "desk/adminauth.h"
#include "desk/deskglobals.h"
#include "desk/frmAdmAuth.h"
#include "desk/lockwait.h"
#include "desk/vbval.h"
#include "desk/deskservices.h"
#include "desk/upcalls.h"
#include "platform/modal.h"
#include "platform/sound.h"
#include "readerid/frmChkPwd.h"
#include "readerid/readerbox.h"
#include "readerid/readeradmission.h"
#include "readerid/readerloans.h"
#include "readerid/readerrecord.h"
#include "readerid/readerviolations.h"
#include "readerid/regional.h"
#include "readerid/seams.h"
#include "readerid/universalcard.h"
#include "readerid/universalcheck.h"
#include "runtime/basCodeFunc.h"
#include "runtime/basLTMoreCodes.h"
#include "runtime/basLibCommon.h"
#include "dialogs/frmNotices.h"
#include "runtime/fileutil.h"
#include "runtime/raisederror.h"
#include "runtime/marc/marcdisplay.h"

#include <QLabel>
#include <QLineEdit>
#include <QPixmap>

#include <utility>

using namespace basLibCommon;
using namespace basZE1Main;
using namespace readerid;

namespace {

// What the loading carries from one phase to the next.
struct Loading {
    frmCircMain *w;
    QString today;     // server date "yyyy-mm-dd"
    QString now;       // server date-time "yyyy-mm-ddhh:mm:ss"
    // The three refusals do not stop the loading at once: the reader's loans and arrivals are
    // still shown, and the last phase then turns him away.
    bool validityRefused = false;
    bool voltRefused = false;
    bool debtRefused = false;
    // Fines from the violation step, added to the debt in the limit checks; zero when the record
    // has no violations.
    Money fineTotal;
    QueryResult loans;
    LoanMarks marks;
    bool portraitDue = false;  // its read was sent ahead: shown before the next box, or after the commit

    // Reads m_varCert itself rather than a copy, so a value written there later, such as the new
    // violation count, is seen by the following phases.
    QString col(int c) const { return w->m_varCert.text(kRecordRow, c); }
    double num(int c) const { return w->m_varCert.number(kRecordRow, c); }
    Money money(int c) const { return Money::of(w->m_varCert.at(kRecordRow, c)); }
    bool refused() const { return validityRefused || voltRefused || debtRefused; }
    void showPortrait()
    {
        // The exchange clears the flag as it is tested, so the many calls on different paths load
        // the portrait at most once.
        if (!std::exchange(portraitDue, false))
            return;
        const auto &seam = readerid::Seams().GetReaderPortrait;
        if (seam)
            seam(col(ColCertId), w->imgReader, w->imgDefaultReader);
        else
            basLTFunc::GetReaderPortrait(col(ColCertId), w->imgReader, w->imgDefaultReader);
    }
};

// One flag for the whole program, not one for each window; set and cleared in intReadRedr.
bool loadingNow = false;

bool overrideGranted(const QString &reason) { return basLTMore::CheckAdmAuth(reason); }

int failRollback()
{
    // Rolled back first, so that no lock is held while the error box waits for the user. The -1
    // can be returned straight on by a phase.
    DbRollback();
    ShowDbError();
    return -1;
}

basLTFunc::InetControl &deskInet(frmCircMain *w)
{
    // The reader box creates its control under this same name; whichever comes first makes it and
    // the other finds it.
    auto *inet = w->findChild<basLTFunc::InetControl *>(QStringLiteral("inetGeneral"));
    if (!inet) {
        inet = new basLTFunc::InetControl(w);
        inet->setObjectName(QStringLiteral("inetGeneral"));
    }
    return *inet;
}

void showViolationGrid(frmCircMain *w)
{
    w->vsLend->hide();
    w->vsRet->hide();
    w->vsPreg->hide();
    w->vsVolt->show();
}

// The reads of the rest of the loading: they do not depend on each other and go together.
QStringList restOfLoadingReads(const Loading &ld, bool withPortrait)
{
    const QString certId = ld.col(ColCertId);
    QStringList reads;
    if (withPortrait)
        reads << basLTFunc::ReaderPortraitRead(certId, 0);
    reads << LoansSql(certId) << ArrivalsSql(certId);
    // Status 3 leaves the loading before the fetched copies and the registered losses are read, so
    // these are not asked for.
    if (ld.w->m_intStatus != 3)
        reads << FetchedCopiesSql(certId) << PreRegisteredLossSql(certId);
    return reads;
}

bool portraitShown()
{
    return gintRedrPic == 1;
}

// Lock, record, display and card checks. -1 ends the loading.
int readAndCheckCard(Loading &ld)
{
    frmCircMain *w = ld.w;
    const bool pregMode = w->m_intStatus == 3;
    const QString barcode = w->txtRedrBarCode->text().trimmed();
    w->txtRedrBarCode->setText(barcode);

    // Cleared before the query, so that a card that is refused does not leave the previous
    // reader's totals on screen.
    w->m_dblMaxMoney = Money();
    w->m_dblCurMoney = Money();
    w->lblCurMoney->setText(QStringLiteral("借阅总价(当前/最大)：0/0"));
    w->lblCurLended->setText(QStringLiteral("借阅册数(当前/最大)：0/0"));

    DbBeginTrans();
    w->vsLend->setVisible(!pregMode);
    w->vsRet->hide();
    w->vsVolt->hide();
    w->vsPreg->setVisible(pregMode);

    // The reader and the scanned card stay locked until the violation step commits, so a second desk
    // waits instead of closing the same suspensions. The server clock is read with them.
    gstrSql = ReaderQuery(barcode, w->m_udtRedrField);
    // gstrSql is a shared global that later calls may overwrite; the copy keeps the exact
    // statement for LockRefused.
    const QString lockSql = gstrSql;
    PrefetchSelects({ServerDateRead()});
    if (DbSelect(lockSql, w->m_varCert) != 0)
        return basLTMore::LockRefused(lockSql);
    if (w->m_varCert.recordCount() == 0) {
        // The transaction is ended before the box, which may stand open for long.
        DbCommitTrans();
        ShowMsg(QStringLiteral("ELT101"));
        return -1;
    }
    ld.now = GetSysInfo(0).toString();
    ld.today = ld.now.left(10);
    // Without violations to close, the lock has done its work: the transaction ends now, its COMMIT
    // going with the reads of the rest of the loading, which the server answers while the reader is shown.
    if (ld.num(ColVoltFlag) <= 0) {
        if (DbCommitTransWithNext() != 0) {
            ShowDbError();
            return -1;
        }
        PrefetchSelects(restOfLoadingReads(ld, portraitShown()));
    }

    // Any value other than "M" selects female.jpg.
    const QString photo = mUtility::SetPathSlash(LocalPath(gstrPath[2]), true)
        + (ld.col(ColSex) == QLatin1String("M") ? QStringLiteral("male.jpg") : QStringLiteral("female.jpg"));
    if (!gstrPath[2].isEmpty() && mUtility::FileExists(photo)) {
        const QPixmap pm(photo);
        // A missing or unreadable file leaves the picture as it was.
        if (!pm.isNull())
            w->imgRedrInput->setPixmap(pm);
    }

    const int typeRow = ApplyReaderType(w->m_varCert, basCodeFunc::gvarReaderType);
    w->m_dblMaxMoney = MoneyCeiling(basCodeFunc::gvarReaderType, typeRow, ld.money(ColDeposit), pregMode);
    // The ceiling is displayed when column 8 of the type's row is above zero and the desk is not
    // taking reservations; m_dblMaxMoney is set in either case.
    if (basCodeFunc::gvarReaderType.number(typeRow, 8) > 0 && !pregMode) {
        w->lblCurMoney->setVisible(true);
        w->lblCurMoney->setText(QStringLiteral("借阅总价(当前/最大)：0/") + w->m_dblMaxMoney.shortText());
    } else {
        w->lblCurMoney->setVisible(false);
    }
    w->lblCurCredit->setText(QStringLiteral("当前积分：") + ld.col(ColCreditNum));

    gstrCurCertId = ld.col(ColCertId);
    gstrSeekCertId = gstrCurCertId;
    gstrSeekRedrCertId = barcode;
    readerid::KeepLoadedReaderCard(barcode);
    w->m_strRedrName = ld.col(ColName);
    gdblCurDebt = ld.money(ColDebtFlag);
    // From here the box may hold a masked barcode, so later steps take the scanned one from
    // gstrSeekRedrCertId and not from the box.
    w->txtRedrBarCode->setText(MaskedBarcode(barcode, gintRedrBarMask == 1));

    w->pClearInfoPanel();
    // Entry 0 is left out: entry 1 takes column ColFirstField, entry 3 takes ColFirstField + 2.
    // The order of the fields must match the columns ReaderQuery selects.
    for (int i = 1; i < w->m_udtRedrField.size(); ++i)
        w->m_udtRedrField[i].Value = ld.col(ColFirstField - 1 + i);
    w->strFormatRedrField(w->m_udtRedrField);
    w->pShowRedrVoltDebt(ld.money(ColDebtFlag).toDouble(), 0);

    // The default picture comes first, so that the previous reader's portrait is gone before this
    // one's is loaded.
    controls::showPicture(w->imgReader, w->imgDefaultReader);
    if (portraitShown()) {
        PrefetchSelects({basLTFunc::ReaderPortraitRead(ld.col(ColCertId), 0)});
        ld.portraitDue = true;
    }

    // Cut back to the header, so that the loans of the previous reader do not stay if this loading
    // ends early.
    w->vsLend->setRows(w->vsLend->fixedRows());
    if (w->vsLend->rows() > 0 && w->vsLend->cols() > 0)
        w->vsLend->setText(0, 0, QString());
    w->m_intLendSeq = 0;

    // Class 2 gets the portrait before GeneralReaderAtLoading runs, because a non-zero answer
    // there ends the loading.
    if (basLTFunc::ClassifyGeneralReader(ld.col(ColRedrType), ld.col(ColCode02)) == 2)
        ld.showPortrait();
    if (basLTFunc::GeneralReaderAtLoading(ld.col(ColRedrType), ld.col(ColCode02)) != 0)
        return -1;
    // Set a second time, so that the following steps start from this reader whatever the calls
    // above did with the global.
    gstrCurCertId = ld.col(ColCertId);
    // Made visible before the card check, so they are available for a refused card too. An item
    // missing from the bar is passed over.
    for (const char *key : {"mnuRedrInfo", "mnuRedrRule", "mnuRedrAuth"})
        if (controls::CommandBarItem *item = w->cmdBar->item(QString::fromLatin1(key)))
            item->setVisible(true);

    const CardCheck card = CheckReaderCard(w->m_varCert, ld.today);
    if (card.kind != CardCheck::Pass)
        ld.showPortrait();
    switch (card.kind) {
    case CardCheck::Deregistered:
    case CardCheck::Cancelled:
        // Committed before the message here as well, so that nothing stays open while the box
        // waits.
        CommitOrReport();
        ShowMsg(card.message);
        return -1;
    case CardCheck::Lost:
        CommitOrReport();
        ShowMsg(LostCardMessage(gstrSeekRedrCertId));
        return -1;
    case CardCheck::OutOfValidity:
        ShowMsg(card.message);
        // An expired card is reported but does not end the loading; the refusal comes in the last
        // phase, after violations and loans.
        ld.validityRefused = true;
        break;
    case CardCheck::Pass:
        break;
    }
    return 0;
}

void fillViolationGrid(controls::FlexGrid *grid, const ViolationStep &step)
{
    grid->setRows(grid->fixedRows());
    // Column 0 is left free and eleven cells follow, hence twelve columns.
    if (grid->cols() < 12)
        grid->setCols(12);
    const QueryResult &v = step.rows;
    // shown holds row numbers of step.rows, so violations not listed there get no grid row.
    for (int r : step.shown) {
        const int row = grid->rows();
        grid->setRows(row + 1);
        // a violation without a penalty has no amount to show, whether it was stored empty or as 0
        const QString amount = Money::of(v.at(r, VoltFineAmt)) == Money() ? QString() : v.text(r, VoltFineAmt);
        const QStringList cells = {basCodeFunc::GetVoltDealName(v.text(r, VoltDealFlag)), v.text(r, VoltPunishDate),
                                   basCodeFunc::GetVoltName(v.text(r, VoltCode)), v.text(r, VoltPropNo),
                                   basCodeFunc::GetLocationName(v.text(r, VoltLocation)), amount,
                                   v.text(r, VoltFineDate), v.text(r, VoltBillNo), v.text(r, VoltFrozEnd),
                                   v.text(r, VoltRespWkr), v.text(r, VoltRemark)};
        // cells[0] goes to column 1 and cells[10] to column 11. A cell added to the list needs the
        // column count above raised with it.
        for (int c = 0; c < cells.size(); ++c)
            grid->setText(row, c + 1, cells[c]);
    }
}

// Violations and debts; commits the reader transaction. -1 ends the loading.
int checkViolationsAndDebts(Loading &ld)
{
    // Works in two halves: violations inside the transaction, then, after the commit, the overdue
    // debt. Both compare fines and debt together with the same limit.
    frmCircMain *w = ld.w;
    const Money maxDebt = ld.money(ColMaxDebtAmt);
    QString overdue = OverdueText(gdblCurDebt);
    QString fineText;
    // told once the transaction that closed the ended suspensions has released the reader
    QString violationBox;

    if (ld.num(ColVoltFlag) > 0) {
        ld.showPortrait();
        // Opened before CloseEndedSuspensions reads the violations, so that what is settled in the
        // window already counts there.
        if (gintDealVolt == 1)
            upcalls::Call(upcalls::Get().fines.ShowVoltFine, w, upcalls::FineFrom::Transaction, gstrSeekRedrCertId);
        const ViolationStep step = CloseEndedSuspensions(ld.col(ColCertId), ld.today, gstrCurCertId);
        if (step.outcome == ViolationStep::QueryFailed) {
            gstrSql = step.sql;
            return basLTMore::LockRefused(step.sql);
        }
        if (step.outcome == ViolationStep::CallFailed)
            return failRollback();

        fillViolationGrid(w->vsVolt, step);
        const int shown = step.shown.size();
        // The number of violations still shown goes into the record, the display and the database,
        // so that the three agree.
        w->m_varCert.set(kRecordRow, ColVoltFlag, shown);
        w->pShowRedrVoltDebt(shown, 1);
        if (StoreVoltCount(ld.col(ColCertId), shown) != 0)
            return failRollback();
        ld.fineTotal = step.fineTotal;
        fineText = ViolationFineText(ld.fineTotal);

        if (shown > 0) {
            // The first case that fits decides: a suspension comes before the money limit, and the
            // mere notice comes last. A granted override leaves no box and no refusal.
            if (step.suspended) {
                if (!overrideGranted(QStringLiteral("ELT106"))) {
                    showViolationGrid(w);
                    violationBox = QStringLiteral("ELT106");
                    ld.voltRefused = true;
                }
            } else if (ld.fineTotal + gdblCurDebt > maxDebt) {
                // Reached only when strictly over the limit: at a limit of 10.00, fines of 6.00
                // with a debt of 4.00 pass, while a debt of 4.01 asks for an override.
                if (!overrideGranted(QStringLiteral("ELT107") + maxDebt.text())) {
                    showViolationGrid(w);
                    violationBox = QStringLiteral("ELT107") + DebtLimitArgument(maxDebt, overdue, fineText, false);
                    ld.voltRefused = true;
                }
            } else if (gintDebtShow == 1) {
                violationBox = QStringLiteral("E读者存在违章欠款记录：") + fineText;
            }
        }
    }

    // after violations closed, the rest of the loading's reads go with the commit
    basLibCommon::PrefetchSelects(restOfLoadingReads(ld, false));
    // The result is kept and acted on after the box and the portrait, so that the user learns of
    // the violation even when the commit failed.
    const bool committed = CommitOrReport();
    if (!violationBox.isEmpty())
        ShowMsg(violationBox);
    ld.showPortrait();
    if (!committed)
        return -1;

    const Money debt = ld.money(ColDebtFlag);
    // Ten fen are 0.10: a debt of 0.09 is neither checked nor offered for payment here, and one of
    // 0.10 is.
    if (debt >= Money::fromFen(10)) {
        // Both globals are set before the fine dialog, which works on them and may lower the debt.
        gdblCurDebt = debt;
        gstrCurCertId = ld.col(ColCertId);
        const auto &showFine = upcalls::Get().fines.ShowLendFine;
        if (gintLendFine == 1 && (debt > maxDebt || gintDebtShow == 1) && showFine) {
            showFine(w, upcalls::FineFrom::Transaction);
            basLibCommon::DoEvents();
        }
        w->pShowRedrVoltDebt(gdblCurDebt.toDouble(), 0);
        overdue = OverdueText(gdblCurDebt);
        // Judged on the debt left after the dialog: with a limit of 10.00 and no fines, a debt of
        // 12.00 of which 5.00 was paid stands at 7.00 and passes.
        if (gdblCurDebt + ld.fineTotal > maxDebt && !overrideGranted(QStringLiteral("ELT107") + maxDebt.text())) {
            ShowMsg(QStringLiteral("ELT107") + DebtLimitArgument(maxDebt, overdue, fineText, true));
            ld.debtRefused = true;
        }
    } else if (debt < Money()) {
        // A negative debt is taken as a damaged record and ends the loading.
        ShowMsg(QStringLiteral("E读者欠款信息有异常，请检查！"));
        CommitOrReport();
        return -1;
    }
    return 0;
}

int transportFlag(const QString &propNo) { return basLTMore::GetTransportFlag(propNo); }

// Loans, arrived reservations, fetched copies and the loan grid. -1 ends the loading.
int showLoansAndArrivals(Loading &ld)
{
    frmCircMain *w = ld.w;
    const QString certId = ld.col(ColCertId);
    if (ReadLoans(certId, ld.loans) != 0)
        return failRollback();
    const int n = ld.loans.recordCount();
    w->lblCurLended->setText(QStringLiteral("借阅册数(当前/最大)：") + QString::number(n) + u'/' + ld.col(ColMaxLendQty));
    if (gintHasLendLstAll)
        basLTFunc::pShowRegionLendQty(*w->lblCurLended, certId, ld.col(ColRedrType));

    // The loans are judged once here; the marks wait in ld until admit turns them into refusals,
    // overrides or a warning.
    ld.marks = JudgeLoans(ld.loans, basCodeFunc::gvarCircRule, ld.today, ld.now, basLTMore::VerifyLendSignature);
    w->m_dblCurMoney = ld.marks.priceTotal;
    w->lblCurMoney->setText(QStringLiteral("借阅总价(当前/最大)：") + w->m_dblCurMoney.shortText() + u'/'
                            + w->m_dblMaxMoney.shortText());
    // Told only when the reader with the expired card still has loans out.
    if (ld.validityRefused && n > 0)
        ShowMsg(QStringLiteral("ELT133"));

    QueryResult arrivals;
    if (ReadArrivals(certId, arrivals) != 0)
        return failRollback();
    if (arrivals.recordCount() > 0) {
        // With the setting at 1 the arrivals open in a window; otherwise a box gives just their
        // number.
        if (gintShowDetl == 1) {
            basBMFunc::GetBriefMarcInfo(ArrivalMarcSubquery(certId), 0);
            const ArrivalNotice notice = BuildArrivalNotice(arrivals, ld.col(ColName), certId, gstrSeekRedrCertId,
                                                            ld.today, transportFlag);
            upcalls::Call(upcalls::Get().reservations.ShowPregArri, w, notice);
        } else {
            ShowMsg(QStringLiteral("ILT107") + QString::number(arrivals.recordCount()));
        }
    }
    // A reservation needs neither the fetched copies nor the loan grid. restOfLoadingReads leaves
    // out the same reads, so the two conditions must change together.
    if (w->m_intStatus == 3)
        return 0;

    QueryResult fetched;
    if (ReadFetchedCopies(certId, fetched) != 0)
        return failRollback();
    if (fetched.recordCount() > 0) {
        if (gintShowDetl == 1) {
            basBMFunc::GetBriefMarcInfo(FetchedMarcSubquery(certId), 0);
            const ArrivalNotice list = BuildFetchedList(fetched, ld.col(ColName), certId, gstrSeekRedrCertId, ld.today,
                                                        transportFlag);
            frmFindList *dlg = frmFindList::instance();
            FillFetchedSheet(dlg->spdFindList, list);
            dlg->Label1->setText(list.title);
            // The flags are passed along because setParent without them would turn the dialog into
            // a plain child widget inside the window.
            dlg->setParent(w, dlg->windowFlags());
            platform::runModal(dlg);
        } else {
            ShowMsg(QStringLiteral("ILT108") + QString::number(fetched.recordCount()));
        }
    }

    if (gintShowLended == 1) {
        w->vsRet->hide();
        w->vsVolt->hide();
        w->vsLend->show();
        if (n > 0)
            basBMFunc::GetBriefMarcInfo(LoanMarcSubquery(certId), 0);
        // The reader box's status 2 tells from this grid's row count whether the reader has loans,
        // so one header row must mean none.
        FillLoanGrid(w->vsLend, ld.loans, basCodeFunc::gvarCircRule, ld.today, ld.now);
    }
    return 0;
}

int admitForReservations(Loading &ld)
{
    frmCircMain *w = ld.w;
    // No message here: each of the three refusals was already shown when it was set.
    if (ld.refused()) {
        CommitOrReport();
        return -1;
    }
    bool stopped = false;
    if (CloseEndedReservationStops(ld.col(ColCertId), ld.today, gstrCurCertId, stopped) != 0) {
        RollbackAndReport();
        return -1;
    }
    // Refusal is the default; only the last branch admits the reader and locks the box on him.
    int result = -1;
    if (stopped) {
        ShowMsg(QStringLiteral("E读者证件已被停止预约"));
    } else if (ld.col(ColCertFlag) == QLatin1String("3")) {
        ShowMsg(QStringLiteral("ELT173"));
    } else {
        result = 0;
        w->txtRedrBarCode->setEnabled(false);
    }
    // The two refusals and the admission share this commit, which also keeps the reservation stops
    // closed above.
    CommitOrReport();
    return result;
}

bool askPassword(frmCircMain *w, const QString &stored)
{
    frmChkPwd *prompt = frmChkPwd::instance();
    prompt->strPwd = stored;
    prompt->setParent(w, prompt->windowFlags());
    platform::runModal(prompt);
    // Copied before the unload, which ends this prompt and its fields.
    const bool pass = prompt->blnPass;
    UnloadForm(prompt);
    return pass;
}

int admit(Loading &ld)
{
    frmCircMain *w = ld.w;
    const QString certId = ld.col(ColCertId);
    // An answer of 1 from the regional loans joins the local overdue mark, so one check and one
    // override below cover both.
    if (gintHasLendLstAll && basLTFunc::intLoadRegionLend(*w->vsLend, *w->lblCurLended, certId, ld.col(ColRedrType)) == 1)
        ld.marks.overdue = true;

    if (ld.col(ColCertFlag) == QLatin1String("3")) {
        CommitOrReport();
        ShowMsg(QStringLiteral("ELT173"));
        return -1;
    }
    bool lossRegistered = false;
    if (ReadPreRegisteredLoss(certId, lossRegistered) != 0)
        return failRollback();
    const QString lossText = QStringLiteral("E读者存在赔书预处理记录");
    // The override prompt opens only when there is something to override, since the right side is
    // not evaluated otherwise. The later checks are built the same way.
    if (lossRegistered && !overrideGranted(lossText)) {
        ShowMsg(lossText);
        CommitOrReport();
        return -1;
    }
    // Stands after the loss check, so that a reader refused earlier is still told of a registered
    // loss.
    if (ld.refused()) {
        CommitOrReport();
        return -1;
    }
    if (ld.marks.overdue && !overrideGranted(QStringLiteral("ELT108"))) {
        ShowMsg(QStringLiteral("ELT108"));
        DbRollback();
        return -1;
    }
    if (ld.marks.abnormal && !overrideGranted(QStringLiteral("ELT109"))) {
        ShowMsg(QStringLiteral("ELT109"));
        DbRollback();
        return -1;
    }
    // A warning only; a bad signature does not keep the reader from being served.
    if (ld.marks.badSignature)
        ShowMsg(QStringLiteral("ELT183"));
    // Asked after the checks that can refuse without the reader, so that he does not type a
    // password in vain for those.
    if (gintRedrPwdCheck == 1) {
        const bool accepted = askPassword(w, ld.col(ColPassword));
        // Names the reader whose password was accepted; a failed or cancelled prompt empties it.
        gstrPwdCertId = accepted ? certId : QString();
        if (!accepted)
            return -1;
    }

    // Status 2 lends nothing new, so the loan limit and the general admission below do not apply.
    if (w->m_intStatus == 2) {
        w->txtRedrBarCode->setEnabled(false);
        CommitOrReport();
        return 0;
    }

    // The limit is passed over when the loans carry the fetchedLoan mark. The override stands
    // last, so its prompt appears only for a reader who is at the limit.
    if (!ld.marks.fetchedLoan && AtLoanLimit(ld.loans.recordCount(), ld.num(ColMaxLendQty))
        && !overrideGranted(QStringLiteral("ELT110"))) {
        const LoanLimitCheck limit = LoanLimitAtLimit(basLTMore::CreditPointsOn(),
                                                      basLTMore::GetCreditNum(QStringLiteral("900001")),
                                                      long(ld.num(ColCreditNum)));
        if (limit.kind == LoanLimitCheck::Refuse) {
            ShowMsg(limit.message);
            DbRollback();
            return -1;
        }
        // Answer 2 refuses; any other answer lets the reader go beyond the limit.
        if (limit.kind == LoanLimitCheck::Ask && ShowMsg(limit.message) == 2) {
            ShowMsg(QStringLiteral("ELT110"));
            DbRollback();
            return -1;
        }
    }

    // Given the scanned barcode from the global, as the box may show it masked.
    if (gintGeneralRedr != 0
        && basLTFunc::GeneralAdmissionAtLoading(gstrSeekRedrCertId, gstrSeekCertId, deskInet(w)) != 0)
        return -1;

    w->vsRet->hide();
    w->vsVolt->hide();
    w->vsLend->show();
    w->txtRedrBarCode->setEnabled(false);
    CommitOrReport();
    return 0;
}
}

int frmCircMain::intReadRedr()
{
    // A scan that arrives while a loading waits in one of its dialogs must not start a second one.
    if (loadingNow) {
        platform::beep();
        return -1;
    }
    loadingNow = true;
    // The destructor clears the flag on every way out, exceptions included; a flag left set would
    // refuse all later scans.
    struct Done {
        ~Done() { loadingNow = false; }
    } done;

    // An override granted for the previous reader must not carry over to this one.
    if (frmAdmAuth::exists())
        frmAdmAuth::instance()->m_blnAdmAuth = false;

    try {
        Loading ld{this};
        // Evaluated from left to right and stopped at the first failure. The order is fixed: the
        // first phase fills the record and the dates, the second adds the fines, and the third the
        // loan marks the admission needs.
        if (readAndCheckCard(ld) != 0 || checkViolationsAndDebts(ld) != 0 || showLoansAndArrivals(ld) != 0)
            return -1;
        return m_intStatus == 3 ? admitForReservations(ld) : admit(ld);
    } catch (const RaisedError &e) {
        // An exception may come out of a phase while the reader transaction is still open, so it
        // goes to the report meant for transactions.
        basLTMore::ReportTransactionError(e.error());
        return -1;
    } catch (const std::exception &e) {
        basLTMore::ReportTransactionError(e, QStringLiteral("frmCircMain.intReadRedr"));
        return -1;
    }
}
