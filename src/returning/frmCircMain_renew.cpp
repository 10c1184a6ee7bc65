// The desk window's two renewals: by the item barcode alone, and for the reader on screen.
#include "desk/frmCircMain.h"

#include "controls/commandbar.h"
#include "controls/flexgrid.h"
#include "controls/labelpicture.h"
#include "desk/adminauth.h"
#include "desk/deskalerts.h"
#include "desk/deskglobals.h"
#include "desk/deskservices.h"
#include "desk/frmAdmAuth.h"
#include "desk/lockwait.h"
#include "desk/upcalls.h"
#include "lending/circcheck.h"
#include "lending/portrait.h"
#include "lending/signature.h"
#include "platform/modal.h"
#include "readerid/frmChkPwd.h"
#include "readerid/readerrecord.h"
#include "readerid/regional.h"
#include "returning/renew.h"
#include "returning/renewdisplay.h"
#include "returning/renewreader.h"
#include "returning/renewrules.h"
#include "returning/renewwrite.h"
#include "runtime/basCodeFunc.h"
#include "runtime/basLTMoreCodes.h"
#include "runtime/basLibCommon.h"
#include "runtime/forms.h"
#include "runtime/marc/MarcRecord.h"
#include "runtime/marc/marcdisplay.h"
#include "runtime/raisederror.h"

#include <QLabel>
#include <QLineEdit>
#include <QScopedValueRollback>

#include <utility>

using namespace basLibCommon;
using namespace basZE1Main;
using namespace renewal;

namespace {

QString today()
{
    return GetSysInfo(1).toString();
}

bool sysParaOn(int number)
{
    const QVariant v = GetSysPara(number);
    return v.typeId() == QMetaType::Bool ? v.toBool() : v.toString().trimmed() == QLatin1String("1");
}

bool overrideGiven()
{
    return frmAdmAuth::exists() && frmAdmAuth::instance()->m_blnAdmAuth;
}

// The server date and the copy are read in one round trip.
void readClockAndItem(const QString &barcode)
{
    PrefetchSelects({ServerDateRead(), RenewItemQuery(barcode)});
}

// The steps before the lock that both renewals share: the worker, the copy, its location alert,
// the campus and lending-location check, the loan flag and the copy's state. 1 to go on, -1 refused
// (shown, nothing open).
int checkRenewItem(frmCircMain *w, const QString &barcode, bool byBarcode, RenewItem &item)
{
    if (gstrWkrNo == QLatin1String("ROOT")) {
        ShowMsg(QStringLiteral("E正在使用ROOT用户进行流通处理，建议更换其它用户。"));
        DbRollback();
        return -1;
    }
    const int found = ReadRenewItem(barcode, item);
    if (found < 0) {
        ShowDbError();
        DbRollback();
        return -1;
    }
    if (found == 0) {
        ShowMsg(QStringLiteral("ELT130"));
        DbRollback();
        return -1;
    }
    w->m_strBookMarcNo = item.marcRecNo;
    basLTMore::PromptLocation(item.location);

    const bool otherCampus = sysParaOn(7)
        && basLTMore::GetLocationProperty(item.location) != w->m_varLocaProperty.toString();
    const QString allowed = basLTFunc::CheckCircLoca(item.location, GetSysInfo(3), basLTFunc::LocaLend);
    if (!allowed.isEmpty() && !otherCampus) {
        QStringList names;
        for (const QString &piece : allowed.split(u','))
            names << basCodeFunc::GetLocationName(piece);
        const QString request = QStringLiteral("ELT111") + names.join(u',') + QStringLiteral("\r\n（馆藏地：")
            + basCodeFunc::GetLocationName(item.location) + QStringLiteral("）");
        if (!Overridden(request)) {
            DbRollback();
            return -1;
        }
    }

    if (item.bookLendFlag != QLatin1String("1")) {
        ShowMsg(byBarcode ? QStringLiteral("E该书在出借时遗漏处理,不需续借,流通状态:")
                                + basCodeFunc::GetLendStatName(item.bookLendFlag)
                          : QStringLiteral("ELT140"));
        DbRollback();
        return -1;
    }
    if (item.bookStatCode != QLatin1String("41")) {
        ShowMsg(QStringLiteral("ELT141") + basCodeFunc::GetBookStatName(item.bookStatCode));
        DbRollback();
        return -1;
    }
    return 1;
}

// A locking query failed: the transaction ends, the error is shown, and a row held by another desk
// is waited for.
void lockFailed(const QString &sql)
{
    DbCommitTrans();
    ShowDbError();
    if (gudtDbError.OraErrNo == 54)
        basLTMore::WaitForLock(sql);
}

RenewLoan loanOf(const QueryResult &row, int lendDate, int normRetDate, int renewDate, int renewTimes, int asbackDate,
                 int asbackTimes, int ruleNo, int attachment)
{
    RenewLoan loan;
    loan.certId = row.text(2, 0);
    loan.redrTypeCode = row.text(2, 1);
    loan.lendDate = row.text(2, lendDate);
    loan.normRetDate = row.text(2, normRetDate);
    loan.renewDate = row.text(2, renewDate);
    loan.renewTimes = static_cast<int>(row.number(2, renewTimes));
    loan.asbackDate = row.text(2, asbackDate);
    loan.asbackTimes = static_cast<int>(row.number(2, asbackTimes));
    loan.ruleNo = row.text(2, ruleNo);
    loan.attachment = row.text(2, attachment);
    return loan;
}

// The renewed copy as the item panel and the history show it.
RenewedBook renewedBook(const RenewItem &item, const RenewLoan &loan, const QString &title, const QString &author,
                        const QString &publisher, const QString &pubYear, const QString &isbn)
{
    RenewedBook b;
    b.barCode = item.barCode;
    b.title = title;
    b.callNo = item.callNo;
    b.author = author;
    b.publisher = publisher;
    b.pubYear = pubYear;
    b.isbn = isbn;
    b.locationName = basCodeFunc::GetLocationName(item.location);
    b.price = item.price;
    b.attachment = loan.attachment;
    b.renewTimes = loan.renewTimes + 1;
    b.shelfNo = item.shelfNo;
    return b;
}

// Steps of the display both renewals end with.
void showRenewal(frmCircMain *w, const RenewedBook &book, const QString &newDue)
{
    ShowRenewedBook(*w->vsBook, book);
    AddHistoryLine(*w->vsHist, HistoryLine(book, newDue, w->m_strRedrName, gstrSeekRedrCertId));
    controls::showPicture(w->imgBook, w->imgDefaultBook);
    w->lblCurCredit->setText(CreditText(gstrCurCertId));
}
}

int frmCircMain::intRenewBook()
{
    const QScopedValueRollback<bool> busy(m_blnBusy, true);
    try {
        txtLendBookBarCode->setText(txtLendBookBarCode->text().trimmed());
        const QString barcode = txtLendBookBarCode->text();
        readClockAndItem(barcode);
        const QString day = today();

        RenewItem item;
        if (checkRenewItem(this, barcode, true, item) < 0)
            return -1;

        // The loan, its reader and his cards stay locked through the card and violation checks.
        DbBeginTrans();
        const QString lockSql = LoanReaderQuery(item.propNo, m_udtRedrField);
        QueryResult row;
        if (DbSelect(lockSql, row) < 0) {
            lockFailed(lockSql);
            return -1;
        }
        if (row.recordCount() < 1) {
            DbCommitTrans();
            ShowMsg(QStringLiteral("ELT101"));
            return -1;
        }
        ApplyRenewReaderType(row, basCodeFunc::gvarReaderType);
        const QString certId = row.text(2, LrCertId);

        pClearInfoPanel();
        for (int i = 1; i < m_udtRedrField.size(); ++i)
            m_udtRedrField[i].Value = row.text(2, LrFirstField + i - 1);
        strFormatRedrField(m_udtRedrField);
        controls::showPicture(imgReader, imgDefaultReader);
        // The portrait's read goes with the next statement or the commit; it is shown before any box and
        // before anything written could drop its answer.
        bool portraitDue = false;
        if (gintRedrPic == 1) {
            PrefetchSelects({basLTFunc::ReaderPortraitRead(certId, 0)});
            portraitDue = true;
        }
        const auto showPortrait = [&] {
            if (!std::exchange(portraitDue, false))
                return;
            const DbErrorState pending = gudtDbError;  // a failure just met is still the one to report
            basLTFunc::GetReaderPortrait(certId, imgReader, imgDefaultReader);
            gudtDbError = pending;
        };
        gstrCurCertId = certId;
        gstrSeekRedrCertId = row.text(2, LrCardBarcode);
        m_strRedrName = row.text(2, LrName);
        const bool sameReader = certId == gstrSeekCertId;
        gstrSeekCertId = certId;
        for (const char *key : {"mnuRedrInfo", "mnuRedrRule", "mnuRedrAuth"})
            if (controls::CommandBarItem *it = cmdBar->item(QString::fromLatin1(key)))
                it->setVisible(true);

        const QString card = CardRefusal(row, day);
        if (!card.isEmpty()) {
            showPortrait();
            DbCommitTrans();
            ShowMsg(card);
            return -1;
        }

        // The checks after the reader's commit read the loss registered in advance, the reservations,
        // the copy flag and the reader's loans: they go with the commit.
        const QStringList afterCommit{PreRegisteredLossQuery(certId), ReservationsWaitingQuery(item, day),
                                      CopyFlagQuery(item.propNo, certId, row.text(2, LrLendDate)),
                                      ReaderLoansQuery(certId)};
        if (row.number(2, LrVoltFlag) > 0) {
            const QString voltSql = OpenViolationsQuery(certId);
            QueryResult volts;
            const bool voltsRead = DbSelect(voltSql, volts) >= 0;
            showPortrait();  // before the violations' writes and boxes
            if (!voltsRead) {
                lockFailed(voltSql);
                return -1;
            }
            if (EndExpiredSuspensions(volts, day, gstrCurCertId) < 0) {
                DbRollback();
                ShowDbError();
                return -1;
            }
            const int open = FillVoltGrid(*vsVolt, volts);
            row.set(2, LrVoltFlag, open);
            if (StoreVoltCount(certId, open) < 0) {
                DbRollback();
                ShowDbError();
                return -1;
            }
            // the ended suspensions stay stored even when the renewal is refused later
            PrefetchSelects(afterCommit);
            if (DbCommitTrans() < 0) {
                ShowDbError();
                return -1;
            }
            if (open > 0 && !basLTMore::CheckAdmAuth(QStringLiteral("ELT106"))) {
                vsLend->setVisible(false);
                vsRet->setVisible(false);
                vsVolt->setVisible(true);
                ShowMsg(QStringLiteral("ELT106"));
                DbRollback();
                return -1;
            }
        } else {
            PrefetchSelects(afterCommit);
            const int committed = DbCommitTrans();
            showPortrait();
            if (committed < 0) {
                ShowDbError();
                return -1;
            }
        }

        const Money debt = Money::of(row.at(2, LrDebtFlag));
        if (!(debt < Money::fromFen(10))) {
            gdblCurDebt = debt;
            gstrCurCertId = certId;
            const auto &showFine = upcalls::Get().fines.ShowLendFine;
            if (gintLendFine == 1 && showFine) {
                showFine(this, upcalls::FineFrom::Transaction);
                basLibCommon::DoEvents();
            }
            pShowRedrVoltDebt(gdblCurDebt.toDouble(), 0);
            if (gdblCurDebt > Money::of(row.at(2, LrMaxDebtAmt))
                && !Overridden(QStringLiteral("ELT107") + row.text(2, LrMaxDebtAmt))) {
                DbRollback();
                return -1;
            }
        }
        PrefetchSelects(afterCommit);  // again, for what a dialog above let grow old
        const int loss = HasPreRegisteredLoss(certId);
        if (loss < 0) {
            DbRollback();
            ShowDbError();
            return -1;
        }
        if (loss > 0 && !Overridden(QStringLiteral("ELT184"))) {
            DbRollback();
            return -1;
        }

        // The renewal's checks run without a lock.
        const RenewLoan loan = loanOf(row, LrLendDate, LrNormRetDate, LrRenewDate, LrRenewTimes, LrAsbackDate,
                                      LrAsbackTimes, LrRuleNo, LrAttachment);
        if (row.text(2, LrLendGrd) < item.lendGrd && !Overridden(QStringLiteral("ELT144") + item.lendGrd)) {
            DbRollback();
            return -1;
        }
        RuleOutcome rules;
        if (CheckRenewRules(item, loan, RuleReader{gstrCurCertId, loan.redrTypeCode, row.text(2, LrDepId)}, day, rules)
            < 0) {
            DbRollback();
            return -1;
        }

        QueryResult loans;
        if (DbSelect(ReaderLoansQuery(certId), loans) < 0) {
            ShowDbError();
            DbRollback();
            return -1;
        }
        const QString marcQuery = ReaderLoansMarcQuery(certId);
        lblCurLended->setText(QStringLiteral("借阅册数(当前/最大)：") + QString::number(loans.recordCount()) + u'/'
                              + row.text(2, LrMaxLendQty));
        if (gintHasLendLstAll == -1)
            basLTFunc::pShowRegionLendQty(*lblCurLended, certId, loan.redrTypeCode);
        const LoanListFacts facts = JudgeReaderLoans(loans, item.propNo, day);
        if (facts.overdue && !Overridden(QStringLiteral("ELT151"))) {
            DbRollback();
            return -1;
        }
        if (facts.abnormal && !Overridden(QStringLiteral("ELT152"))) {
            DbRollback();
            return -1;
        }
        if (facts.badSignature && !Overridden(QStringLiteral("ELT183"))) {
            DbRollback();
            return -1;
        }

        const QString newDue = NewDueDate(basCodeFunc::gvarCircRule, rules, loan, day);
        if (newDue.isEmpty()) {
            RefuseNoOpenDay();
            DbRollback();
            return -1;
        }

        if (gintRedrPwdCheck != 0 && !sameReader) {
            frmChkPwd *pwd = frmChkPwd::instance();
            pwd->strPwd = row.text(2, LrPassword);
            platform::runModal(pwd);
            const bool pass = pwd->blnPass;
            UnloadForm(pwd);
            if (!pass)
                return -1;
        }

        // The display reads the titles of the loans listed before the write: they go with its commit.
        RenewWrite write{item.propNo, item.marcRecNo, item.location, certId, gstrCurCertId, newDue, overrideGiven(),
                         loans.recordCount() > 0 ? basBMFunc::BriefMarcInfoReads(marcQuery, 0) : QStringList()};
        if (WriteRenewal(write) < 0)
            return -1;

        if (loans.recordCount() > 0)
            basBMFunc::GetBriefMarcInfo(marcQuery, 0);
        RefillLoanGrid(*vsLend, loans, item.barCode, newDue);
        const auto &brief = basBMFunc::gudtMarcBrief.at(basBMFunc::FindMarcBrief(item.marcRecNo));
        showRenewal(this, renewedBook(item, loan, brief.Title, brief.Author, brief.Publisher, brief.PubYear, brief.ISBN),
                    newDue);
        txtLendBookBarCode->setFocus();
        return 0;
    } catch (const RaisedError &e) {
        basLTMore::ReportTransactionError(e.error());
    } catch (const std::exception &e) {
        basLTMore::ReportTransactionError(e, QStringLiteral("frmCircMain.intRenewBook"));
    }
    return -1;
}

int frmCircMain::intRenewRedrBook()
{
    const QScopedValueRollback<bool> busy(m_blnBusy, true);
    try {
        txtLendBookBarCode->setText(txtLendBookBarCode->text().trimmed());
        const QString barcode = txtLendBookBarCode->text();
        readClockAndItem(barcode);
        const QString day = today();

        RenewItem item;
        if (checkRenewItem(this, barcode, false, item) < 0)
            return -1;

        // One transaction holds the loan from here to the write; every refusal rolls it back.
        DbBeginTrans();
        const QString lockSql = LoanOnScreenQuery(item.propNo);
        QueryResult row;
        if (DbSelect(lockSql, row) < 0) {
            lockFailed(lockSql);
            return -1;
        }
        if (row.recordCount() < 1) {
            DbRollback();
            ShowMsg(QStringLiteral("ELT101"));
            return -1;
        }
        const RenewLoan loan = loanOf(row, OsLendDate, OsNormRetDate, OsRenewDate, OsRenewTimes, OsAsbackDate,
                                      OsAsbackTimes, OsRuleNo, OsAttachment);
        // The reader on screen may only renew his own loans.
        if (loan.certId != gstrCurCertId) {
            DbRollback();
            ShowMsg(QStringLiteral("E该借阅记录不属于当前读者!"));
            return -1;
        }

        RuleOutcome rules;
        if (CheckRenewRules(item, loan, RuleReader{gstrCurCertId, loan.redrTypeCode, m_varCert.text(2, 21)}, day, rules)
            < 0) {
            DbRollback();
            return -1;
        }
        if (basLTMore::VerifyLendSignature(item.propNo, loan.lendDate, row.text(2, OsLendFlag)) < 0
            && !Overridden(QStringLiteral("ELT183"))) {
            DbRollback();
            return -1;
        }
        const QString newDue = NewDueDate(basCodeFunc::gvarCircRule, rules, loan, day);
        if (newDue.isEmpty()) {
            RefuseNoOpenDay();
            DbRollback();
            return -1;
        }

        RenewWrite write{item.propNo, item.marcRecNo, item.location, loan.certId, gstrCurCertId, newDue,
                         overrideGiven(), basBMFunc::MarcRecordReads(item.marcRecNo)};
        if (WriteRenewal(write) < 0)
            return -1;

        const basBMFunc::MarcRecord rec = basBMFunc::ReadMarcRecord(item.marcRecNo);
        MarkRenewedRow(*vsLend, item.barCode, newDue, loan.renewTimes + 1);
        showRenewal(this,
                    renewedBook(item, loan, basBMFunc::GetMarcTitle(rec, 0), basBMFunc::GetMarcTitle(rec, 1),
                                basBMFunc::GetMarcTitle(rec, 3), basBMFunc::GetMarcTitle(rec, 8),
                                basBMFunc::GetMarcTitle(rec, 2)),
                    newDue);
        ShowMsg(QStringLiteral("ISC103"));
        txtLendBookBarCode->setFocus();
        return 0;
    } catch (const RaisedError &e) {
        basLTMore::ReportTransactionError(e.error());
    } catch (const std::exception &e) {
        basLTMore::ReportTransactionError(e, QStringLiteral("frmCircMain.intRenewRedrBook"));
    }
    return -1;
}
