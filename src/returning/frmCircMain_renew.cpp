// The desk window's two renewals: by the item barcode alone, and for the reader on screen.
#include "desk/frmCircMain.h"

#include "circ/portrait.h"
#include "controls/commandbar.h"
#include "controls/flexgrid.h"
#include "controls/labelpicture.h"
#include "desk/deskglobals.h"
#include "desk/deskservices.h"
#include "desk/slipreader.h"
#include "desk/upcalls.h"
#include "dialogs/windowkit.h"
#include "readerid/frmChkPwd.h"
#include "readerid/regional.h"
#include "returning/renewdisplay.h"
#include "returning/renewjob.h"
#include "returning/renewreader.h"
#include "returning/renewrules.h"
#include "runtime/basCodeFunc.h"
#include "runtime/basLibCommon.h"
#include "runtime/marc/MarcRecord.h"
#include "runtime/marc/marcdisplay.h"
#include "runtime/raisederror.h"

#include <QLabel>
#include <QLineEdit>
#include <QScopeGuard>
#include <QScopedValueRollback>

using namespace basLibCommon;
using namespace basZE1Main;
using namespace renewal;

namespace {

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
    // The loan still holds the count from before this renewal, so a stored 1 is shown as 2.
    b.renewTimes = loan.renewTimes + 1;
    b.shelfNo = item.shelfNo;
    return b;
}

// Steps of the display both renewals end with.
void showRenewal(frmCircMain *w, const RenewedBook &book, const QString &newDue)
{
    // The history line takes the reader's name from the window, not from the job; the readerFound
    // callback stores it there during the run.
    ShowRenewedBook(*w->vsBook, book);
    AddHistoryLine(*w->vsHist, HistoryLine(book, newDue, w->m_strRedrName, gstrSeekRedrCertId));
    controls::showPicture(w->imgBook, w->imgDefaultBook);
    w->lblCurCredit->setText(CreditText(gstrCurCertId));
}
}

namespace renewal {
void ShowRenewalOnDesk(frmCircMain *w, const RenewJob &job)
{
    if (job.kind == RenewJob::ByBarcode) {
        // The brief records are loaded for the whole loan list before FindMarcBrief below looks up
        // the renewed copy among them.
        if (job.loans.recordCount() > 0)
            basBMFunc::GetBriefMarcInfo(job.loansMarcQuery, 0);
        RefillLoanGrid(*w->vsLend, job.loans, job.item.barCode, job.newDue);
        // the loans are the renewal's reader's, not those of the reader last loaded
        const QVariant reader = SlipReader(job.row.text(2, LrDept), job.row.text(2, LrName), job.row.text(2, LrCertId));
        // Grid row 0 holds the headings, while the first record of a QueryResult is row 2. With
        // three loans, rows() is 4 and rows 1 to 3 get the reader.
        for (int r = 1; r < w->vsLend->rows(); ++r)
            w->vsLend->setRowData(r, reader);
        const auto &brief = basBMFunc::gudtMarcBrief.at(basBMFunc::FindMarcBrief(job.item.marcRecNo));
        showRenewal(w,
                    renewedBook(job.item, job.loan, brief.Title, brief.Author, brief.Publisher, brief.PubYear,
                                brief.ISBN),
                    job.newDue);
        return;
    }
    // Here the grid already lists the reader's loans, so one row is marked instead of a refill,
    // and the title comes from the copy's full record.
    const basBMFunc::MarcRecord rec = basBMFunc::ReadMarcRecord(job.item.marcRecNo);
    MarkRenewedRow(*w->vsLend, job.item.barCode, job.newDue, job.loan.renewTimes + 1);
    // The field numbers follow renewedBook's parameters: 0 title, 1 author, 3 publisher, 8 year, 2
    // ISBN.
    showRenewal(w,
                renewedBook(job.item, job.loan, basBMFunc::GetMarcTitle(rec, 0), basBMFunc::GetMarcTitle(rec, 1),
                            basBMFunc::GetMarcTitle(rec, 3), basBMFunc::GetMarcTitle(rec, 8),
                            basBMFunc::GetMarcTitle(rec, 2)),
                job.newDue);
    ShowMsg(QStringLiteral("ISC103"));
}
}

namespace {
// Both renewals: the job gets the desk's settings and what the window shows while it runs.
int runRenewal(frmCircMain *w, bool byBarcode)
{
    // While this is set, ItemBoxFilter refuses input in the item boxes. The rollback restores the
    // earlier value on every exit, exceptions included.
    const QScopedValueRollback<bool> busy(w->m_blnBusy, true);
    try {
        if (byBarcode) {
            // a reader refused for his violations left his list where the loans stand
            w->vsVolt->hide();
            w->vsVolt->setRows(1);
            w->vsLend->show();
        }
        w->txtLendBookBarCode->setText(w->txtLendBookBarCode->text().trimmed());
        RenewDesk desk = RenewDesk::fromGlobals();
        // These three values come from the window instead of the globals and must be in place
        // before the job is constructed with desk.
        desk.locationProperty = w->m_varLocaProperty.toString();
        desk.readerDept = w->m_varCert.text(2, 21);
        desk.fields = w->m_udtRedrField;
        RenewJob job(byBarcode ? RenewJob::ByBarcode : RenewJob::OnScreen, w->txtLendBookBarCode->text(), desk);
        // the reader's password prompt stays above the desk, as the reader box's does
        job.passwordDialog = [w, ask = job.passwordDialog](const QString &password) {
            // ask is the job's own dialog, captured before this wrapper replaces it, so the call
            // below does not come back here.
            frmChkPwd *prompt = frmChkPwd::instance();
            dialogs::adopt(prompt, w, prompt->windowFlags());
            return ask(password);
        };

        job.screen.readerFound = [w](const RenewJob &j) {
            w->pClearInfoPanel();
            // Element 0 is skipped: element 1 takes column LrFirstField and element 3 takes
            // LrFirstField + 2. Formatting has to wait until the values are in.
            for (int i = 1; i < w->m_udtRedrField.size(); ++i)
                w->m_udtRedrField[i].Value = j.row.text(2, LrFirstField + i - 1);
            w->strFormatRedrField(w->m_udtRedrField);
            // The default picture replaces the previous reader's portrait and stays unless the
            // portrait callback puts in another.
            controls::showPicture(w->imgReader, w->imgDefaultReader);
            w->m_strRedrName = j.row.text(2, LrName);
            for (const char *key : {"mnuRedrInfo", "mnuRedrRule", "mnuRedrAuth"})
                if (controls::CommandBarItem *it = w->cmdBar->item(QString::fromLatin1(key)))
                    it->setVisible(true);
        };
        job.screen.portraitShown = gintRedrPic == 1;
        job.screen.portrait = [w](const QString &certId) {
            basLTFunc::GetReaderPortrait(certId, w->imgReader, w->imgDefaultReader);
        };
        job.screen.violations = [w](const QueryResult &volts) { FillVoltGrid(*w->vsVolt, volts); };
        job.screen.violationsRefused = [w] {
            // The violation list takes the place of both loan lists; the next renewal by barcode
            // brings the lend list back at its start.
            w->vsLend->setVisible(false);
            w->vsRet->setVisible(false);
            w->vsVolt->setVisible(true);
        };
        job.screen.lendFine = [w] { upcalls::Call(upcalls::Get().fines.ShowLendFine, w, upcalls::FineFrom::Transaction); };
        job.screen.debt = [w](const Money &debt) { w->pShowRedrVoltDebt(debt.toDouble(), 0); };
        job.screen.loansCounted = [w](const RenewJob &j) {
            // With 3 loans read and a limit of 10 the label ends in 3/10.
            w->lblCurLended->setText(QStringLiteral("借阅册数(当前/最大)：") + QString::number(j.loans.recordCount())
                                  + u'/' + j.row.text(2, LrMaxLendQty));
            if (j.desk.regionalLoans)
                basLTFunc::pShowRegionLendQty(*w->lblCurLended, j.certId, j.loan.redrTypeCode);
        };

        // Runs on success, refusal and exception alike, so the window keeps the record number of a
        // copy that was read but not renewed. If no copy was read, the earlier number stays. Being
        // declared after job, the guard fires while job still exists.
        const auto keepOnDesk = qScopeGuard([w, &job] {
            if (job.itemRead)
                w->m_strBookMarcNo = job.item.marcRecNo;
        });
        // A negative result skips the renewal display, but whatever the callbacks have already put
        // on screen remains.
        if (job.run() < 0)
            return -1;
        ShowRenewalOnDesk(w, job);
        w->focusInputBox(w->txtLendBookBarCode);
        return 0;
    } catch (const RaisedError &e) {
        // This error is reported as it was raised; other exceptions are reported with the name of
        // the procedure that was running.
        basLTMore::ReportTransactionError(e.error());
    } catch (const std::exception &e) {
        basLTMore::ReportTransactionError(e, byBarcode ? QStringLiteral("frmCircMain.intRenewBook")
                                                       : QStringLiteral("frmCircMain.intRenewRedrBook"));
    }
    // Reached after either catch, so a reported exception gives the same -1 as a refused renewal.
    return -1;
}
}

// Returns 0 once the copy is renewed and shown, otherwise -1. This way clears the violation list
// first and refills the loan grid afterwards.
int frmCircMain::intRenewBook()
{
    return runRenewal(this, true);
}

// Has the same results as intRenewBook, but leaves the grids as they stand at the start and marks
// just the renewed row.
int frmCircMain::intRenewRedrBook()
{
    return runRenewal(this, false);
}
