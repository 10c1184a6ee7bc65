// The desk window's item boxes: the return box and the single box, and the routing of Enter in the
// three item boxes (the lend box is lending's). A scanner types the code and sends Enter; each box
// prepares the code and starts the lend, the return or the reader loading.
#include "desk/frmCircMain.h"

#include "controls/commandbar.h"
#include "controls/flexgrid.h"
#include "desk/deskglobals.h"
#include "desk/deskservices.h"
#include "desk/frmAdmAuth.h"
#include "desk/upcalls.h"
#include "dialogs/inputguard.h"
#include "circ/barcoderules.h"
#include "lending/itemboxenter.h"
#include "readerid/readerbox.h"
#include "returning/itemboxes.h"
#include "returning/seams.h"
#include "platform/modal.h"
#include "runtime/basLibCommon.h"
#include "runtime/marc/searchterm.h"
#include "runtime/textutil.h"
#include "runtime/raisederror.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QScopedValueRollback>
#include <QTimer>

using namespace basLibCommon;
using namespace basZE1Main;

namespace {

// Enter in the three item boxes reaches the window's handlers through this filter. While a
// transaction runs, every key of the boxes is swallowed, so a second scan neither starts a
// transaction nor leaves its characters behind.
class ItemBoxFilter : public QObject
{
public:
    explicit ItemBoxFilter(frmCircMain *window) : QObject(window), m_window(window) {}

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *box = qobject_cast<QLineEdit *>(watched);
        if (!box)
            return false;
        // a code scanned while a handler of the desk runs is refused whole, also its keys after the run
        if (m_window->m_blnBusy)
            return dialogs::refusedAsBusyInput(box, event);
        if (event->type() != QEvent::KeyPress)
            return false;
        const int key = static_cast<QKeyEvent *>(event)->key();
        const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
        if (!enter)
            return false;
        int keyAscii = 13;
        if (box == m_window->txtLendBookBarCode)
            m_window->txtLendBookBarCode_KeyPress(keyAscii);
        else if (box == m_window->txtRetBookBarCode)
            m_window->txtRetBookBarCode_KeyPress(keyAscii);
        else if (box == m_window->txtSimBarCode)
            m_window->txtSimBarCode_KeyPress(keyAscii);
        return keyAscii == 0;
    }

private:
    frmCircMain *m_window;
};

int lend(frmCircMain *w) { return lending::LendFromItemBox(w); }

int giveBack(frmCircMain *w) { return returning::ReturnFromItemBox(w); }

// The last of the item barcode rules on its own: the return box applies it after the standard-number
// form, to a barcode found by standard number as well.
QString dropCheckCharacter(const QString &code, int bookBar)
{
    if (bookBar != 1)
        return code;
    if (code.isEmpty())
        RaiseError(5, QStringLiteral("txtRetBookBarCode_KeyPress"), QStringLiteral("无效的过程调用或参数"));
    return code.left(code.size() - 1);
}

// Copies on a handheld loan whose title has the ISBN or ISSN: bar_code, call_no, marc_rec_no.
int readPdaLendsByStdNo(const QString &stdNo, QueryResult &rows)
{
    QString term = basLibCommon::TrimCjkSpaces(basBMFunc::RemoveStopwords(stdNo));
    term = term.left(basBMFunc::CutTermByBytes(term, gintMaxKeyLen));
    const QString pattern1 = term + u'%';
    const QString isbn13 = basBMFunc::FormatISBN13(term);
    const QString pattern2 = isbn13.isEmpty() ? QString() : isbn13 + u'%';
    const QString sql =
        QStringLiteral("SELECT item.bar_code, item.call_no, item.marc_rec_no FROM item, lend_lst"
                       " WHERE item.prop_no = lend_lst.prop_no AND lend_lst.pda_flag = '1'"
                       "   AND item.marc_rec_no IN (SELECT DISTINCT marc_rec_no FROM marc_idx"
                       " WHERE marc_idx_grp = '05' AND marc_data_code IN ('010a', '020a')"
                       "   AND (marc_idx_cont LIKE ")
        + basBMFunc::ToUnistrLiteral(pattern1) + QStringLiteral(" OR marc_idx_cont LIKE ")
        + basBMFunc::ToUnistrLiteral(pattern2) + QStringLiteral("))");
    return DbSelect(sql, rows);
}
}

void frmCircMain::AttachItemBoxes()
{
    const QString name = QStringLiteral("itemBoxFilter");
    if (findChild<QObject *>(name, Qt::FindDirectChildrenOnly))
        return;
    auto *filter = new ItemBoxFilter(this);
    filter->setObjectName(name);
    for (QLineEdit *box : {txtLendBookBarCode, txtRetBookBarCode, txtSimBarCode})
        box->installEventFilter(filter);
}

void frmCircMain::txtRetBookBarCode_KeyPress(int &KeyAscii)
{
    lending::OnItemBoxEnter(KeyAscii, m_blnBusy, QStringLiteral("txtRetBookBarCode_KeyPress"), [&] {
        if (InputBox_HandTyped(txtRetBookBarCode))
            return;
        if (txtRetBookBarCode->text().trimmed().isEmpty())
            return;
        QString code = basLTMore::FilterPrintable(txtRetBookBarCode->text().toUpper().trimmed(), 0);
        if (!m_strCmdBar2.isEmpty() && code == m_strCmdBar2) {
            pSetLendMode();
            pInitFocus();
            return;
        }
        // The check character is dropped last, also from a barcode found by standard number.
        code = basLTMore::ApplyItemBarcodeRules(code, 0);
        if (code.startsWith(QLatin1String("III"))) {
            code = FindPdaLendByStdNo(code.mid(3));
            if (code.isEmpty()) {
                pInitFocus();
                return;
            }
        }
        code = dropCheckCharacter(code, gintBookBar);
        txtRetBookBarCode->setText(code);
        giveBack(this);
        txtRetBookBarCode->clear();
        frmAdmAuth *adm = frmAdmAuth::instance();
        adm->m_blnAdmAuth = false;
        controls::CommandBarItem *useAdm = cmdBar->item(QStringLiteral("mnuUseAdm"));
        adm->m_blnCheckAdmAuth = useAdm && useAdm->checked();
        pInitFocus();
    });
}

void frmCircMain::txtSimBarCode_KeyPress(int &KeyAscii)
{
    lending::OnItemBoxEnter(KeyAscii, m_blnBusy, QStringLiteral("txtSimBarCode_KeyPress"), [&] {
        if (InputBox_HandTyped(txtSimBarCode))
            return;
        if (txtSimBarCode->text().trimmed().isEmpty()) {
            pSetSimLendMode();
            return;
        }
        txtSimBarCode->setText(basLTMore::FilterPrintable(txtSimBarCode->text(), 0).trimmed().toUpper());
        const int kind = intSimBarType(txtSimBarCode->text());
        switch (kind) {
        case 0:
            ShowMsg(QStringLiteral("E输入条码错误"));
            break;
        case 1:
            vsLend->setVisible(true);
            vsHist->setVisible(true);
            lblSimLend->setVisible(true);
            lblSimRet->setVisible(false);
            if (m_blnSimNoReader) {
                ShowMsg(QStringLiteral("E如借阅需先输入读者条码"));
                break;
            }
            txtLendBookBarCode->setText(txtSimBarCode->text());
            if (!CheckModuleRight(QStringLiteral("4001"), 0, true)) {
                txtSimBarCode->clear();
                focusInputBox(txtSimBarCode);
                return;
            }
            tmrLendDelay->stop();
            lend(this);
            lending::ClearOverride();
            if (tmrLendDelay->interval() > 0)
                tmrLendDelay->start();
            break;
        case 2:
            vsRet->setVisible(false);
            vsLend->setVisible(true);
            vsHist->setVisible(true);
            lblSimLend->setVisible(false);
            lblSimRet->setVisible(true);
            txtRetBookBarCode->setText(txtSimBarCode->text());
            if (!CheckModuleRight(QStringLiteral("4002"), 0, true)) {
                txtSimBarCode->clear();
                focusInputBox(txtSimBarCode);
                return;
            }
            tmrLendDelay->stop();
            giveBack(this);
            // a sign-off is for this copy: the next reader's copies must not pass unsigned
            lending::ClearOverride();
            m_blnSimNoReader = true;
            break;
        case 3: {
            vsLend->setVisible(true);
            vsHist->setVisible(true);
            lblSimLend->setVisible(true);
            vsRet->setVisible(false);
            lblSimRet->setVisible(false);
            vsLend->setRows(1);
            if (gintClear == 1)
                vsRet->setRows(1);
            txtRedrBarCode->setText(txtSimBarCode->text());
            tmrLendDelay->stop();
            m_blnSimNoReader = readerid::LoadReader(this) < 0;
            if (tmrLendDelay->interval() > 0 && gintRedrTime == 1)
                tmrLendDelay->start();
            break;
        }
        default:
            // The classification has reported its failure; the boxes are emptied all the same, so the
            // next scan is not typed behind the code that failed.
            break;
        }
        for (QLineEdit *box : {txtSimBarCode, txtRedrBarCode, txtRetBookBarCode, txtLendBookBarCode})
            box->clear();
        focusInputBox(txtSimBarCode);
    });
}

QString frmCircMain::FindPdaLendByStdNo(const QString &strStdNo)
{
    QString found = strStdNo;
    QueryResult rows;
    if (readPdaLendsByStdNo(strStdNo, rows) < 0) {
        ShowDbError();
        return found;
    }
    if (rows.recordCount() == 1)
        return rows.text(2, 0);
    if (rows.recordCount() > 1) {
        upcalls::Call(upcalls::Get().iteminfo.ShowBookInfo, this,
                      upcalls::ItemWindowArgs{QString(), QStringLiteral("标准号"), strStdNo, true, true});
        return QString();
    }
    return found;
}

namespace returning {
int ReturnFromItemBox(frmCircMain *w)
{
    const auto &seam = Seams().ReturnFromItemBox;
    return seam ? seam(w) : w->intRetBook();
}
}
