// The desk window's lend box (lend and renew mode): a scanner types the code and sends Enter; the box
// prepares the code and starts the lend or the renewal.
#include "desk/frmCircMain.h"

#include "desk/deskglobals.h"
#include "desk/upcalls.h"
#include "circ/barcoderules.h"
#include "lending/itemboxenter.h"
#include "desk/deskservices.h"
#include "runtime/textutil.h"

#include <QLineEdit>
#include <QTimer>

using namespace basZE1Main;

void frmCircMain::txtLendBookBarCode_KeyPress(int &KeyAscii)
{
    lending::OnItemBoxEnter(KeyAscii, m_blnBusy, QStringLiteral("txtLendBookBarCode_KeyPress"), [&] {
        if (InputBox_HandTyped(txtLendBookBarCode))
            return;
        // Enter on an empty box is a mode key: with gintReturnNew at 1 it goes through
        // pSetLendMode, otherwise it does nothing.
        if (txtLendBookBarCode->text().trimmed().isEmpty()) {
            if (gintReturnNew == 1) {
                pSetLendMode();
                pInitFocus();
            }
            return;
        }
        QString code = basLTMore::FilterPrintable(txtLendBookBarCode->text().toUpper(), 0);
        switch (m_intStatus) {
        case 0:
            // Stopped first so the delay cannot run out during this lend; it starts again below
            // once the box is cleared.
            tmrLendDelay->stop();
            // Command codes are compared before the barcode rules can alter the scan. The empty
            // test keeps an unset command from matching a scan that filtering left empty.
            if (!m_strCmdBar1.isEmpty() && code == m_strCmdBar1) {
                pSetLendMode();
                pInitFocus();
                return;
            }
            if (!m_strCmdBar2.isEmpty() && code == m_strCmdBar2) {
                pSetRetMode();
                pInitFocus();
                return;
            }
            code = basLTMore::ApplyItemBarcodeRules(code, gintBookBar);
            // The prepared code has to be in the box before the call, because intLendBook reads
            // its barcode from there.
            txtLendBookBarCode->setText(code);
            lending::LendFromItemBox(this);
            txtLendBookBarCode->clear();
            lending::ClearOverride();
            // An interval of 0 leaves the delay off.
            if (tmrLendDelay->interval() > 0)
                tmrLendDelay->start();
            break;
        case 2: {
            code = basLTMore::ApplyItemBarcodeRules(code, gintBookBar);
            txtLendBookBarCode->setText(code);
            const upcalls::Returning &returning = upcalls::Get().returning;
            // The renewal gets only the window, so here too the code travels in the box.
            upcalls::Call(gintReNew == 1 ? returning.RenewBook : returning.RenewRedrBook, -1, this);
            txtLendBookBarCode->clear();
            lending::ClearOverride();
            break;
        }
        // In other modes the filtered code stays in the box and nothing is started.
        default:
            txtLendBookBarCode->setText(code);
            break;
        }
    });
}
