// The desk modes: the five mode procedures with their right checks and resets, and the mode switch.
#include "desk/frmCircMain.h"

#include "controls/commandbar.h"
#include "controls/flexgrid.h"
#include "desk/deskglobals.h"
#include "desk/frmAdmAuth.h"
#include "desk/vbval.h"
#include "controls/inputhelpers.h"
#include "controls/labelpicture.h"
#include "runtime/basLibCommon.h"
#include "runtime/fileutil.h"
#include "runtime/textutil.h"

#include <QComboBox>
#include <QDate>
#include <QDateEdit>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

using namespace basLibCommon;
using namespace basZE1Main;

namespace {
// Both values have three equal colour bytes, so they read the same whether red or blue comes
// first.
constexpr controls::VbColor kBoxEnabled = 0xFFFFFF;
constexpr controls::VbColor kBoxDisabled = 0xC0C0C0;

// Only the Base role of a copy of the box's own palette changes, so its text and other colours
// stay as they were.
void setBoxColour(QLineEdit *box, controls::VbColor colour)
{
    QPalette pal = box->palette();
    pal.setColor(QPalette::Base, controls::toQColor(colour));
    box->setPalette(pal);
}

// The position in this list is the mode number used by m_intMode and pSetCircMode: 0 is mnuLend, 4
// is mnuSimLend. Reordering it would mark the wrong menu item.
const QStringList &modeMenuKeys()
{
    static const QStringList keys{QStringLiteral("mnuLend"), QStringLiteral("mnuRet"), QStringLiteral("mnuRenew"),
                                  QStringLiteral("mnuPreg"), QStringLiteral("mnuSimLend")};
    return keys;
}

// Runs parallel to modeMenuKeys(). markCurrentMode() takes its loop bound from that list and
// indexes this one with it, so both must keep the same length and order.
const QStringList &modeButtonKeys()
{
    static const QStringList keys{QStringLiteral("Lend"), QStringLiteral("Ret"), QStringLiteral("Renew"),
                                  QStringLiteral("Preg"), QStringLiteral("SimLend")};
    return keys;
}

// Runs one step; a step that fails is skipped and the next one runs.
template <class F> void step(F f)
{
    // Only ControlError is swallowed; any other exception still leaves the caller. Whatever
    // followed the throwing statement inside f is skipped too, so a step should hold work that may
    // be lost together.
    try {
        f();
    } catch (const controls::ControlError &) {
    }
}
}

// A key with no item on the bar counts as unchecked.
bool frmCircMain::menuChecked(const QString &key) const
{
    controls::CommandBarItem *item = cmdBar->item(key);
    return item && item->checked();
}

// Each label is resized after its text is set, because the zeroed text may be shorter or longer
// than the last one. The money label is zeroed but left hidden, and the credit label shows only
// while credit points are on.
void frmCircMain::resetCounterLabels()
{
    lblCurLended->setText(QStringLiteral("借阅册数(当前/最大)：0/0"));
    lblCurLended->adjustSize();
    lblCurLended->show();
    lblCurCredit->setText(QStringLiteral("当前积分：0"));
    lblCurCredit->adjustSize();
    lblCurCredit->setVisible(basLTMore::CreditPointsOn());
    lblCurMoney->setText(QStringLiteral("借阅总价(当前/最大)：0/0"));
    lblCurMoney->adjustSize();
    lblCurMoney->hide();
}

// Drops an authorisation given in the previous mode, held on the shared frmAdmAuth instance. With
// rereadSwitch false, m_blnCheckAdmAuth keeps its earlier value.
void frmCircMain::resetOverride(bool rereadSwitch)
{
    frmAdmAuth *adm = frmAdmAuth::instance();
    adm->m_blnAdmAuth = false;
    if (rereadSwitch)
        adm->m_blnCheckAdmAuth = menuChecked(QStringLiteral("mnuUseAdm"));
}

// The right check comes before any change, so a refused worker stays in the current mode with its
// screen untouched. The other mode procedures follow the same order.
void frmCircMain::pSetLendMode()
{
    if (!CheckModuleRight(QStringLiteral("4001"), 0, true))
        return;
    // Wrapped in step() so that a control error in the labels does not keep the desk from entering
    // lend mode.
    step([&] { resetCounterLabels(); });
    tmrLendDelay->stop();
    step([&] { resetOverride(true); });
    gstrCurCertId.clear();
    m_strLastRetCertId.clear();
    m_lngLendTicks = 0;
    step([&] { pSetCircMode(0); });
}

void frmCircMain::pSetRetMode()
{
    if (!CheckModuleRight(QStringLiteral("4002"), 0, true))
        return;
    resetCounterLabels();
    tmrLendDelay->stop();
    resetOverride(true);
    // Must be set before pSetCircMode(1), which shows or hides fraCloseRet by this flag.
    m_blnCloseRet = menuChecked(QStringLiteral("mnuCloseRet"));
    // The first ten characters are parsed as a day and the picker is set to the day before: 1 May
    // gives 30 April. Text that is no valid day leaves the picker as it was.
    const QDate server = basLibCommon::DayOfText(GetSysInfo(1).toString().left(10));
    if (server.isValid())
        dtpCloseRet->setDate(server.addDays(-1));
    pSetCircMode(1);
}

void frmCircMain::pSetRenewMode()
{
    if (!CheckModuleRight(QStringLiteral("4003"), 0, true))
        return;
    resetOverride(true);
    resetCounterLabels();
    tmrLendDelay->stop();
    m_strLastRetCertId.clear();
    pSetCircMode(2);
    // Names the box that pSetCircMode(2) has just enabled, so this test on gintReNew must agree
    // with the one in its renew case.
    m_objLastBox = gintReNew == 1 ? static_cast<QWidget *>(txtLendBookBarCode) : txtRedrBarCode;
}

void frmCircMain::pSetPregMode()
{
    if (!CheckModuleRight(QStringLiteral("4004"), 0, true))
        return;
    tmrLendDelay->stop();
    // This mode hides the counters instead of zeroing them; the other four call
    // resetCounterLabels(), which brings the lending counter back.
    lblCurLended->hide();
    lblCurCredit->hide();
    lblCurMoney->hide();
    resetOverride(false);
    m_strLastRetCertId.clear();
    pSetCircMode(3);
}

void frmCircMain::pSetSimLendMode()
{
    if (!CheckModuleRight(QStringLiteral("4034"), 0, true))
        return;
    m_blnSimNoReader = true;
    step([&] { resetCounterLabels(); });
    tmrLendDelay->stop();
    step([&] { resetOverride(true); });
    step([&] { pSetCircMode(4); });
    // Comes after the switch, since pSetCircMode() first hides this box, shows it again in case 4
    // and ends by placing the focus itself.
    focusInputBox(txtSimBarCode);
}

// Only sets marks. The marks of the previous mode must already be cleared, as pSetCircMode() does
// beforehand.
void frmCircMain::markMode(const QString &menuKey, const QString &buttonKey)
{
    if (controls::CommandBarItem *item = cmdBar->item(menuKey))
        item->setChecked(true);
    if (controls::CommandBarItem *button = tbToolBar->item(buttonKey))
        button->setChecked(true);
}

// Brings all marks in line with m_intMode without resetting the screen: with mode 2, the renew
// item and button are checked and the other four of each are unchecked.
void frmCircMain::markCurrentMode()
{
    for (int i = 0; i < modeMenuKeys().size(); ++i) {
        if (controls::CommandBarItem *item = cmdBar->item(modeMenuKeys()[i]))
            item->setChecked(i == m_intMode);
        if (controls::CommandBarItem *button = tbToolBar->item(modeButtonKeys()[i]))
            button->setChecked(i == m_intMode);
    }
}

// Cutting the grid to one row drops the listed loans, and the sequence number restarts with it so
// that numbering matches the emptied list.
void frmCircMain::resetLoanGrid()
{
    vsLend->setRows(1);
    vsLend->setRow(0);
    vsLend->setCol(0);
    m_intLendSeq = 0;
    vsLend->setText(0, 0, QString());
}

// Works by hiding everything and then showing what the new mode needs, so the result does not
// depend on the mode before. It checks no rights; the callers do. A number outside 0 to 4 still
// becomes m_intMode, but shows no mode controls and leaves m_intStatus alone.
void frmCircMain::pSetCircMode(int intMode)
{
    // 1. The screen of the previous reader goes; so does the PDA loan the book panel showed.
    pClearInfoPanel();

    // 2. Marks.
    const QStringList &menuKeys = modeMenuKeys();
    const QStringList &buttonKeys = modeButtonKeys();
    cmdBar->setRedraw(false);
    for (const QString &key : menuKeys)
        if (controls::CommandBarItem *item = cmdBar->item(key))
            item->setChecked(false);
    if (controls::CommandBarItem *print = cmdBar->item(QStringLiteral("mnuPrintLst")))
        print->setVisible(false);
    cmdBar->setRedraw(true);
    tbToolBar->setRedraw(false);
    for (const QString &key : buttonKeys)
        if (controls::CommandBarItem *button = tbToolBar->item(key))
            button->setChecked(false);
    tbToolBar->setRedraw(true);

    // 3, 4. Pictures.
    const QString female = mUtility::SetPathSlash(LocalPath(gstrPath[2]), true) + QStringLiteral("female.jpg");
    // With no folder set, no file there, or a file that cannot be read as a picture, imgRedrInput
    // keeps the picture it has.
    if (!gstrPath[2].isEmpty() && mUtility::FileExists(female)) {
        QPixmap pm(female);
        if (!pm.isNull())
            imgRedrInput->setPixmap(pm);
    }
    controls::showPicture(imgReader, imgDefaultReader);
    controls::showPicture(imgBook, imgDefaultBook);

    // 5. Every control of every mode goes.
    imgRedrInput->hide();
    txtRedrBarCode->hide();
    imgBookInput->hide();
    picInput->setEnabled(true);
    // A control added to any mode must also go into one of these hide lists, or it stays on screen
    // after switching away.
    for (QWidget *w : std::initializer_list<QWidget *>{imgLend, imgRet, imgRenew, imgPreg, lblSimLend, lblSimRet,
                                                       fraCloseRet, lblRedr, lblBook, txtLendBookBarCode})
        w->hide();
    txtRedrBarCode->setEnabled(false);
    setBoxColour(txtRedrBarCode, kBoxDisabled);
    for (QWidget *w : std::initializer_list<QWidget *>{txtSimBarCode, txtRetBookBarCode, lblCallNo, txtPregBookCallNo,
                                                       lblLoca, cboPregLoca, cmdPregCancel, cmdSeekBook, vsRet, vsVolt,
                                                       vsPreg, vsLend, vsHist})
        w->hide();

    // 6, 7.
    m_intMode = intMode;
    for (controls::FlexGrid *grid : {vsLend, vsHist, vsRet, vsPreg, vsBook})
        SetCtlFont(grid);

    // 8. The mode's own controls.
    auto readerBoxOn = [&] {
        // Undoes the disabling and grey colour set above, and empties the box for a new reader.
        txtRedrBarCode->show();
        txtRedrBarCode->setEnabled(true);
        setBoxColour(txtRedrBarCode, kBoxEnabled);
        txtRedrBarCode->clear();
    };
    switch (intMode) {
    case 0:
        markMode(menuKeys[0], buttonKeys[0]);
        imgRedrInput->show();
        lblRedr->show();
        lblBook->show();
        imgLend->show();
        readerBoxOn();
        txtLendBookBarCode->show();
        // Lend mode begins with the reader box open and the book box closed. pImportBarFile()
        // relies on this: in mode 0 an enabled reader box means no reader has been entered, and
        // the import is refused.
        txtLendBookBarCode->setEnabled(false);
        vsLend->show();
        vsLend->setColHidden(11, false);
        resetLoanGrid();
        vsHist->show();
        m_intStatus = 0;
        break;
    case 1:
        markMode(menuKeys[1], buttonKeys[1]);
        imgBookInput->show();
        imgRet->show();
        fraCloseRet->setVisible(m_blnCloseRet);
        txtRetBookBarCode->show();
        resetLoanGrid();
        // Both grids were hidden above, so exactly one of them shows the returns.
        if (gintShowBook == 1)
            vsLend->show();
        else
            vsRet->show();
        vsHist->show();
        m_intStatus = 1;
        break;
    case 2:
        markMode(menuKeys[2], buttonKeys[2]);
        lblRedr->show();
        lblBook->show();
        imgRenew->show();
        txtRedrBarCode->show();
        txtRedrBarCode->clear();
        txtLendBookBarCode->show();
        // With gintReNew at 1, renewal starts from the book barcode and the reader box is only for
        // display; otherwise the reader comes first and the book box starts disabled.
        if (gintReNew == 1) {
            imgBookInput->show();
            txtRedrBarCode->setEnabled(false);
            setBoxColour(txtRedrBarCode, kBoxDisabled);
            txtLendBookBarCode->setEnabled(true);
        } else {
            imgRedrInput->show();
            readerBoxOn();
            txtLendBookBarCode->setEnabled(false);
        }
        vsLend->show();
        vsHist->show();
        resetLoanGrid();
        m_intStatus = 2;
        break;
    case 3:
        markMode(menuKeys[3], buttonKeys[3]);
        imgRedrInput->show();
        lblRedr->show();
        lblCallNo->show();
        imgPreg->show();
        cmdPregCancel->show();
        cmdPregCancel->setEnabled(false);
        cmdSeekBook->show();
        cmdSeekBook->setEnabled(false);
        readerBoxOn();
        txtPregBookCallNo->show();
        // A control error on this cell is passed over, so the rest of the mode is still set up.
        step([&] { txtPregBookCallNo->setText(1, 1, QString()); });
        txtPregBookCallNo->setEnabled(false);
        vsPreg->show();
        vsPreg->setRows(1);
        vsPreg->setSelectionMode(controls::FlexGrid::SelListBox);
        vsHist->show();
        m_intStatus = 3;
        break;
    case 4:
        markMode(menuKeys[4], buttonKeys[4]);
        imgRedrInput->show();
        lblSimLend->show();
        txtSimBarCode->show();
        txtSimBarCode->setEnabled(true);
        txtSimBarCode->clear();
        vsLend->show();
        vsLend->setColHidden(11, false);
        resetLoanGrid();
        vsHist->show();
        m_intStatus = 4;
        break;
    default:
        break;
    }

    // The print item was hidden above for all modes; only lend, return and renew bring it back.
    if (intMode >= 0 && intMode <= 2)
        if (controls::CommandBarItem *print = cmdBar->item(QStringLiteral("mnuPrintLst")))
            print->setVisible(true);

    // 9.
    vsBook->update();
    // Placed last because a disabled box cannot take the focus, and which boxes are enabled is
    // settled only after the switch.
    pInitFocus();
    update();
}
