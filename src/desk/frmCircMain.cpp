#include "desk/frmCircMain.h"

#include "controls/flexgrid.h"
#include "controls/spreadsheet.h"
#include "desk/deskglobals.h"
#include "controls/inputhelpers.h"
#include "desk/frmAdmAuth.h"
#include "desk/upcalls.h"
#include "desk/vbval.h"
#include "runtime/basCodeFunc.h"
#include "platform/modal.h"
#include "platform/modalowner.h"
#include "platform/sound.h"
#include "platform/windowfinder.h"
#include "runtime/basLibCommon.h"
#include "runtime/forms.h"
#include "runtime/marc/marcidxpara.h"
#include "dialogs/searchrows.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>

using namespace basLibCommon;
using namespace basZE1Main;

namespace {
frmCircMain *g_instance = nullptr;
}

frmCircMain *frmCircMain::instance()
{
    if (!g_instance)
        g_instance = new frmCircMain;
    return g_instance;
}

bool frmCircMain::exists() { return g_instance != nullptr; }

void frmCircMain::unload()
{
    delete g_instance;
    g_instance = nullptr;
}

frmCircMain::frmCircMain(QWidget *parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("frmCircMain"));
    buildControls();
    connectEvents();
    Form_Load();
    tmLink->start();
    platform::publishWindow(this, windowTitle());
    platform::setMainWindow(this);
    for (const auto &loaded : upcalls::Get().loaded)
        loaded(this);
}

frmCircMain::~frmCircMain()
{
    if (g_instance == this)
        g_instance = nullptr;
}

void frmCircMain::Form_Load()
{
    setWindowTitle(QStringLiteral("澄枢文献信息服务系统Tarvex%1.%2 - zovi").arg(ZOVI_VERSION_MAJOR).arg(ZOVI_VERSION_MINOR));
    lblShowBook->setText(QStringLiteral("\n书\n\n刊\n\n信\n\n息"));
    m_blnShowBook = true;
    m_intHistState = 1;
    m_lngLinkTicks = 0;
}

int frmCircMain::ScaleWidth() const { return m_client->width() * 15; }
int frmCircMain::ScaleHeight() const { return m_client->height() * 15; }

// ---- desk controls ---------------------------------------------------------------------------------

void frmCircMain::resetListGrid(controls::FlexGrid *grid, int col0Width)
{
    grid->setRows(1);
    grid->setFixedRows(1);
    grid->setFixedCols(0);
    grid->setRow(0);
    grid->setCol(0);
    grid->setText(0, 0, grid == vsHist ? QStringLiteral("▼") : QString());
    grid->setColWidth(0, col0Width);
    grid->setRowHeight(0, 330);
    grid->setCell(controls::FlexGrid::CellAlignment, 0, 0, -1, -1, controls::FlexGrid::CenterCenter);
    grid->setFocusRect(false);
    grid->setHighLight(0);
    grid->setRedraw(controls::FlexGrid::RedrawOn);
    grid->setSelectionMode(controls::FlexGrid::SelByRow);
    grid->setExtendLastCol(true);
}

void frmCircMain::pInitDeskControls()
{
    try {
        vsInfo->setGridLines(controls::FlexGrid::LinesNone);
        vsInfo->setHighLight(0);
        for (controls::FlexGrid *grid : {vsLend, vsRet, vsVolt, vsPreg, vsHist})
            resetListGrid(grid, grid == vsHist ? 700 : 400);
        vsLend->setColHidden(7, true);

        // Rebuilt at every login, so a re-login does not list the locations twice.
        cboPregLoca->clear();
        const QString here = GetSysInfo(3).toString();
        const QueryResult &loca = basCodeFunc::gvarOperLoca;
        for (int row = 2; row < loca.recordCount() + 2; ++row) {
            cboPregLoca->addItem(loca.text(row, 1));
            if (loca.text(row, 0) == here)
                cboPregLoca->setCurrentIndex(cboPregLoca->count() - 1);
        }

        lblCallNo->clear();
        int callNo = -1;
        const int kinds = std::min<int>(basBMFunc::gintIndexFieldCount, basBMFunc::gudtIndexField.size());
        for (int i = 0; i < kinds; ++i) {
            lblCallNo->addItem(basBMFunc::gudtIndexField[i].Caption);
            if (callNo < 0 && basBMFunc::gudtIndexField[i].Caption == QStringLiteral("索书号"))
                callNo = lblCallNo->count() - 1;
        }
        if (lblCallNo->count() > 0)
            lblCallNo->setCurrentIndex(callNo >= 0 ? callNo : 0);

        dialogs::setCellValue(txtPregBookCallNo, QString());
        txtPregBookCallNo->resize(txtPregBookCallNo->width(), 300 / 15);
        InitInputGrid(txtPregBookCallNo);

        vsBook->setRows(12);
        vsBook->setFixedRows(12);
        vsBook->setFixedCols(vsBook->cols());
        vsBook->setColHidden(0, true);
        vsBook->setRowHidden(0, true);
        vsBook->setFocusRect(false);
        vsBook->setHighLight(0);

        resetListGrid(vsVolt, 400);

        frmAdmAuth::instance();

        tmrLendDelay->setInterval(static_cast<int>(basLTMore::SysParaNumber(5)));
        tmrLendDelay->stop();
        gstrSeekRedrCertId.clear();

        gdblReLoginHours = basLTMore::SysParaNumber(72);
        if (gdblReLoginHours > 0) {
            glngReLoginTicks = 0;
            tmrReLogin->start();
        }
    } catch (const controls::ControlError &e) {
        ReportRuntimeError({e.number(), e.text(), QStringLiteral("pInitDeskControls")});
    }
}

// ---- focus -----------------------------------------------------------------------------------------

// A focus request on a hidden or disabled box does nothing, as on the original window.
void frmCircMain::focusInputBox(QWidget *box)
{
    if (!box || !box->isEnabled() || !box->isVisibleTo(box->window()))
        return;
    box->setFocus(Qt::OtherFocusReason);
    // A box of a window that is not active takes no keys: the desk is made the active window again
    // when another window of the program took the keyboard. Only a handler of the worker's own input at
    // the desk does so: a timer leaves the keyboard in a window the worker turned to, and a modal window
    // or another program in front keeps it.
    if (!(m_blnBusy || m_blnCommandRuns) || box->window() != this || platform::modalOpen()
        || QApplication::activeModalWidget() || !isVisible() || isMinimized())
        return;
    const QWidget *active = QApplication::activeWindow();
    if (active && active != this)
        activateWindow();
}

void frmCircMain::pInitFocus()
{
    switch (m_intMode) {
    case 0:
    case 3:
        txtLendBookBarCode->clear();
        txtRedrBarCode->clear();
        focusInputBox(txtRedrBarCode);
        break;
    case 1:
        txtRetBookBarCode->clear();
        focusInputBox(txtRetBookBarCode);
        break;
    case 2:
        txtLendBookBarCode->clear();
        if (gintReNew == 1) {
            focusInputBox(txtLendBookBarCode);
        } else {
            txtRedrBarCode->clear();
            focusInputBox(txtRedrBarCode);
        }
        break;
    case 4:
        txtSimBarCode->clear();
        focusInputBox(txtSimBarCode);
        break;
    default:
        break;
    }
}

bool frmCircMain::HasRight(const QString &code, int kind) const
{
    if (gstrWkrNo == QLatin1String("ROOT"))
        return true;
    switch (kind) {
    case 0:
        for (int row = 2; row < gvarUserAuth.recordCount() + 2; ++row)
            if (gvarUserAuth.text(row, 0) == code)
                return true;
        return false;
    case 4:
        return true;
    case 5:
        return gblnWkrCode2;
    default:
        return false;
    }
}

void frmCircMain::pClearInfoPanel()
{
    const int lastCol = spdInfo->maxCols();
    for (int row = 1; row <= spdInfo->maxRows(); ++row)
        for (int j = 1; j + 2 <= lastCol; j += 3)
            spdInfo->setText(j + 1, row, QString());
    for (int row = 1; row < vsBook->rows(); ++row)
        vsBook->setText(row, 2, QString());
    m_blnPdaLend = false;
}

// ---- closing -----------------------------------------------------------------------------------------

bool frmCircMain::Form_QueryUnload()
{
    if (ShowMsg(QStringLiteral("QCM500")) != 1)
        return false;
    // The program's windows only: menus, tooltips and the like belong to the toolkit. A notice or wait
    // box on screen is a window of ours too, so it fades or closes before the program ends.
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (QWidget *w : windows) {
        const Qt::WindowType type = w->windowType();
        const bool shownBox = w->isVisible() && (type == Qt::Window || type == Qt::Dialog || type == Qt::Tool);
        if (w == this || (!qobject_cast<QDialog *>(w) && !qobject_cast<QMainWindow *>(w) && !shownBox))
            continue;
        QWidget *form = w;
        UnloadForm(form);
    }
    return true;
}

void frmCircMain::closeEvent(QCloseEvent *event)
{
    // The close box or Alt+F4 while a handler of the desk runs (an import between two lines, a wait for
    // a lock or a server) is refused as any other input then: a logout under the handler would unload
    // the windows it works in and leave it lending after the logout line.
    if (!IsUnloading(this) && !m_blnExitCommand && (m_blnBusy || m_blnCommandRuns || m_blnImporting)) {
        platform::beep();
        event->ignore();
        return;
    }
    if (!IsUnloading(this) && !Form_QueryUnload()) {
        event->ignore();
        return;
    }
    event->accept();
    Form_Unload();
    // The desk is the last window: with it gone the program ends.
    if (g_instance == this)
        g_instance = nullptr;
    deleteLater();
}
