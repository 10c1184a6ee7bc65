/*
 * Shows a reader's open fines, lets the desk choose which to settle and can recompute them under
 * the current rules. ShowLendFine loads the list through initShowForm, which opens a transaction
 * and locks the rows; on success that transaction stays open while the window is up. Clicks, the
 * pay box and the points timer then keep the chosen sum, the amount to pay and the printed line in
 * step. The flags m_busy, m_settling, m_checkingPay and m_closing keep these handlers from running
 * into each other, because message boxes and DoEvents let events in.
 */
#include "fines/frmLendFine.h"

#include "controls/inputhelpers.h"
#include "controls/spreadsheet.h"
#include "desk/deskglobals.h"
#include "desk/frmCircMain.h"
#include "desk/lockwait.h"
#include "desk/vbval.h"
#include "fines/finecalc.h"
#include "fines/fineservices.h"
#include "fines/listbusyguard.h"
#include "fines/paychannels.h"
#include "circ/circcheck.h"
#include "circ/duedate.h"
#include "platform/inputwait.h"
#include "readerid/universalinet.h"
#include "readerid/readerrecord.h"
#include "returning/overdue.h"
#include "runtime/money.h"
#include "runtime/basCodeFunc.h"
#include "runtime/basLTMoreCodes.h"
#include "runtime/basLibCommon.h"
#include "runtime/desksession.h"
#include "dialogs/dialogutil.h"
#include "dialogs/windowkit.h"
#include "runtime/marc/marcdisplay.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

using namespace basLibCommon;
using controls::SpreadSheet;
namespace {
// The most by which a proposal rounded half up can exceed the payable amount: 12.35 is proposed as
// 12.40.
const Money kJiaoHalf = Money::fromFen(5);
}

namespace {
constexpr int kRow = 2;              // first data row of a query result
constexpr long kNoRate = -99999999;  // GetCreditNum: no such credit code
const QString kPrint = QStringLiteral("本次实际支付(元)： ");
const QString kPrintPoints = QStringLiteral("本次实际支付(元)：");
constexpr controls::VbColor kRed = 255;

// The order matters: the desk's pay setting is an index into this list, the constructor tests
// index 1 for the card, and a desk without the open payment kinds offers only the first three.
const char *const kPayKinds[] = {"现金", "刷卡", "预付款扣除", "积分抵扣", "支付宝", "微信", "银联", "其他支付"};

// The reader's open fines with their copy and loan. A fine whose copy has no item row is not listed.
QString fineSelect(const QString &fields, const QString &certId)
{
    // The LEFT JOIN keeps a fine that has no lending history, with empty history columns. It also
    // returns a fine twice when two history rows match, so both initShowForm and recompute drop
    // repeats.
    return QStringLiteral(" SELECT ") + fields
        + QStringLiteral(" FROM item, exceed_fine_lst LEFT JOIN lend_hist ON exceed_fine_lst.prop_no = lend_hist.prop_no_f "
                         " AND exceed_fine_lst.cert_id = lend_hist.cert_id_f AND exceed_fine_lst.ret_date LIKE lend_hist.ret_date "
                         " WHERE exceed_fine_lst.cert_id = ")
        + SqlStr(certId)
        + QStringLiteral(" AND exceed_fine_lst.debt_deal_flag = '0' AND exceed_fine_lst.prop_no = item.prop_no ");
}

// The columns are read by position through the F... indexes, so a new one belongs at the end.
// recompute appends two of its own after these.
const QString kListFields = QStringLiteral(
    "exceed_fine_lst.prop_no, item.bar_code, item.marc_rec_no, exceed_fine_lst.lend_date, exceed_fine_lst.ret_date, "
    "exceed_fine_lst.fine_amt, exceed_fine_lst.location_f, exceed_fine_lst.norm_ret_date, exceed_fine_lst.remark, "
    "exceed_fine_lst.time_unit, lend_hist.excd_days");
const QString kListOrder = QStringLiteral(" ORDER BY exceed_fine_lst.lend_date, exceed_fine_lst.prop_no ");

// Lending and return dates, and the overdue time, by the rule's time unit.
QString dateByUnit(const QString &text, const QString &unit)
{
    if (unit == QLatin1String("D"))
        return text.left(10);
    if (unit == QLatin1String("H"))
        return text;
    // A unit other than D or H leaves the cell blank.
    return {};
}

QString excdByUnit(const QString &days, const QString &unit)
{
    if (unit == QLatin1String("D"))
        return days + QStringLiteral("天");
    if (unit == QLatin1String("H"))
        return days + QStringLiteral("小时");
    return {};
}

QLineEdit *box(QWidget *parent, const char *name, bool readOnly = false)
{
    auto *b = new QLineEdit(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setReadOnly(readOnly);
    return b;
}

QLabel *label(QWidget *parent, const char *name, const QString &text)
{
    auto *l = new QLabel(text, parent);
    l->setObjectName(QString::fromLatin1(name));
    return l;
}
}

// Builds the controls, connects them and applies the desk's settings. No reader's data is read
// here; initShowForm does that, and can be run again on the same window.
frmLendFine::frmLendFine(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmLendFine"));
    setWindowTitle(QStringLiteral("超期违约金处理"));

    fraFine = new QGroupBox(QStringLiteral("欠款记录"), this);
    fraFine->setObjectName(QStringLiteral("fraFine"));
    spdFine = new SpreadSheet(fraFine);
    spdFine->setObjectName(QStringLiteral("spdFine"));
    spdFine->setMaxCols(ColCount);
    spdFine->setMaxRows(0);
    const char *const captions[] = {"财产号", "条码号", "题名", "借书日期", "还书日期", "超期时间", "应交款额", "馆藏地",
                                    "应还日期", "明细"};
    const double widths[] = {10, 10, 24, 11, 11, 8, 8, 14, 11, 30};
    for (int c = 1; c <= ColCount; ++c) {
        // Row 0 holds the captions and column 0 the row numbers, so data columns count from 1
        // while the arrays count from 0.
        spdFine->setText(c, 0, QString::fromUtf8(captions[c - 1]));
        spdFine->setColWidth(c, widths[c - 1]);
    }
    spdFine->setOperationMode(SpreadSheet::ModeMultiSelect);
    spdFine->setUserEditing(false);
    auto *fraLayout = new QVBoxLayout(fraFine);
    fraLayout->addWidget(spdFine);

    lblOB = label(this, "lblOB", QStringLiteral("0.00"));
    lblCredit = label(this, "lblCredit", QStringLiteral("0"));
    txtTotalFine = box(this, "txtTotalFine", true);
    txtAllowFine = box(this, "txtAllowFine", true);
    txtTrueFineExceed = box(this, "txtTrueFineExceed");
    cboFineType = new QComboBox(this);
    cboFineType->setObjectName(QStringLiteral("cboFineType"));
    txtBillNo = box(this, "txtBillNo");
    txtRemark = box(this, "txtRemark");
    basLibCommon::DeclareBox(txtBillNo, basLibCommon::BoxTakes::Code);
    basLibCommon::DeclareBox(txtRemark, basLibCommon::BoxTakes::Text);
    chkCredit = new QCheckBox(QStringLiteral("积分抵扣"), this);
    chkCredit->setObjectName(QStringLiteral("chkCredit"));
    txtCredit = box(this, "txtCredit");
    lblCreditInfo = label(this, "lblCreditInfo", QStringLiteral("，折合(元)："));
    lblRemark = label(this, "lblRemark", QStringLiteral("0.00"));
    lblPrint = label(this, "lblPrint", kPrint);
    chkCard = new QCheckBox(QStringLiteral("一卡通二维码"), this);
    chkCard->setObjectName(QStringLiteral("chkCard"));
    cmdOK = dialogs::plainButton(QStringLiteral("结算(&P)"), this, QStringLiteral("cmdOK"));
    cmdCancelExceed = dialogs::plainButton(QStringLiteral("免交(&R)"), this, QStringLiteral("cmdCancelExceed"));
    cmdCancel = dialogs::plainButton(QStringLiteral("取消(&C)"), this, QStringLiteral("cmdCancel"));
    tmrCredit = new QTimer(this);
    tmrCredit->setObjectName(QStringLiteral("tmrCredit"));
    // The points box is polled ten times a second while the timer runs; the constructor does not
    // start it.
    tmrCredit->setInterval(100);
    inetGeneral = new basLTFunc::InetControl(this);
    // The points controls stay hidden until initShowForm has found a usable rate.
    for (QWidget *w : {static_cast<QWidget *>(chkCredit), static_cast<QWidget *>(txtCredit),
                       static_cast<QWidget *>(lblCreditInfo), static_cast<QWidget *>(lblRemark)})
        w->setVisible(false);

    auto *fields = new QGridLayout;
    int r = 0;
    // r is captured by reference, so each ++r below moves the following pairs to the next grid
    // row.
    auto pair = [&](const QString &caption, QWidget *w, int col) {
        fields->addWidget(new QLabel(caption, this), r, col);
        fields->addWidget(w, r, col + 1);
    };
    pair(QStringLiteral("预付款："), lblOB, 0);
    pair(QStringLiteral("当前积分："), lblCredit, 2);
    ++r;
    pair(QStringLiteral("总欠款："), txtTotalFine, 0);
    pair(QStringLiteral("可交款："), txtAllowFine, 2);
    ++r;
    pair(QStringLiteral("实交款："), txtTrueFineExceed, 0);
    pair(QStringLiteral("交款方式："), cboFineType, 2);
    ++r;
    pair(QStringLiteral("票据号："), txtBillNo, 0);
    fields->addWidget(chkCard, r, 2, 1, 2);
    ++r;
    pair(QStringLiteral("说  明："), txtRemark, 0);
    ++r;
    auto *points = new QHBoxLayout;
    points->addWidget(chkCredit);
    points->addWidget(txtCredit);
    points->addWidget(lblCreditInfo);
    points->addWidget(lblRemark);
    points->addStretch();
    fields->addLayout(points, r, 0, 1, 4);
    // the QR box stands beside the bill number, so Tab reaches it from there
    setTabOrder(txtBillNo, chkCard);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(lblPrint);
    buttons->addStretch();
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancelExceed);
    buttons->addWidget(cmdCancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(fraFine, 1);
    layout->addLayout(fields);
    layout->addLayout(buttons);
    resize(11000 / 15, 7200 / 15);

    connect(spdFine, &SpreadSheet::clicked, this, &frmLendFine::spdFine_Click);
    connect(spdFine, &SpreadSheet::doubleClicked, this, &frmLendFine::spdFine_DblClick);
    connect(tmrCredit, &QTimer::timeout, this, &frmLendFine::tmrCredit_Timer);
    connect(txtBillNo, &QLineEdit::textChanged, this, &frmLendFine::txtBillNo_Change);
    txtTrueFineExceed->installEventFilter(this);
    new fines::ListBusyGuard(spdFine, [this] { return m_settling; });
    FilterTypedKeys(txtBillNo, [this](int key) { return TextLenReached(txtBillNo, key, 80); });
    FilterMaskedKeys(txtCredit, QStringLiteral("####"));
    FilterMaskedKeys(txtTrueFineExceed, QStringLiteral("####.##"));
    // a box of its own is followed by the focus its handler chose
    dialogs::focusOnEachActivation(this, txtBillNo, dialogs::BoxReturn::Skipped);

    // load handler
    CenterForm(this, 0);
    if (frmCircMain::exists())
        setWindowIcon(frmCircMain::instance()->windowIcon());
    const int kinds = basZE1Main::gintOpenPay == 1 ? 8 : 3;
    for (int k = 0; k < kinds; ++k)
        cboFineType->addItem(QString::fromUtf8(kPayKinds[k]));
    // A setting outside the offered kinds falls back to 0, cash: index 5 is valid with eight kinds
    // but not with three.
    cboFineType->setCurrentIndex(basZE1Main::gintPayMode >= 0 && basZE1Main::gintPayMode < kinds ? basZE1Main::gintPayMode : 0);
    cboFineType->setEnabled(CheckModuleRight(QStringLiteral("4043"), 0, false));
    // The current index is read here, so this must follow the choice of the starting pay kind.
    chkCard->setVisible(!basZE1Main::gstrCardPay.isEmpty() && cboFineType->currentIndex() == 1 && basZE1Main::gintCard == 1);
    SetCtlFont(spdFine);
    // Connected only after the kinds are filled in and the starting one is set, so that setup does
    // not run the handler.
    connect(cboFineType, &QComboBox::currentIndexChanged, this, &frmLendFine::cboFineType_Click);
    fines::NoCardAgentNoticeWhenShown(this, cboFineType);
    // the box's state, however it changes (the reload, the refusal of too few points), runs its handler
    connect(chkCredit, &QCheckBox::toggled, this, &frmLendFine::chkCredit_Click);
    connect(cmdOK, &QPushButton::clicked, this, &frmLendFine::cmdOK_Click);
    connect(cmdCancelExceed, &QPushButton::clicked, this, &frmLendFine::cmdCancelExceed_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmLendFine::cmdCancel_Click);
}

void frmLendFine::reject()
{
    // Tells an unload by the program from a close by the operator. Only the operator's close can
    // be refused, and only that one has to unload the window at the end.
    const bool unloading = IsUnloading(this);
    // the operator's close would pull the transaction from under a running payment
    if (!unloading && dialogs::refuseWhenBusy(m_settling))
        return;
    // Set before the window closes, so that the pay box losing its focus on the way out does not
    // bring up the refusal of a bad amount.
    m_closing = true;
    tmrCredit->stop();
    // a running payment ends its own transaction, whatever becomes of the window
    if (!m_settling)
        DbRollback();
    QDialog::reject();
    // the next opening loads the window anew, with the desk's pay kind and empty boxes
    if (!unloading) {
        QWidget *self = this;
        UnloadForm(self);
    }
}

void frmLendFine::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    txtBillNo->setFocus();
}

bool frmLendFine::eventFilter(QObject *watched, QEvent *event)
{
    // m_checkingPay stops a second check while the first one's message box is up, since that box
    // takes the focus too.
    if (event->type() == QEvent::FocusOut && watched == txtTrueFineExceed && !m_checkingPay && !m_closing) {
        // Focus lost to the refusal box itself, or to another window, is no move out of the box.
        const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
        if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason)
            return QDialog::eventFilter(watched, event);
        m_checkingPay = true;
        const bool ok = txtTrueFineExceed_LostFocus();
        m_checkingPay = false;
        // The focus change is still under way inside this event, so the focus is put back on the
        // next turn of the event loop. The box may have been destroyed by then, hence the
        // QPointer.
        if (!ok)
            QTimer::singleShot(0, txtTrueFineExceed, [b = QPointer<QLineEdit>(txtTrueFineExceed)] {
                if (b)
                    b->setFocus();
            });
    }
    return QDialog::eventFilter(watched, event);
}

int frmLendFine::resultRowOf(int gridRow) const
{
    // Grid rows and result rows differ once a duplicate is skipped: if result row 3 repeats row 2,
    // grid row 1 maps to 2 and grid row 2 to 4. The heading row and rows past the end give -1.
    return gridRow >= 1 && gridRow <= m_rowOf.size() ? m_rowOf[gridRow - 1] : -1;
}

bool frmLendFine::isRedRow(int gridRow) const
{
    // Rows outside the list, such as the heading row 0, count as not red.
    return gridRow >= 1 && gridRow <= m_red.size() && m_red[gridRow - 1];
}

void frmLendFine::proposePay(Money payable)
{
    // The box's own text is passed in because rounding settings other than 0, 1 and 2 hand it back
    // unchanged.
    txtTrueFineExceed->setText(fines::ProposedPayText(basLTMore::FineRounding(), payable, txtTrueFineExceed->text()));
}

void frmLendFine::failAndUnload()
{
    // the transaction holds the locks and no write: it ends first, and a commit that fails with the
    // same lost connection adds no second box to the failure's
    EndCheckOnlyAndReport();
    // The window may be gone after this, so a caller must return without touching its members.
    QWidget *self = this;
    UnloadForm(self);
}

// Loads or reloads the list for the current reader. The flag is set at the start and cleared only
// on the last line, so every early return leaves it true, meaning there is nothing to settle. The
// locks come before the rows are shown, so the amounts on screen cannot be changed by another
// session while the window holds them.
void frmLendFine::initShowForm(bool &flag)
{
    flag = true;
    m_closing = false;
    const QString certId = basZE1Main::gstrCurCertId;
    // Left open when the load succeeds, because the row locks taken below last only as long as the
    // transaction. Closing the window rolls it back.
    DbBeginTrans();

    QueryResult reader;
    gstrSql = QStringLiteral(" SELECT obligate, name, credit_num, code08 FROM reader WHERE cert_id = ") + SqlStr(certId);
    if (DbSelect(gstrSql, reader) < 0) {
        RollbackAndReport();  // an aborted transaction would fail the desk's next statements
        return;
    }
    if (reader.recordCount() == 0) {
        DbRollback();
        ShowMsg(QStringLiteral("E读者记录不存在: ") + certId);
        return;
    }
    lblOB->setText(Money::of(reader.at(kRow, 0)).text());
    // An empty credit field is shown as 0. matchPoints later reads this label as the number of
    // points the reader holds.
    lblCredit->setText(reader.text(kRow, 2).isEmpty() ? QStringLiteral("0") : reader.text(kRow, 2));
    m_strRedrName = reader.text(kRow, 1);
    m_redr_cert_id = reader.text(kRow, 3);
    setWindowTitle(QStringLiteral("超期违约金处理 (") + m_strRedrName + QStringLiteral("：") + certId + QStringLiteral(")"));

    QueryResult list;
    // a fixed order, so that the list and the spread of a partial payment are the same on every read
    gstrSql = fineSelect(kListFields, certId) + kListOrder + QStringLiteral(" FOR UPDATE OF exceed_fine_lst, item nowait ");
    // gstrSql is shared by many statements, so the lock wait gets its own copy of the text that
    // failed.
    const QString lockSql = gstrSql;
    if (DbSelect(gstrSql, list) < 0) {
        DbRollback();
        // Read before the error is shown, as the global may change by then. Oracle reports 54 when
        // NOWAIT meets a row locked by another session. The rollback above means that no lock of
        // this desk is held during the wait.
        const long oraErr = gudtDbError.OraErrNo;
        ShowDbError();
        if (oraErr == 54)
            basLTMore::WaitForLock(lockSql);
        return;
    }
    m_varFine = list;
    basLibCommon::HoldRowsOnPurpose(platform::waits::FineListWhileOpen);

    // The titles of all fines are fetched with one query here and only looked up in the loop
    // below.
    if (m_varFine.recordCount() > 0)
        basBMFunc::GetBriefMarcInfo(fineSelect(QStringLiteral("item.marc_rec_no"), certId), 0);

    spdFine->setRedraw(false);
    spdFine->setMaxRows(0);
    m_rowOf.clear();
    m_red.clear();
    m_total = Money();
    m_payable = Money();
    m_intCount = 0;
    fines::ShownFines shown;
    // The row height follows the font size: 9 gives 13 and 12 gives about 17.3. A setting that is
    // not a number gives 0, and the default height stays.
    const double height = basLibCommon::gstrFontSize.toDouble() / 9 * 13;
    // Result rows start at 2, so three records are rows 2 to 4.
    for (int i = kRow; i < m_varFine.recordCount() + kRow; ++i) {
        const QString unit = m_varFine.text(i, FTimeUnit);
        // The repeat is dropped before anything is added, so neither the list nor the sums count
        // the fine twice.
        if (!shown.add(m_varFine.text(i, FPropNo), m_varFine.text(i, FRetDate), m_varFine.text(i, FLendDate))) {
            ShowMsg(QStringLiteral("I读者借阅历史有异常，请联系管理员！"));
            continue;
        }
        const int r = spdFine->maxRows() + 1;
        spdFine->setMaxRows(r);
        if (height > 0)
            spdFine->setRowHeight(r, height);
        const Money fine = Money::of(m_varFine.at(i, FFineAmt));
        const QString loca = m_varFine.text(i, FLocation);
        QString locaName;
        // A location without a name is shown by its code.
        if (!loca.isEmpty()) {
            locaName = basCodeFunc::GetLocationName(loca);
            if (locaName.isEmpty())
                locaName = loca;
        }
        const auto &brief = basBMFunc::gudtMarcBrief;
        const long b = basBMFunc::FindMarcBrief(m_varFine.text(i, FMarcRecNo));
        spdFine->setText(ColPropNo, r, m_varFine.text(i, FPropNo));
        spdFine->setText(ColBarCode, r, m_varFine.text(i, FBarCode));
        // The lookup result is checked against the list's bounds; a record that was not found
        // leaves the title blank.
        spdFine->setText(ColTitle, r, b >= 0 && b < brief.size() ? brief[b].Title : QString());
        spdFine->setText(ColLendDate, r, dateByUnit(m_varFine.text(i, FLendDate), unit));
        spdFine->setText(ColRetDate, r, dateByUnit(m_varFine.text(i, FRetDate), unit));
        spdFine->setText(ColExcd, r, excdByUnit(m_varFine.text(i, FExcdDays), unit));
        spdFine->setText(ColFine, r, fine.text());
        spdFine->setText(ColLocation, r, locaName);
        spdFine->setText(ColDue, r, m_varFine.text(i, FNormRet));
        spdFine->setText(ColRemark, r, m_varFine.text(i, FRemark));
        // m_rowOf and m_red get one entry for each grid row, in step with the grid; a skipped
        // duplicate adds to neither.
        m_rowOf.append(i);
        // The total takes in fines this desk may not settle, the payable sum does not: 3.00 of its
        // own and 2.00 in red give a total of 5.00 and a payable sum of 3.00.
        m_total += fine;
        // the desk's own row lists the locations whose fines it settles
        const bool red = !basLTFunc::CheckCircLoca(gstrCurLoca, loca, basLTFunc::LocaFine).isEmpty();
        m_red.append(red);
        if (red) {
            spdFine->setForeColor(-1, r, kRed);
            spdFine->setRowSelected(r, false);
            spdFine->setText(0, r, QString::number(r));
        } else {
            m_payable += fine;
            ++m_intCount;
            spdFine->setRowSelected(r, true);
            // The star marks a row that counts towards the payable sum; spdFine_Click keeps it up
            // to date.
            spdFine->setText(0, r, QString::number(r) + QStringLiteral("★"));
        }
    }
    spdFine->setRedraw(true);
    txtRemark->clear();
    txtTotalFine->setText(m_total.text());
    txtAllowFine->setText(m_payable.text());
    proposePay(m_payable);
    m_maxPay = m_payable + kJiaoHalf;
    // m_payIn is the amount the points are set against. It changes only when the box holds a
    // readable amount.
    fines::ParsePayText(txtTrueFineExceed->text(), m_payIn);

    // The debt is the sum of all listed fines, red ones included. It is written only when it
    // differs from what the desk holds, and in the same transaction as the locks.
    if (basZE1Main::gdblCurDebt != m_total) {
        gstrSql = QStringLiteral(" UPDATE reader SET debt_flag = ") + m_total.text()
            + QStringLiteral(" WHERE cert_id = ") + SqlStr(certId);
        if (LIB_DB_Execute(gstrSql) < 0) {
            failAndUnload();
            return;
        }
    }
    basZE1Main::gdblCurDebt = m_total;
    if (m_total == Money()) {
        // a reload after a recompute that left nothing owed: the window stays, with nothing to settle
        // or waive and the line showing what is to pay now
        cmdOK->setEnabled(false);
        cmdCancelExceed->setEnabled(false);
        chkCredit->setChecked(false);
        txtTrueFineExceed->setText(m_total.text());
        m_payIn = m_total;
        lblPrint->setText(kPrint + m_total.text());
        // Ends the transaction and so releases the locks. The flag is still true, so on a first
        // opening ShowLendFine unloads the window instead of showing it.
        CommitOrReport();
        return;
    }

    txtBillNo->clear();
    // Without this right the proposed amount cannot be typed over.
    txtTrueFineExceed->setReadOnly(!CheckModuleRight(QStringLiteral("4040"), 0, false));
    cmdCancelExceed->setEnabled(spdFine->selectedRowCount() > 0);
    cmdOK->setEnabled(m_payable > Money());

    // Reset on each load, so a rate from an earlier load is not used after points have been
    // switched off.
    m_lngPointRate = kNoRate;
    bool pointsOn = false;
    if (basLTMore::CreditPointsOn()) {
        m_lngPointRate = basLTMore::GetCreditNum(QStringLiteral("900002"));
        // a rate of 0 or above would divide by zero or make points raise the amount
        pointsOn = m_lngPointRate < 0 && m_lngPointRate != kNoRate;
    }
    for (QWidget *w : {static_cast<QWidget *>(lblCreditInfo), static_cast<QWidget *>(chkCredit),
                       static_cast<QWidget *>(txtCredit), static_cast<QWidget *>(lblRemark)})
        w->setVisible(pointsOn);
    // The rate is stored negative and shown without its sign: -10 reads as 10 points for 0.1 yuan.
    chkCredit->setText(QStringLiteral("积分抵扣(") + QString::number(qAbs(m_lngPointRate == kNoRate ? 0 : m_lngPointRate))
                       + QStringLiteral("积分/角)"));
    chkCredit->setChecked(false);
    txtCredit->setText(QStringLiteral("0"));
    // Written after the box is unticked, because unticking may run chkCredit_Click, and the line
    // must end up showing the amount without points.
    lblPrint->setText(kPrint + txtTrueFineExceed->text());
    flag = false;
}

void frmLendFine::spdFine_Click(int col, int row)
{
    Q_UNUSED(col);
    if (isRedRow(row)) {
        // The row is unchosen before the message appears, so it is not part of the choice while
        // the box is up.
        spdFine->setRowSelected(row, false);
        QPointer<frmLendFine> self(this);
        ShowMsg(QStringLiteral("本地无权处理 ") + spdFine->text(ColLocation, row) + QStringLiteral(" 的超期违约金"));
        // The message box lets other events run, and the window may have been unloaded meanwhile.
        if (!self)
            return;
    }
    // Summed afresh over all rows instead of adding or taking off the clicked one, so the sum
    // matches the choice even if an earlier change was not reported.
    m_payable = Money();
    m_intCount = 0;
    for (int r = 1; r <= spdFine->maxRows(); ++r) {
        if (spdFine->rowSelected(r)) {
            // The fine comes from the cell's text, so that text must stay a plain amount.
            m_payable += Money::leading(spdFine->text(ColFine, r));
            ++m_intCount;
            spdFine->setText(0, r, QString::number(r) + QStringLiteral("★"));
        } else {
            spdFine->setText(0, r, QString::number(r));
        }
    }
    txtAllowFine->setText(m_payable.text());
    proposePay(m_payable);
    // Under rounding 0 or 1 a smaller sum, such as 0.09, would be proposed as 0.00.
    cmdOK->setEnabled(m_payable >= Money::fromFen(10));
    m_maxPay = m_payable + kJiaoHalf;
    fines::ParsePayText(txtTrueFineExceed->text(), m_payIn);
    cmdCancelExceed->setEnabled(spdFine->maxRows() > 0 && m_intCount > 0);
    lblPrint->setText(kPrint + txtTrueFineExceed->text());
    spdFine->update();
}

void frmLendFine::tmrCredit_Timer()
{
    // a running settlement holds the points it read; a box over its own would only confuse the desk.
    // A code being scanned into the box is valued whole, not digit by digit: the tick comes again.
    if (m_busy || m_settling || platform::scanArriving())
        return;
    // Keeps further ticks out while DoEvents or a message box below lets the timer fire again.
    m_busy = true;
    QPointer<frmLendFine> self(this);
    // what staff do meanwhile waits for the window's own handlers, not for this tick
    DoEvents(QEventLoop::ExcludeUserInputEvents);
    // m_busy is a member, so it must not be reset once the window is gone. The same test follows
    // matchPoints, which can show a box.
    if (!self)
        return;
    matchPoints();
    if (!self)
        return;
    m_busy = false;
}

// Brings the points box, the value label and the printed line in line with each other, and returns
// whether the points can be used as they stand. The timer lets points above the reader's holding
// be cut quietly; with beyondHeldRefused set, the cut is shown and false is returned.
bool frmLendFine::matchPoints(bool beyondHeldRefused)
{
    const fines::PointsTick t = fines::TickPoints(txtCredit->text(), chkCredit->isChecked(),
                                                  lblCredit->text().toLongLong(), m_payIn, m_lngPointRate);
    // Written only when different, since setText moves the cursor to the end and would disturb
    // typing on every tick.
    if (txtCredit->text() != t.pointsText)
        txtCredit->setText(t.pointsText);
    // Without points the printed line belongs to the pay box's handler, so it is left alone.
    if (!chkCredit->isChecked())
        return true;
    if (beyondHeldRefused && t.beyondHeld && !t.tooMany) {
        // the amount to take was shown for fewer points: the operator sees the new one before any is booked
        lblRemark->setText(t.value.text());
        lblPrint->setText(kPrintPoints + t.pay.text());
        ShowMsg(fines::PointsBeyondHeld(lblCredit->text()));
        return false;
    }
    if (t.tooMany) {
        QPointer<frmLendFine> self(this);
        ShowMsg(QStringLiteral("E超过所需抵扣金额,请重新输入"));
        if (!self)
            return false;
    }
    // After a refusal the points are 0, so these lines show 0 off and the full amount again.
    lblRemark->setText(t.value.text());
    lblPrint->setText(kPrintPoints + t.pay.text());
    return !t.tooMany;
}

void frmLendFine::txtBillNo_Change()
{
    // The key filter handles typed keys only; pasted text and text set by code is cut here.
    LimitTextBytes(txtBillNo, 80);
}

bool frmLendFine::txtTrueFineExceed_LostFocus()
{
    Money amount;
    // A refused text leaves m_payIn at the last good amount, and false makes eventFilter bring the
    // focus back.
    if (!fines::ParsePayText(txtTrueFineExceed->text(), amount)) {
        ShowMsg(QStringLiteral("E实交款额输入错误!"));
        return false;
    }
    m_payIn = amount;
    // With points in use matchPoints writes this line, as their value must come off first.
    if (!chkCredit->isChecked())
        lblPrint->setText(kPrint + txtTrueFineExceed->text());
    return true;
}

void frmLendFine::spdFine_DblClick(int col, int row)
{
    // a settlement waiting for its payment holds the transaction the recompute would commit
    if (m_busy || dialogs::refuseWhenBusy(m_settling))
        return;
    if (col == 0 && row == 0
        && ShowMsg(QStringLiteral("Q是否按当前闭馆日及规则情况，\r\n重新计算读者超期违约金？")) != 1)
        return;
    // Holds off the points timer, and a second double click, while the fines are being recomputed.
    m_busy = true;
    const int rc = recompute();
    m_busy = false;
    // recompute has committed, which released the row locks, so the list is read and locked again.
    // The flag is not needed here because the window is already up.
    if (rc == 0) {
        bool flag = true;
        initShowForm(flag);
    }
}

// Works out every open fine again from its dates, its rule and the closed days, and writes those
// that changed together with the new debt in one transaction. Returns 0 once committed. On a
// failure nothing is kept and -1 tells the caller not to reload.
int frmLendFine::recompute()
{
    const QString certId = basZE1Main::gstrCurCertId;
    // Rolls back first, so no lock is held while the error box or the lock wait is up, and returns
    // -1 so that a failing step can end with one return.
    auto fail = [](const QString &statement) {
        DbRollback();
        const long oraErr = gudtDbError.OraErrNo;
        ShowDbError();
        if (oraErr == 54)
            basLTMore::WaitForLock(statement);
        return -1;
    };
    // After a failed recompute the dialog holds no transaction: this one opens its own, so that a
    // failure part way undoes the rows written before it instead of leaving them committed one by one.
    DbBeginTrans();
    QueryResult rows;
    // The rule number and rowid follow the shared columns, so the indexes used by initShowForm
    // hold here as well.
    gstrSql = fineSelect(kListFields + QStringLiteral(", lend_hist.rule_no_f, exceed_fine_lst.rowid"), certId) + kListOrder;
    if (DbSelect(gstrSql, rows) < 0)
        return fail(gstrSql);

    const QueryResult &rules = basCodeFunc::gvarCircRule;
    const QDate today = basLibCommon::DayOfText(GetSysInfo(1).toString());
    QSet<QString> done;
    Money total;
    for (int i = kRow; i < rows.recordCount() + kRow; ++i) {
        const QString rowId = rows.text(i, FRowId);
        if (done.contains(rowId))
            continue;  // the same fine joined to a second history row
        done.insert(rowId);
        const QString due = rows.text(i, FNormRet).left(10);
        const QString ret = rows.text(i, FRetDate).left(10);
        const Money stored = Money::of(rows.at(i, FFineAmt));
        // Starts at the first rule, which is therefore used when no rule number matches, as for a
        // fine without lending history.
        int ruleRow = kRow;
        for (int k = kRow; k < rules.recordCount() + kRow; ++k) {
            if (rules.text(k, 0) == rows.text(i, FRuleNo)) {
                ruleRow = k;
                break;
            }
        }
        const returning::FineRule rule = returning::FineRuleOf(rules, ruleRow);
        int closed = 0;
        // With the setting off closed stays 0, so no days are deducted and the remark does not
        // mention any.
        if (basZE1Main::gintDeductCloseDay == 1) {
            basLTFunc::gvarLocaCloseDays = basLTFunc::GetLocaCloseDays(rows.text(i, FLocation));
            closed = basLTFunc::CountClosedDays(due, ret, basLTFunc::gvarLocaCloseDays);
        }
        const fines::RecomputedFine f = fines::RecomputeFine(
            due, ret, closed, {rule.grace, rule.firstPeriod, rule.firstRateFen, rule.otherRateFen}, today);
        if (!f.datesRead) {
            // a row written outside the desk with a date that is no date, or none yet: kept as it stands
            total += stored;
            continue;
        }
        // Only a changed amount is written, and its remark is replaced along with it; an unchanged
        // fine keeps the stored remark.
        if (f.fine != stored) {
            gstrSql = QStringLiteral(" UPDATE exceed_fine_lst SET fine_amt = ") + f.fine.text()
                + QStringLiteral(", remark = ") + SqlStr(f.remark) + QStringLiteral(" WHERE rowid = ") + SqlStr(rowId);
            if (LIB_DB_Execute(gstrSql) < 0)
                return fail(gstrSql);
        }
        total += f.fine;
    }
    // The total also holds the fines kept as they stood, so it is the whole debt, not just the
    // recomputed part.
    if (total != basZE1Main::gdblCurDebt) {
        gstrSql = QStringLiteral(" UPDATE reader SET debt_flag = ") + total.text() + QStringLiteral(" WHERE cert_id = ")
            + SqlStr(certId);
        if (LIB_DB_Execute(gstrSql) < 0)
            return fail(gstrSql);
    }
    if (!CommitOrReport())
        return -1;
    // only now is it the debt stored
    basZE1Main::gdblCurDebt = total;
    return 0;
}

namespace fines {
void ShowLendFine(QWidget *owner)
{
    bool flag = true;
    frmLendFine::instance()->initShowForm(flag);
    // A failed load may already have unloaded the window, so this is asked before instance() is
    // used again.
    if (!frmLendFine::exists())
        return;
    if (!flag) {
        // Reached only after a complete load; the list's transaction is still open at this point.
        dialogs::runOwnedAndUnload<frmLendFine>(owner);
        return;
    }
    // nothing to show: not kept loaded, so the next opening reads the desk's settings again
    frmLendFine *left = frmLendFine::instance();
    UnloadForm(left);
}
}
