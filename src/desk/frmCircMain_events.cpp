// The desk window's own events: toolbar, timers, splitter, pictures, the book panel tab, and the mouse
// behaviour of the book panel, the history, return, violation and reservation grids.
#include "desk/frmCircMain.h"

#include "controls/commandbar.h"
#include "controls/flexgrid.h"
#include "controls/spreadsheet.h"
#include "desk/deskglobals.h"
#include "desk/deskservices.h"
#include "desk/upcalls.h"
#include "platform/inputwait.h"
#include "runtime/basLibCommon.h"
#include "dialogs/frmMaxPic.h"
#include "dialogs/windowkit.h"
#include "platform/modal.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QStatusBar>
#include <QTableView>
#include <QTimer>

using namespace basZE1Main;

// Connects the desk's controls to their handlers and holds those handlers. Signals go straight to
// a method, while focus and raw mouse events pass through eventFilter, which also eats clicks on
// the mouseTargets while the desk is busy. deskBusy() is the shared gate: a running handler, a
// running command or an open dialog makes buttons refuse and timer ticks do nothing. Clicks that
// would leave the focus in a grid start tmrFocus, whose tick puts it back into the input box of
// the current mode. The widgets must exist before connectEvents is called.
void frmCircMain::connectEvents()
{
    for (QWidget *box : std::initializer_list<QWidget *>{txtRedrBarCode, txtLendBookBarCode, txtRetBookBarCode,
                                                         txtSimBarCode, txtPregBookCallNo})
        box->installEventFilter(this);
    // This box contains a view of its own that can take the focus, so it is watched too;
    // eventFilter records the outer box for both.
    txtPregBookCallNo->view()->installEventFilter(this);
    for (QWidget *w : std::initializer_list<QWidget *>{picMove, picShowBook, imgReader, imgRenew, lblCurMoney,
                                                       sbStatusBar})
        w->installEventFilter(this);
    // Without tracking, Qt reports mouse moves only while a button is held, and the tooltip would
    // not be refreshed when the pointer merely passes over.
    lblCurMoney->setMouseTracking(true);
    // Some of these widgets already got the filter above. Qt does not run the same filter twice
    // for one object, so their events are still handled once.
    for (QWidget *w : mouseTargets())
        w->installEventFilter(this);

    // The handler has two overloads; the lambda picks the one that takes the item, which can turn
    // back a refused button.
    connect(tbToolBar, &controls::CommandBar::itemClicked, this,
            [this](controls::CommandBarItem *item) { tbToolBar_ButtonClick(item); });
    connect(cmdBar, &controls::CommandBar::itemClicked, this,
            [this](controls::CommandBarItem *item) { cmdBar_ItemClick(item); });
    connect(tmLink, &QTimer::timeout, this, &frmCircMain::tmLink_Timer);
    connect(tmrReLogin, &QTimer::timeout, this, &frmCircMain::tmrReLogin_Timer);
    connect(cmdSeekBook, &QPushButton::clicked, this, &frmCircMain::cmdSeekBook_Click);
    // Raised by changes made in code as well as by typing, which is why cboPregLoca_Change blocks
    // the signals while it completes the text.
    connect(cboPregLoca, &QComboBox::editTextChanged, this, [this] { cboPregLoca_Change(); });
    connect(tmrFocus, &QTimer::timeout, this, &frmCircMain::tmrFocus_Timer);
    connect(tmrLendDelay, &QTimer::timeout, this, &frmCircMain::tmrLendDelay_Timer);
    connect(tmrDz, &QTimer::timeout, this, &frmCircMain::tmrDz_Timer);
    connect(tmrLend, &QTimer::timeout, this, &frmCircMain::tmrLend_Timer);
    connect(tmrRet, &QTimer::timeout, this, &frmCircMain::tmrRet_Timer);
    connect(tmrSim, &QTimer::timeout, this, &frmCircMain::tmrSim_Timer);
    connect(spdInfo, &controls::SpreadSheet::clicked, this, [this] { spdInfo_Click(); });
    // activated is raised only by the user's choice, so filling the list in code does not start
    // the handler.
    connect(lblCallNo, &QComboBox::activated, this, [this] { lblCallNo_Change(); });

    connect(vsBook, &controls::FlexGrid::clicked, this, &frmCircMain::vsBook_Click);
    connect(vsBook, &controls::FlexGrid::mouseMoved, this, [this] { vsBook_MouseMove(); });
    connect(vsBook, &controls::FlexGrid::doubleClicked, this, &frmCircMain::vsBook_DblClick);
    connect(vsHist, &controls::FlexGrid::clicked, this, &frmCircMain::vsHist_Click);
    connect(vsHist, &controls::FlexGrid::mouseMoved, this, [this] { vsHist_MouseMove(); });
    connect(vsHist, &controls::FlexGrid::doubleClicked, this, &frmCircMain::vsHist_DblClick);
    connect(vsRet, &controls::FlexGrid::clicked, this, &frmCircMain::vsRet_Click);
    connect(vsRet, &controls::FlexGrid::mouseMoved, this, [this] { vsRet_MouseMove(); });
    connect(vsRet, &controls::FlexGrid::mousePressed, this, [this](int button) { vsRet_MouseDown(button); });
    connect(vsVolt, &controls::FlexGrid::clicked, this, &frmCircMain::vsVolt_Click);
    connect(vsPreg, &controls::FlexGrid::clicked, this, &frmCircMain::vsPreg_Click);
}

QList<QWidget *> frmCircMain::mouseTargets() const
{
    // Used both to install the filter and to decide which clicks are eaten. For grids the viewport
    // is listed, because a Qt scroll area receives its mouse events there and not on the outer
    // widget.
    QList<QWidget *> targets{imgReader, imgRenew,     picShowBook, spdInfo->view()->viewport(),
                             cmdPregCancel, cmdSeekBook, lblCallNo};
    for (controls::FlexGrid *grid : {vsLend, vsHist, vsRet, vsVolt, vsPreg, vsBook})
        targets << grid->view()->viewport();
    return targets;
}

namespace {
bool isMouseButtonEvent(QEvent::Type type)
{
    // Moves are left out, so tooltips go on working while the desk is busy.
    return type == QEvent::MouseButtonPress || type == QEvent::MouseButtonRelease
        || type == QEvent::MouseButtonDblClick;
}
}

bool frmCircMain::eventFilter(QObject *watched, QEvent *event)
{
    // A click that reaches a list or a photo while a handler of the desk runs (inside a wait or a
    // loop that lets events in) would open a window or act on a half-made transaction: it is eaten,
    // with a beep at the press.
    if (isMouseButtonEvent(event->type()) && deskBusy() && watched->isWidgetType()
        && mouseTargets().contains(static_cast<QWidget *>(watched))) {
        // Called with true just for its signal to the worker. The release is eaten silently,
        // otherwise one click would be answered twice.
        if (event->type() != QEvent::MouseButtonRelease)
            dialogs::refuseWhenBusy(true);
        return true;
    }
    // No exception may leave an event handler.
    try {
        switch (event->type()) {
        case QEvent::FocusIn:
            // m_objLastBox remembers the input box that last got the focus; other watched widgets
            // leave it unchanged.
            if (watched == txtRedrBarCode || watched == txtLendBookBarCode || watched == txtRetBookBarCode ||
                watched == txtSimBarCode)
                m_objLastBox = static_cast<QWidget *>(watched);
            else if (watched == txtPregBookCallNo || watched == txtPregBookCallNo->view())
                m_objLastBox = txtPregBookCallNo;
            break;
        case QEvent::MouseMove: {
            auto *me = static_cast<QMouseEvent *>(event);
            // Dragging counts only with the left button down. The position is rounded to whole
            // pixels before scaling, so 10.4 becomes 10 and is passed on as 150.
            if (watched == picMove && (me->buttons() & Qt::LeftButton))
                picMove_MouseMove(1, qRound(me->position().y()) * 15);
            else if (watched == lblCurMoney)
                lblCurMoney_MouseMove();
            break;
        }
        case QEvent::MouseButtonPress: {
            auto *me = static_cast<QMouseEvent *>(event);
            // The button is passed as a number: 2 for right, 4 for middle and 1 for the rest.
            // imgReader_MouseDown acts on 2 only.
            if (watched == imgReader)
                imgReader_MouseDown(me->button() == Qt::RightButton ? 2 : me->button() == Qt::MiddleButton ? 4 : 1);
            break;
        }
        case QEvent::MouseButtonRelease:
            if (watched == picMove)
                picMove_MouseUp();
            else if (watched == picShowBook)
                picShowBook_Click();
            break;
        case QEvent::MouseButtonDblClick:
            if (watched == imgReader)
                imgReader_DblClick();
            else if (watched == imgRenew)
                imgRenew_DblClick();
            else if (watched == sbStatusBar)
                sbStatusBar_PanelDblClick();
            break;
        default:
            break;
        }
    } catch (const std::exception &) {
    }
    // Events handled above are still passed on, so the widgets keep their normal behaviour; only
    // the clicks refused at the top stop here.
    return QMainWindow::eventFilter(watched, event);
}

// ---- toolbar and timers ------------------------------------------------------------------------------

bool frmCircMain::deskBusy() const { return m_blnBusy || m_blnCommandRuns || platform::modalOpen(); }

void frmCircMain::tbToolBar_ButtonClick(controls::CommandBarItem *item)
{
    // Tested before the key is passed on, because the overload taking a key has no item whose mark
    // it could turn back.
    if (dialogs::refuseWhenBusy(deskBusy())) {
        item->turnBack();
        return;
    }
    tbToolBar_ButtonClick(item->key());
}

void frmCircMain::tbToolBar_ButtonClick(const QString &key)
{
    if (dialogs::refuseWhenBusy(deskBusy()))
        return;
    const dialogs::BusyGuard running(this, m_blnCommandRuns);
    // A pending tick would otherwise switch the desk back to a lending mode after the worker has
    // just chosen another one.
    tmrLendDelay->stop();
    static const QHash<QString, void (frmCircMain::*)()> modes{
        {QStringLiteral("Lend"), &frmCircMain::pSetLendMode}, {QStringLiteral("Ret"), &frmCircMain::pSetRetMode},
        {QStringLiteral("Renew"), &frmCircMain::pSetRenewMode}, {QStringLiteral("Preg"), &frmCircMain::pSetPregMode},
        {QStringLiteral("SimLend"), &frmCircMain::pSetSimLendMode}};
    // value() gives a null member pointer for an unknown key, so a button that is no mode falls
    // through to the extensions.
    if (const auto mode = modes.value(key)) {
        (this->*mode)();
        markCurrentMode();
    } else {
        upcalls::Call(upcalls::Get().extensions.ExecuteExtensionItem, this, QStringLiteral("%frmMain%\\%MainMenu%"),
                      QStringLiteral("MenuItem"), key);
    }
    pInitFocus();
}

namespace {
// A box that cannot take the focus is skipped silently.
bool tryFocus(QWidget *box)
{
    // isVisibleTo asks whether the box is shown within its window, so a box on a hidden panel is
    // passed over even if it is enabled.
    if (!box || !box->isEnabled() || !box->isVisibleTo(box->window()))
        return false;
    box->setFocus(Qt::OtherFocusReason);
    return true;
}
}

// A tick that comes while the desk is busy, or while a code's keys arrive, does nothing; the timer
// ticks again.
void frmCircMain::tmrFocus_Timer()
{
    if (deskBusy() || platform::scanArriving())
        return;
    switch (m_intMode) {
    case 0:
        // A disabled reader box sends the focus on to the book box. Mode 3 follows the same
        // pattern with the call number box.
        if (txtRedrBarCode->isEnabled())
            tryFocus(txtRedrBarCode);
        else
            tryFocus(txtLendBookBarCode);
        break;
    case 1:
        tryFocus(txtRetBookBarCode);
        break;
    case 2:
        // When gintReNew is 1 the book box gets the focus even though the reader box may be
        // enabled; imgRenew_DblClick switches this value.
        if (gintReNew == 1 || !txtRedrBarCode->isEnabled())
            tryFocus(txtLendBookBarCode);
        else
            tryFocus(txtRedrBarCode);
        break;
    case 3:
        if (txtRedrBarCode->isEnabled())
            tryFocus(txtRedrBarCode);
        else
            tryFocus(txtPregBookCallNo);
        break;
    default:
        tryFocus(txtSimBarCode);
        break;
    }
    // One tick that gets this far is enough, even if no box could take the focus. The early return
    // above leaves the timer running, so a busy desk only postpones the work.
    tmrFocus->stop();
}

void frmCircMain::tmrLendDelay_Timer()
{
    // A dialog open over the desk may be working for the reader on screen; a code being scanned would
    // lose its head with the box. The timer ticks again.
    if (deskBusy() || platform::scanArriving())
        return;
    const platform::HeldInputWatch ticking;
    try {
        // Status 0 goes back to plain lending and any other status to the SimLend mode.
        if (m_intStatus == 0)
            pSetLendMode();
        else
            pSetSimLendMode();
        pInitFocus();
    } catch (const std::exception &) {
    }
    // Placed after the try block, so the reader box is noted and the timer stopped even when the
    // mode change failed; a failure is not repeated at the next tick.
    m_objCurBox = txtRedrBarCode;
    tmrLendDelay->stop();
}

// The keying clocks of the four input boxes: each tick lets pending events run first, so the keys
// already typed are counted before the tick. While the desk is busy a tick lets nothing in: a click
// would otherwise run a command inside the handler's transaction.
void frmCircMain::keyingTick(long &ticks)
{
    if (deskBusy())
        return;
    // The events let in here can destroy the window. ticks refers to one of its members, so it may
    // be counted up only if the window is still there.
    QPointer<frmCircMain> self(this);
    QCoreApplication::processEvents();
    if (self)
        ++ticks;
}

void frmCircMain::tmrDz_Timer() { keyingTick(m_lngRedrTicks); }
void frmCircMain::tmrLend_Timer() { keyingTick(m_lngLendTicks); }
void frmCircMain::tmrRet_Timer() { keyingTick(m_lngRetTicks); }
void frmCircMain::tmrSim_Timer() { keyingTick(m_lngSimTicks); }

// ---- splitter, pictures, tab, counters ---------------------------------------------------------------------

void frmCircMain::picMove_MouseUp() { tmrFocus->start(); }

// The click may have moved the focus into the sheet; the timer brings it back to the input box, so
// the next scanned code lands there.
void frmCircMain::spdInfo_Click() { tmrFocus->start(); }

// The reader's photo enlarged.
void frmCircMain::imgReader_DblClick()
{
    frmMaxPic *big = frmMaxPic::instance();
    dialogs::adopt(big, this, big->windowFlags());
    // A photo that could not be shown leaves the desk's default picture, which is enlarged instead.
    const QPixmap photo = imgReader->pixmap();
    big->imgReader->setPixmap(photo.isNull() ? imgDefaultReader : photo);
    big->show();
    big->raise();
}

void frmCircMain::imgReader_MouseDown(int button)
{
    if (button == 2)
        upcalls::Call(upcalls::Get().readerinfo.ShowRedrInfo, this);
}

void frmCircMain::imgRenew_DblClick()
{
    // The status is tested first, so a double click outside status 2 is ignored without the busy
    // signal.
    if (m_intStatus != 2 || dialogs::refuseWhenBusy(deskBusy()))
        return;
    // Flips between 1 and 0, and any other value becomes 1. pSetRenewMode has to follow, so that
    // the mode is set up with the new value.
    gintReNew = gintReNew == 1 ? 0 : 1;
    pSetRenewMode();
    pInitFocus();
}

void frmCircMain::picShowBook_Click()
{
    m_blnShowBook = !m_blnShowBook;
    // The flag alone moves nothing; the layout has to be computed again to show or hide the panel.
    Form_Resize();
}

void frmCircMain::lblCallNo_Change()
{
    upcalls::Call(upcalls::Get().reservations.txtPregBookCallNo_Click, this);
}

void frmCircMain::lblCurMoney_MouseMove()
{
    // Worked out when the pointer moves over the label, so it follows the current amounts: a
    // maximum of 100 and a current 30 leave 70.
    lblCurMoney->setToolTip(QStringLiteral("剩余保障金额：") + (m_dblMaxMoney - m_dblCurMoney).shortText());
}

// The desk keeps no browser cache of its own here (web pages open in the desktop's browser), so there
// is nothing to clear.
void frmCircMain::sbStatusBar_PanelDblClick() {}

// ---- book panel ------------------------------------------------------------------------------------------

void frmCircMain::vsBook_Click() { tmrFocus->start(); }

void frmCircMain::vsBook_MouseMove()
{
    const int r = vsBook->mouseRow();
    if (r < 0)
        return;
    // Makes the row under the pointer the current one and ends on column 2. vsBook_DblClick tests
    // the grid's current row and column, not the pointer's position.
    vsBook->setRow(r);
    vsBook->setCol(1);
    QString tip = vsBook->text(r, 1) + vsBook->text(r, 2);
    vsBook->setCol(2);
    if (m_intStatus == 0 && m_blnPdaLend)
        tip += QStringLiteral("\r\nPDA借阅，双击条码号可还书");
    vsBook->setToolTipText(tip);
}

void frmCircMain::vsBook_DblClick()
{
    // A return from this panel needs status 0, PDA lending, and row 1 with column 2 as the current
    // cell.
    if (m_intStatus != 0 || !m_blnPdaLend || vsBook->row() != 1 || vsBook->col() != 2)
        return;
    const QString barcode = vsBook->text(1, 2);
    // An empty cell is dropped before the busy test, so it causes no refusal signal.
    if (barcode.isEmpty() || dialogs::refuseWhenBusy(deskBusy()))
        return;
    // Sets m_blnBusy for the return and the reading that follows, so that timers and clicks stay
    // out of both.
    const dialogs::BusyGuard running(this, m_blnBusy);
    txtRetBookBarCode->setText(barcode);
    // The delayed reset of the desk must not come between the return and the new reading of the
    // reader.
    tmrLendDelay->stop();
    upcalls::Call(upcalls::Get().returning.RetBook, -1, this);
    // Has to come after RetBook: reading the reader earlier would show him as he was before the
    // return. With an empty reader box there is nobody to read again.
    if (!txtRedrBarCode->text().isEmpty())
        upcalls::Call(upcalls::Get().readerid.ReadRedr, -1, this);
}

// ---- history grid -------------------------------------------------------------------------------------------

void frmCircMain::vsHist_Click() { tmrFocus->start(); }

void frmCircMain::vsHist_MouseMove()
{
    const int r = vsHist->mouseRow(), c = vsHist->mouseCol();
    if (r < 0 || c < 0)
        return;
    // The cell under the pointer becomes the current one, which is what vsHist_DblClick later
    // compares with the corner cell.
    vsHist->setRow(r);
    vsHist->setCol(c);
    vsHist->setToolTipText(vsHist->text(r, c));
}

void frmCircMain::vsHist_DblClick()
{
    // Only the corner cell 0,0 switches the layout; a double click elsewhere just sends the focus
    // back.
    if (vsHist->row() != 0 || vsHist->col() != 0) {
        tmrFocus->start();
        return;
    }
    // Layout 1 is the state to collapse from: it goes to 0 with "▲" in the corner, and any other
    // value goes to 1 with "▼".
    const bool collapse = m_intHistLayout == 1;
    placeHistoryGrids(collapse);
    m_intHistLayout = collapse ? 0 : 1;
    vsHist->setRow(0);
    vsHist->setCol(0);
    vsHist->setText(0, 0, collapse ? QStringLiteral("▲") : QStringLiteral("▼"));
    // Called after m_intHistLayout and the grids have their new state, so that the reader panel is
    // laid out for it.
    LayoutReaderInfo();
    tmrFocus->start();
}

// ---- return, violation and reservation grids ------------------------------------------------------------------

void frmCircMain::vsRet_Click()
{
    vsRet->setToolTipText(vsRet->currentText());
    tmrFocus->start();
}

void frmCircMain::vsRet_MouseMove()
{
    // Row 0 alone does not count as content, so the hint appears only when a row follows it.
    vsRet->setToolTipText(vsRet->rows() > 1 ? QStringLiteral("单击鼠标右键可查看相应图书信息") : QString());
}

void frmCircMain::vsRet_MouseDown(int button)
{
    const int row = vsRet->dataRow();
    // Only the right button counts, and only in status 1 or 4. A negative row means there is no
    // data row to look up.
    if (button != 2 || (m_intStatus != 1 && m_intStatus != 4) || row < 0)
        return;
    // The window is opened by record number, so the text in column 1 is converted first.
    const QString marcRecNo = basLTMore::GetMarcRecNo(0, vsRet->text(row, 1));
    upcalls::Call(upcalls::Get().iteminfo.ShowBookInfo, this, upcalls::ItemWindowArgs{marcRecNo, {}, {}});
}

void frmCircMain::vsVolt_Click() { vsVolt->setToolTipText(vsVolt->currentText()); }

void frmCircMain::vsPreg_Click()
{
    int selected = 0;
    // Starts at 1 to leave out the heading row. With rows 2 and 3 selected the count is 2 and the
    // cancel button is enabled; with only row 0 selected it stays 0 and the button is disabled.
    for (int r = 1; r < vsPreg->rows(); ++r)
        if (vsPreg->isRowSelected(r))
            ++selected;
    cmdPregCancel->setEnabled(selected > 0 && vsPreg->rows() > 1);
}
