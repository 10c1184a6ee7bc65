#include "reservations/pregdesk.h"

#include "circ/barcoderules.h"
#include "controls/flexgrid.h"
#include "controls/spreadsheet.h"
#include "desk/deskglobals.h"
#include "desk/frmCircMain.h"
#include "platform/busycursor.h"
#include "platform/modal.h"
#include "reservations/frmBookSeek.h"
#include "reservations/pregsearch.h"
#include "runtime/basLibCommon.h"
#include "runtime/db.h"
#include "runtime/marc/marcdisplay.h"
#include "runtime/marc/marcidxpara.h"
#include "runtime/raisederror.h"
#include "dialogs/searchrows.h"
#include "dialogs/inputguard.h"
#include "dialogs/windowkit.h"

#include <QApplication>
#include <QComboBox>

using controls::FlexGrid;
using namespace basLibCommon;

namespace reservations {

namespace {
QString chosenKind(const frmCircMain *w) { return dialogs::indexKindCode(w->lblCallNo); }
}

int CountBookSeekHits(frmCircMain *w)
{
    const QString kind = chosenKind(w);
    if (kind.isEmpty())
        return 0;
    QString shown;
    const QString sql = CountSeekSql(kind, dialogs::cellValue(w->txtPregBookCallNo), &shown);
    if (kind == QLatin1String("05")) {
        dialogs::setCellValue(w->txtPregBookCallNo, shown);
        txtPregBookCallNo_Click(w);
        w->txtPregBookCallNo->setEditText(shown);
    }
    if (sql.isEmpty())
        return 0;
    gstrSql = sql;
    platform::BusyCursor busy;
    QueryResult found;
    gintRet = DbSelect(sql, found);
    if (gintRet < 0) {
        busy.release();
        ShowDbError();
        return 0;
    }
    basBMFunc::GetBriefMarcInfo(sql, 0);
    busy.release();
    return found.recordCount();
}

void txtPregBookCallNo_Enter(frmCircMain *w)
{
    // The hits are listed letting events run: the desk is busy meanwhile, so a card scanned then loads
    // no other reader for the search to reserve for, and a second Enter starts no second search.
    if (dialogs::refuseWhenBusy(w->m_blnBusy))
        return;
    const dialogs::BusyGuard running(w, w->m_blnBusy);
    try {
        FlexGrid *cell = w->txtPregBookCallNo;
        if (chosenKind(w) == QLatin1String("93")) {
            cell->select(1, 1);
            const QString code = dialogs::cellValue(cell).trimmed();
            if (code.isEmpty())
                return;
            dialogs::setCellValue(cell, basLTMore::ApplyItemBarcodeRules(code, basZE1Main::gintBookBar));
        }
        const int n = CountBookSeekHits(w);
        const QString key = dialogs::cellValue(cell).trimmed().toUpper();
        if (n == 0) {
            ShowMsg(QStringLiteral("IBM001"));
            return;
        }
        frmBookSeek *seek = frmBookSeek::instance();
        const int kind = w->lblCallNo->currentIndex();
        if (kind >= 0 && kind < seek->cboIndex[0]->count()) {
            seek->cboIndex[0]->setCurrentIndex(kind);
            seek->cboIndex_Click(0);
        }
        seek->setValue(0, key);
        for (int i = 1; i < 5; ++i)
            seek->setValue(i, QString());
        seek->intBookSeek();
        if (seek->spdBookLst->maxRows() == 1 && n == 1) {
            seek->cmdOK_Click();  // the search left its single hit chosen
        } else {
            platform::runModal(seek);
        }
    } catch (const RaisedError &e) {
        ReportRuntimeError(e.error());
    } catch (const std::exception &e) {
        ReportRuntimeError(RuntimeError{1000, QString::fromUtf8(e.what()), QStringLiteral("frmCircMain.txtPregBookCallNo_KeyPress")});
    }
}

void txtPregBookCallNo_Click(frmCircMain *w)
{
    FlexGrid *cell = w->txtPregBookCallNo;
    if (cell->rows() < 2 || cell->cols() < 2)
        return;
    cell->select(1, 1);
    cell->editCell();
}

void AttachSearchCell(frmCircMain *w)
{
    FlexGrid *cell = w->txtPregBookCallNo;
    auto enter = [w](int &key) {
        if (key == 13) {
            key = 0;
            txtPregBookCallNo_Enter(w);
        }
    };
    QObject::connect(cell, &FlexGrid::editorKeyPressed, w, enter);
    // also while the cell is not being edited: reached by Tab, or left with its text after a search
    QObject::connect(cell, &FlexGrid::keyPressed, w, [enter](int &key, int) { enter(key); });
    QObject::connect(cell, &FlexGrid::clicked, w, [w] { txtPregBookCallNo_Click(w); });
    dialogs::openCellOnFocus(cell, false);
    // while the hits are listed the cell's own editor takes nothing: a code scanned then is refused whole
    dialogs::refuseInputWhileBusyInside(cell, w->m_blnBusy);
}
}
