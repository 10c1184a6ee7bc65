// The loan grid's events: the book panel on a click, renewal or the temporary extension on a double
// click, the item window on the right button, and the tooltip of what the mode offers.
#include "desk/frmCircMain.h"

#include "controls/flexgrid.h"
#include "controls/labelpicture.h"
#include "desk/curmarc.h"
#include "desk/deskglobals.h"
#include "desk/deskservices.h"
#include "desk/frmAdmAuth.h"
#include "desk/itempanel.h"
#include "desk/upcalls.h"
#include "runtime/basCodeFunc.h"
#include "runtime/basLibCommon.h"
#include "dialogs/frmSimDelay.h"
#include "dialogs/windowkit.h"
#include "runtime/marc/marcdisplay.h"

#include <QLabel>
#include <QLineEdit>
#include <QTimer>

using namespace basLibCommon;
using controls::FlexGrid;

namespace basZE1Main {
// Turns mouse events on vsLend into desk actions for the grid's current loan. AttachLoanGrid wires
// the signals; the click, double click and right button handlers take the row from dataRow and
// leave regional loans alone. A click fills vsBook and stores the item's record in gudtCurMarc
// whatever the mode, while the other handlers choose by m_intStatus: a double click renews in mode
// 2 and opens frmSimDelay in modes 0, 1 and 4.
basBMFunc::MarcRecord gudtCurMarc;
}

namespace {
const QString kRegional = QStringLiteral("区域流通");
// vsLend_DblClick refuses the temporary extension to a row whose column 1 has this back colour.
constexpr controls::VbColor kFetchedBack = 0xE1E1FF;

bool onlyCaptionRow(const FlexGrid *grid) { return grid->rows() <= 1; }

// A row below 0 counts as not regional, so callers that go on to use the row have to test it
// themselves.
bool regionalRow(const FlexGrid *grid, int row) { return row >= 0 && grid->text(row, 10) == kRegional; }
}

// Qt::UniqueConnection keeps a second call from wiring a slot twice, which would run a renewal two
// times for one double click. It works with member functions, not lambdas, so the mouse press
// needs a named slot.
void frmCircMain::AttachLoanGrid()
{
    connect(vsLend, &FlexGrid::clicked, this, &frmCircMain::vsLend_Click, Qt::UniqueConnection);
    connect(vsLend, &FlexGrid::doubleClicked, this, &frmCircMain::vsLend_DblClick, Qt::UniqueConnection);
    connect(vsLend, &FlexGrid::mousePressed, this, &frmCircMain::loanGridMousePressed, Qt::UniqueConnection);
    connect(vsLend, &FlexGrid::mouseMoved, this, &frmCircMain::vsLend_MouseMove, Qt::UniqueConnection);
}

// Passes on the button alone, so vsLend_MouseDown takes its row from dataRow and not from where
// the press fell.
void frmCircMain::loanGridMousePressed(int button, int, int, int) { vsLend_MouseDown(button); }

// Looks the item up by the barcode in column 1 and shows it in the book panel. Results are read by
// position, columns from 0 and data from row 2, so price is column 10 and pda_flag column 14; a
// column added in the middle of the select list would shift these reads.
void frmCircMain::vsLend_Click()
{
    try {
        const int row = vsLend->dataRow();
        if (row < 0 || regionalRow(vsLend, row))
            return;
        const QString barcode = vsLend->text(row, 1);
        // Cleared before the query, so a failed read does not leave the previous loan's mark
        // standing.
        m_blnPdaLend = false;
        QueryResult item;
        gstrSql = QStringLiteral(
                      "select item.prop_no, item.marc_rec_no, item.location, item.call_no, item.bar_code,"
                      " item.book_stat_code, item.book_lend_flag, call_no_lst.lend_grd, call_no_lst.circ_type_code,"
                      " location_lst.ret_location, item.price, lend_lst.attachment, lend_lst.renew_times,"
                      " indi_acct.SHELF_NO, lend_lst.pda_flag"
                      " from item, call_no_lst, location_lst, lend_lst, indi_acct"
                      " where item.bar_code = ")
            + SqlStr(barcode)
            + QStringLiteral(" and call_no_lst.call_no = item.call_no and location_lst.location = item.location"
                             " and lend_lst.prop_no = item.prop_no and indi_acct.prop_no = item.prop_no");
        if (DbSelect(gstrSql, item) < 0) {
            RollbackAndReport();
            return;
        }
        // no row (an item or holding gone) or no price: an empty cell, as "0.00" formats nothing
        const QString price = item.text(2, 10).isEmpty() ? QString() : QString::number(item.number(2, 10), 'f', 2);
        basZE1Main::gudtCurMarc = basBMFunc::ReadMarcRecord(item.text(2, 1));
        const basBMFunc::MarcRecord &rec = basZE1Main::gudtCurMarc;
        // Eleven values go in by position; the fifth joins two title parts with a bar.
        basLTMore::ShowItemPanel(*vsBook, {item.text(2, 4), basBMFunc::GetMarcTitle(rec, 0), item.text(2, 3),
                                           basBMFunc::GetMarcTitle(rec, 1),
                                           basBMFunc::GetMarcTitle(rec, 3) + u'|' + basBMFunc::GetMarcTitle(rec, 8),
                                           basBMFunc::GetMarcTitle(rec, 2), basCodeFunc::GetLocationName(item.text(2, 2)),
                                           price, item.text(2, 11),
                                           item.text(2, 12), item.text(2, 13)});
        m_blnPdaLend = item.text(2, 14) == QLatin1String("1");
        controls::showPicture(imgBook, m_blnPdaLend ? imgPDA : imgDefaultBook);
        tmrFocus->start();
    } catch (const controls::ControlError &e) {
        ReportRuntimeError({e.number(), e.text(), QStringLiteral("vsLend_Click")});
    }
}

void frmCircMain::vsLend_DblClick()
{
    try {
        // none on the caption row, nor with no loan chosen
        const int row = vsLend->dataRow();
        if (regionalRow(vsLend, row))
            return;
        switch (m_intStatus) {
        case 2: {
            if (row < 0 || !txtLendBookBarCode->isEnabled())
                return;
            // The renewal routines get no barcode as an argument, so it is put in the input box
            // before the call and cleared afterwards.
            txtLendBookBarCode->setText(vsLend->text(row, 1));
            const upcalls::Returning &returning = upcalls::Get().returning;
            upcalls::Call(basZE1Main::gintReNew != 0 ? returning.RenewBook : returning.RenewRedrBook, -1, this);
            txtLendBookBarCode->clear();
            focusInputBox(txtLendBookBarCode);
            // an override given for this renewal does not carry over
            frmAdmAuth::instance()->m_blnAdmAuth = false;
            tmrFocus->start();
            return;
        }
        case 0:
        case 1:
        case 4: {
            if (row < 0)
                return;
            if (!CheckModuleRight(QStringLiteral("4035"), 0, true))
                return;
            if (vsLend->cell(FlexGrid::CellBackColor, row, 1).toUInt() == kFetchedBack)
                return;
            // Only an exact "0" in column 14 refuses here; an empty cell goes on to the dialog.
            if (vsLend->text(row, 14) == QLatin1String("0"))
                return;
            frmSimDelay *delay = frmSimDelay::instance();
            delay->txtDelay[5]->setText(vsLend->text(row, 1));
            delay->txtDelay[0]->setText(vsLend->text(row, 4));
            delay->txtDelay[1]->setText(vsLend->text(row, 5));
            // Starts from the same column as box 1, but this box alone is read back into the grid
            // on OK.
            delay->txtDelay[2]->setText(vsLend->text(row, 5));
            delay->txtDelay[3]->setText(basZE1Main::gstrCurCertId);
            delay->txtDelay[4]->setText(m_strRedrName);
            dialogs::runOwned(delay, this);
            // The dialog may no longer exist after it has run, so exists() is tested before the
            // pointer is used. The new value is copied out before UnloadForm.
            if (frmSimDelay::exists() && delay->blnOK) {
                vsLend->setText(row, 5, delay->txtDelay[2]->text());
                UnloadForm(delay);
            }
            tmrFocus->start();
            return;
        }
        case 3:
            tmrFocus->start();
            return;
        default:
            return;
        }
    } catch (const controls::ControlError &e) {
        ReportRuntimeError({e.number(), e.text(), QStringLiteral("vsLend_DblClick")});
    }
}

void frmCircMain::vsLend_MouseDown(int button)
{
    const int row = vsLend->dataRow();
    if (button != 2 || row < 0 || regionalRow(vsLend, row))
        return;
    if (m_intStatus != 0 && m_intStatus != 1 && m_intStatus != 4)
        return;
    const QString barcode = vsLend->text(row, 1);
    // Without a barcode there is nothing to find the record number by, so no window opens.
    if (barcode.isEmpty())
        return;
    const QString marcRecNo = basLTMore::GetMarcRecNo(0, barcode);
    upcalls::Call(upcalls::Get().iteminfo.ShowBookInfo, this,
                  upcalls::ItemWindowArgs{marcRecNo, QStringLiteral("条码号"), barcode, true});
}

void frmCircMain::vsLend_MouseMove()
{
    QString tip;
    if (!onlyCaptionRow(vsLend)) {
        if (m_intStatus == 0 || m_intStatus == 4)
            tip = QStringLiteral("双击相应借阅记录可进行单本临时延期；\r\n单击鼠标右键可查看相应图书信息");
        else if (m_intStatus == 2 && basZE1Main::gintReNew == 0)
            tip = QStringLiteral("双击相应借阅记录可进行续借");
    }
    // Set on each move even when empty, so a hint from an earlier mode does not stay on the grid.
    vsLend->setToolTipText(tip);
}
