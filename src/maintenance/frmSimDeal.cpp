/*
 * Looks up one copy by barcode or property number, shows it, and then moves it, changes its state
 * or resets its current location. Enter in txtBar runs txtBar_Enter, then scan, which fills m_copy
 * and calls showCopy; the action buttons work on m_copy and the choices in the lists. With
 * chkCurLoca ticked, scan goes straight on to quickReset instead of enabling the buttons. The
 * handlers that reach the database share m_busy and leave the writing to TransferCopy and
 * RecoverCurLoca.
 */
#include "maintenance/frmSimDeal.h"

#include "circ/barcoderules.h"
#include "controls/flexgrid.h"
#include "controls/inputhelpers.h"
#include "desk/deskglobals.h"
#include "desk/frmCircMain.h"
#include "platform/modal.h"
#include "platform/settingsstore.h"
#include "platform/sound.h"
#include "runtime/basCodeFunc.h"
#include "runtime/basLibCommon.h"
#include "dialogs/dialogutil.h"
#include "dialogs/windowkit.h"
#include "runtime/marc/MarcRecord.h"
#include "runtime/marc/marcdisplay.h"
#include "runtime/raisederror.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QResizeEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QToolTip>
#include <QVBoxLayout>

using controls::FlexGrid;
using namespace basLibCommon;

namespace {
// The first entry means no change and must stay first: cmdOK_Click looks up a new code only when
// the index is above 0. The other names are handed to GetBookStatCode as they stand.
const char *const kStates[] = {"不变", "可借", "非可借", "阅览", "业务用书", "保留本", "分馆藏书", "丢失", "声明丢失", "停借"};
const QString kApp = QStringLiteral("zovi");

QComboBox *list(QWidget *parent, const char *name)
{
    auto *box = new QComboBox(parent);
    box->setObjectName(QString::fromLatin1(name));
    return box;
}
}

frmSimDeal::frmSimDeal(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmSimDeal"));
    setWindowTitle(QStringLiteral("单本书刊调拨"));

    cboBook = list(this, "cboBook");
    txtBar = new QLineEdit(this);
    txtBar->setObjectName(QStringLiteral("txtBar"));
    // a barcode or a property number: the scanner's keys reach the box as they are
    basLibCommon::DeclareBox(txtBar, basLibCommon::BoxTakes::Code);
    chkCurLoca = new QCheckBox(QStringLiteral("快速扫码恢复书刊当前所在地"), this);
    chkCurLoca->setObjectName(QStringLiteral("chkCurLoca"));
    chkCurLoca->setToolTip(QStringLiteral("恢复书刊当前所在地为书刊馆藏地"));

    fraInfo = new QGroupBox(QStringLiteral("书刊信息"), this);
    fraInfo->setObjectName(QStringLiteral("fraInfo"));
    vsBook = new FlexGrid(fraInfo);
    vsBook->setObjectName(QStringLiteral("vsBook"));
    // Rows 1, 3 and 5 hold text and the even rows are spacers. Columns run in threes of spacer,
    // label and value, so labels stand in 1, 4 and 7, values in 2, 5 and 8, and column 9 is a last
    // spacer.
    vsBook->setRows(7);
    vsBook->setCols(10);
    vsBook->setFixedRows(0);
    vsBook->setFixedCols(0);
    vsBook->setGridLines(FlexGrid::LinesNone);
    vsBook->setBackColorBkg(0xC0C0C0);
    vsBook->setSheetBorder(0xC0C0C0);
    const char *const labels[3][3] = {{"题    名：", " I S B N：", "财 产 号："},
                                      {"责 任 者：", "索 书 号：", "条 码 号："},
                                      {"出 版 社：", "出 版 年：", "馆 藏 地："}};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            vsBook->setText(1 + 2 * r, 1 + 3 * c, QString::fromUtf8(labels[r][c]));
    // numbers (barcode, year) read left like the texts beside them
    for (int c = 2; c < 10; c += 3)
        vsBook->setColAlignment(c, FlexGrid::LeftCenter);
    layoutBook();
    for (int r = 0; r < 7; r += 2)
        vsBook->setRowHeight(r, 200);
    (new QVBoxLayout(fraInfo))->addWidget(vsBook);
    connect(vsBook, &FlexGrid::mouseMoved, this, [this](int, int, int, int) {
        if (vsBook->mouseRow() < 0 || vsBook->mouseCol() < 0)
            return;
        vsBook->setRow(vsBook->mouseRow());
        vsBook->setCol(vsBook->mouseCol());
        vsBook->setToolTipText(vsBook->text(vsBook->mouseRow(), vsBook->mouseCol()));
    });

    fraDeal = new QGroupBox(this);
    fraDeal->setObjectName(QStringLiteral("fraDeal"));
    cboLoca_Src = list(fraDeal, "cboLoca_Src");
    cboLoca_Dst = list(fraDeal, "cboLoca_Dst");
    cboStat_Src = list(fraDeal, "cboStat_Src");
    cboStat_Dst = list(fraDeal, "cboStat_Dst");
    cboCur_Src = list(fraDeal, "cboCur_Src");
    cboCur_Dst = list(fraDeal, "cboCur_Dst");
    // the source lists only show what the scan found
    cboStat_Src->setEditable(true);
    basLibCommon::DeclareBox(cboStat_Src, basLibCommon::BoxTakes::Text);
    for (QComboBox *shown : {cboLoca_Src, cboStat_Src, cboCur_Src})
        shown->setEnabled(false);
    auto *deal = new QGridLayout(fraDeal);
    const QPair<const char *, QComboBox *> rows[3][2] = {{{"原馆藏地：", cboLoca_Src}, {"新馆藏地：", cboLoca_Dst}},
                                                         {{"原书刊状态：", cboStat_Src}, {"新书刊状态：", cboStat_Dst}},
                                                         {{"现所在地：", cboCur_Src}, {"新所在地：", cboCur_Dst}}};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 2; ++c) {
            deal->addWidget(new QLabel(QString::fromUtf8(rows[r][c].first), fraDeal), r, 2 * c);
            deal->addWidget(rows[r][c].second, r, 2 * c + 1);
        }

    cmdCurLoca = dialogs::plainButton(QStringLiteral("恢复所在地"), this, QStringLiteral("cmdCurLoca"));
    cmdOK = dialogs::plainButton(QStringLiteral("调拨(&D)"), this, QStringLiteral("cmdOK"));
    cmdCancel = dialogs::plainButton(QStringLiteral("退出(&E)"), this, QStringLiteral("cmdCancel"));

    auto *top = new QHBoxLayout;
    top->addWidget(cboBook);
    top->addWidget(txtBar, 1);
    top->addWidget(chkCurLoca);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdCurLoca);
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(fraInfo, 1);
    layout->addWidget(fraDeal);
    layout->addLayout(buttons);
    resize(10200 / 15, 5600 / 15);

    // Opening
    bool ok = false;
    // The saved value is a position in the location list, not a code. A text that is no number
    // makes toShort answer 0, which would select the first location, so a failed conversion is
    // turned into -1.
    m_intDealLoca = platform::GetSetting(kApp, QStringLiteral("Settings"), QStringLiteral("DealLoca"), QStringLiteral("-1"))
                        .trimmed()
                        .toShort(&ok);
    if (!ok)
        m_intDealLoca = -1;
    const QueryResult &loca = basCodeFunc::gvarOperLoca;
    for (QComboBox *box : {cboLoca_Src, cboLoca_Dst, cboCur_Src, cboCur_Dst}) {
        box->clear();
        // Records start at row 2 of a QueryResult, with the code in column 0 and the name in
        // column 1. List position i therefore stands for record i, and locationCode and showCopy
        // rely on this order.
        for (int i = 0; i < loca.recordCount(); ++i)
            box->addItem(loca.text(i + 2, 1));
        // A QComboBox selects its first item by itself when an empty list is filled, so the
        // selection is cleared explicitly.
        box->setCurrentIndex(-1);
    }
    if (m_intDealLoca >= 0 && m_intDealLoca < cboLoca_Dst->count()) {
        cboLoca_Dst->setCurrentIndex(m_intDealLoca);
        cboCur_Dst->setCurrentIndex(m_intDealLoca);
    }
    cboBook->addItems({QStringLiteral("条码号："), QStringLiteral("财产号：")});
    cboBook->setCurrentIndex(0);
    for (const char *s : kStates)
        cboStat_Dst->addItem(QString::fromUtf8(s));
    cboStat_Dst->setCurrentIndex(0);
    chkCurLoca->setChecked(false);
    chkCurLoca->setEnabled(CheckModuleRight(QStringLiteral("4095"), 0, false));
    cmdOK->setEnabled(false);
    cmdCurLoca->setEnabled(false);

    txtBar->installEventFilter(this);
    connect(cmdOK, &QPushButton::clicked, this, &frmSimDeal::cmdOK_Click);
    connect(cmdCurLoca, &QPushButton::clicked, this, &frmSimDeal::cmdCurLoca_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmSimDeal::cmdCancel_Click);
    connect(chkCurLoca, &QCheckBox::clicked, this, &frmSimDeal::chkCurLoca_Click);
    // the next scan replaces the last code in the box, whatever was clicked before
    dialogs::onEachActivation(this, [this] {
        txtBar->selectAll();
        txtBar->setFocus(Qt::ActiveWindowFocusReason);
    });

    if (frmCircMain::exists())
        setWindowIcon(frmCircMain::instance()->windowIcon());
    CenterForm(this, 0);
}

// Works in twips, 15 to a pixel. A grid 650 pixels wide gives 9750 twips, less 4150 leaves 5600,
// and each value column gets 1867. A very narrow grid would give a negative width, which qMax
// turns into 0.
void frmSimDeal::layoutBook()
{
    // spacers 200, labels 1200, the three value columns share the rest (twips)
    const int width = vsBook->width() * 15;
    const int value = qMax(0, qRound((width - 3600 - 400 - 150) / 3.0));
    for (int c = 0; c < 10; ++c)
        vsBook->setColWidth(c, c % 3 == 0 ? 200 : c % 3 == 1 ? 1200 : value);
}

void frmSimDeal::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    layoutBook();
}

void frmSimDeal::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Before the first show the layout has not yet given the grid its final width, so the columns
    // are measured again here.
    layoutBook();
    txtBar->setFocus();
}

// Stores the list position, or -1 when no target is selected; with -1 the constructor preselects
// nothing next time.
void frmSimDeal::storeDealLoca()
{
    m_intDealLoca = cboLoca_Dst->currentIndex();
    platform::SaveSetting(kApp, QStringLiteral("Settings"), QStringLiteral("DealLoca"), QString::number(m_intDealLoca));
}

void frmSimDeal::closeEvent(QCloseEvent *event)
{
    storeDealLoca();
    QDialog::closeEvent(event);
}

// Escape closes the window without a close event; the target is kept all the same
void frmSimDeal::reject()
{
    storeDealLoca();
    QDialog::reject();
}

// Catches Return and the keypad's Enter before the line edit sees them. Answering true ends the
// event here; otherwise it could travel on to QDialog, which clicks its default button on Enter.
bool frmSimDeal::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == txtBar && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            txtBar_Enter();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Position 0 reads row 2, matching the order in which the constructor filled the lists. Without a
// selection (-1) the answer is an empty string.
QString frmSimDeal::locationCode(int position) const
{
    if (position < 0 || position >= basCodeFunc::gvarOperLoca.recordCount())
        return QString();
    return basCodeFunc::gvarOperLoca.text(position + 2, 0);
}

void frmSimDeal::txtBar_Enter()
{
    if (dialogs::refuseWhenBusy(m_busy))
        return;
    // m_busy is tested first and then handed to the guard, so an Enter or click arriving during
    // the database work is refused by the same test in each handler.
    dialogs::BusyGuard busy(this, m_busy);
    try {
        QString code = txtBar->text().trimmed().toUpper();
        txtBar->setText(code);
        if (code.isEmpty())
            return;
        // Only barcodes go through the barcode rules; a property number is searched as typed,
        // apart from the trimming and upper case.
        if (cboBook->currentIndex() == 0) {
            code = basLTMore::ApplyItemBarcodeRules(code, basZE1Main::gintBookBar);
            txtBar->setText(code);
            scan(QStringLiteral("bar_code"), code);
        } else {
            scan(QStringLiteral("prop_no"), code);
        }
    } catch (const RaisedError &e) {
        if (gblnInTrans)
            DbRollback();
        ReportRuntimeError(e.error());
        txtBar->clear();
    } catch (const std::exception &e) {
        if (gblnInTrans)
            DbRollback();
        ReportRuntimeError({6, QString::fromUtf8(e.what()), QStringLiteral("frmSimDeal.txtBar_KeyPress")});
        txtBar->clear();
    }
}

// Looks the copy up into a local first, so m_copy is replaced only after exactly one row was
// found.
void frmSimDeal::scan(const QString &column, const QString &value)
{
    maintenance::ScannedCopy found;
    const int rc = maintenance::FindCopy(column, value, found);
    if (rc < 0) {
        ShowDbError();
        txtBar->clear();
        return;
    }
    if (rc == 0) {
        ShowMsg(QStringLiteral("I未检索到记录"));
        txtBar->clear();
        return;
    }
    if (rc > 1)
        return;
    // showCopy reads m_copy, and quickReset takes the old location name from the list that
    // showCopy fills, so this order must be kept.
    m_copy = found;
    showCopy();
    if (!chkCurLoca->isChecked()) {
        cmdOK->setEnabled(true);
        cmdCurLoca->setEnabled(true);
        return;
    }
    quickReset();
}

void frmSimDeal::showCopy()
{
    const basBMFunc::MarcRecord rec = basBMFunc::ReadMarcRecord(m_copy.marcRecNo);
    // Same arrangement as the labels in the constructor: values[1][2], the barcode, goes to row 3,
    // column 8, just right of its label.
    const QString values[3][3] = {
        {basBMFunc::GetMarcTitle(rec, 0), basBMFunc::GetMarcTitle(rec, 2), m_copy.propNo},
        {basBMFunc::GetMarcTitle(rec, 1), m_copy.callNo, m_copy.barCode},
        {basBMFunc::GetMarcTitle(rec, 3), basBMFunc::GetMarcTitle(rec, 8), basCodeFunc::GetLocationName(m_copy.location)}};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            vsBook->setText(1 + 2 * r, 2 + 3 * c, values[r][c]);

    // a location the worker's list lacks selects nothing, never the previous copy's
    int holding = -1, current = -1;
    const QueryResult &loca = basCodeFunc::gvarOperLoca;
    for (int i = 0; i < loca.recordCount(); ++i) {
        if (holding < 0 && loca.text(i + 2, 0) == m_copy.location)
            holding = i;
        if (current < 0 && loca.text(i + 2, 0) == m_copy.curLoca)
            current = i;
    }
    cboLoca_Src->setCurrentIndex(holding);
    // Both target lists start at the holding location, so cmdOK with nothing else chosen keeps the
    // location, and cmdCurLoca puts the copy back at its holding location.
    cboLoca_Dst->setCurrentIndex(holding);
    cboCur_Dst->setCurrentIndex(holding);
    cboCur_Src->setCurrentIndex(current);
    // This list has no items; the box is editable so that the state's name can be set as text.
    cboStat_Src->setEditText(basCodeFunc::GetBookStatName(m_copy.statCode));
    cboStat_Dst->setCurrentIndex(0);
    m_statChangeable = maintenance::StateChangeable(m_copy.statCode);
    cboStat_Dst->setEnabled(m_statChangeable);
}

// Runs inside txtBar_Enter's guard and error handling and asks for no confirmation. RecoverCurLoca
// reports its own database failure, and the box is cleared either way for the next scan.
void frmSimDeal::quickReset()
{
    // the copy's own holding location, even when the worker's list lacks it
    const QString holdingName = basCodeFunc::GetLocationName(m_copy.location);
    if (maintenance::RecoverCurLoca(m_copy, m_copy.location, cboCur_Src->currentText(), holdingName) == 0)
        txtBar->setFocus();
    txtBar->clear();
}

void frmSimDeal::cmdOK_Click()
{
    if (dialogs::refuseWhenBusy(m_busy))
        return;
    // A copy held at a location outside the worker's list has no source selection and stops here.
    // So does a second click after a finished transfer, because clearItem empties both lists.
    if (cboLoca_Src->currentIndex() < 0 || cboLoca_Dst->currentIndex() < 0)
        return;
    if (!CheckModuleRight(QStringLiteral("4073"), 0, true))
        return;
    dialogs::BusyGuard busy(this, m_busy);
    try {
        maintenance::TransferOrder order;
        order.copy = m_copy;
        order.target = locationCode(cboLoca_Dst->currentIndex());
        // Index 1, for example, sends the code found for the second entry; index 0, or a state
        // that may not change, sends the code the copy already has.
        order.newStat = m_statChangeable && cboStat_Dst->currentIndex() > 0 ? basCodeFunc::GetBookStatCode(cboStat_Dst->currentText())
                                                        : m_copy.statCode;
        order.oldName = cboLoca_Src->currentText();
        order.newName = cboLoca_Dst->currentText();
        if (maintenance::TransferCopy(order) < 0)
            return;
        ShowMsg(QStringLiteral("ITJ003"));
        clearItem();
    } catch (const RaisedError &e) {
        // No rollback is needed here, as TransferCopy undoes its transaction before it passes an
        // exception on.
        ReportRuntimeError(e.error());
    } catch (const std::exception &e) {
        ReportRuntimeError({6, QString::fromUtf8(e.what()), QStringLiteral("frmSimDeal.cmdOK_Click")});
    }
}

// The emptied lists also act as a lock: cmdOK_Click and cmdCurLoca_Click go no further while their
// location lists have no selection.
void frmSimDeal::clearItem()
{
    for (QComboBox *box : {cboLoca_Src, cboLoca_Dst, cboCur_Src, cboCur_Dst})
        box->setCurrentIndex(-1);
    cboStat_Src->setEditText(QString());
    cboStat_Dst->setCurrentIndex(0);
    for (int r = 1; r <= 5; r += 2)
        for (int c = 2; c <= 8; c += 3)
            vsBook->setText(r, c, QString());
    txtBar->clear();
    txtBar->setFocus();
}

void frmSimDeal::cmdCurLoca_Click()
{
    if (dialogs::refuseWhenBusy(m_busy))
        return;
    if (!CheckModuleRight(QStringLiteral("4095"), 0, true))
        return;
    if (cboCur_Dst->currentIndex() < 0) {
        ShowMsg(QStringLiteral("E请选择正确的当前所在地"));
        cboCur_Dst->setCurrentIndex(cboLoca_Src->currentIndex());
        return;
    }
    if (ShowMsg(QStringLiteral("Q恢复书刊所在地，是否继续？")) != 1)
        return;
    // The refresh below calls scan directly, since txtBar_Enter would be refused while m_busy is
    // set.
    dialogs::BusyGuard busy(this, m_busy);
    try {
        if (maintenance::RecoverCurLoca(m_copy, locationCode(cboCur_Dst->currentIndex()), cboCur_Src->currentText(),
                                        cboCur_Dst->currentText())
            < 0)
            return;
        ShowMsg(QStringLiteral("ITJ003"));
        // shown afresh by its property number: the barcode in the box has already been through the rules
        scan(QStringLiteral("prop_no"), m_copy.propNo);
    } catch (const RaisedError &e) {
        ReportRuntimeError(e.error());
    } catch (const std::exception &e) {
        ReportRuntimeError({6, QString::fromUtf8(e.what()), QStringLiteral("frmSimDeal.cmdCurLoca_Click")});
    }
}

// The two buttons lie outside fraDeal and are disabled separately. Leaving quick mode enables only
// the group; the buttons wait until the next scan finds a copy.
void frmSimDeal::chkCurLoca_Click()
{
    const bool quick = chkCurLoca->isChecked();
    fraDeal->setEnabled(!quick);
    if (quick) {
        cmdOK->setEnabled(false);
        cmdCurLoca->setEnabled(false);
    }
    txtBar->clear();
    txtBar->setFocus();
}

void frmSimDeal::cmdCancel_Click()
{
    frmSimDeal *self = this;
    UnloadForm(self);
}
