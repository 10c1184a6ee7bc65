/*
 * Shows the violations of one reader and starts adding, changing, deleting and settling them.
 * ShowVoltFine sets the reader and calls initShowForm, which reads the list in a transaction,
 * fills the sheet and m_varVolt in the same order, and commits. A click on the sheet sets
 * m_selIndex and opens the buttons that the row's state allows. openEditor and deleteSelected work
 * on that row of m_varVolt and call initShowForm again after a commit, so the window shows what
 * was stored. m_busy keeps a second action, or a close, from cutting into a running one.
 */
#include "fines/frmVoltFine.h"

#include "controls/inputhelpers.h"
#include "controls/spreadsheet.h"
#include "desk/deskglobals.h"
#include "desk/deskservices.h"
#include "desk/frmCircMain.h"
#include "desk/lockwait.h"
#include "fines/fineservices.h"
#include "fines/frmVoltEdit.h"
#include "fines/listbusyguard.h"
#include "fines/paychannels.h"
#include "fines/voltrecords.h"
#include "platform/modal.h"
#include "runtime/basCodeFunc.h"
#include "runtime/basLibCommon.h"
#include "dialogs/dialogutil.h"
#include "dialogs/windowkit.h"
#include "runtime/raisederror.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

using namespace basLibCommon;
using namespace basZE1Main;
using controls::SpreadSheet;
using namespace fines;

namespace {
// Records start at 2, m_selIndex at 0 and the sheet's rows at 1. A click on sheet row 3 gives
// m_selIndex 2 and record 4.
constexpr int kRow = 2;
const QString kTitle = QStringLiteral("违章处理");
constexpr controls::VbColor kRed = 255;

QLineEdit *box(QWidget *parent, const char *name, bool readOnly = false)
{
    auto *b = new QLineEdit(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setReadOnly(readOnly);
    return b;
}
}

// Builds the window and also does its one-time loading. The reader's list is not read here, so
// initShowForm has to follow before the window is shown.
frmVoltFine::frmVoltFine(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmVoltFine"));
    setWindowTitle(kTitle);

    fraVolt = new QGroupBox(QStringLiteral("违章情况"), this);
    fraVolt->setObjectName(QStringLiteral("fraVolt"));
    spdVolt = new SpreadSheet(fraVolt);
    spdVolt->setObjectName(QStringLiteral("spdVolt"));
    spdVolt->setMaxCols(ColCount);
    spdVolt->setMaxRows(0);
    // The order must match the cells in initShowForm and the Col constants, since the captions are
    // tied to their columns by position alone.
    const char *const captions[] = {"处理状态", "处理日期", "违章类型", "交款额", "交款时间", "票据号",
                                    "截止日期", "财产号", "馆藏地", "经手人", "说明", "积分"};
    const double widths[] = {10, 10, 12, 8, 16, 16, 10, 10, 14, 8, 24, 6};
    // The sheet counts columns from 1 and uses row 0 for the captions, while the arrays count from
    // 0.
    for (int c = 1; c <= ColCount; ++c) {
        spdVolt->setText(c, 0, QString::fromUtf8(captions[c - 1]));
        spdVolt->setColWidth(c, widths[c - 1]);
    }
    // Whole rows, at most one: the click handler deselects the others, a second click deselects.
    spdVolt->setOperationMode(SpreadSheet::ModeMultiSelect);
    spdVolt->setUserEditing(false);
    auto *fraLayout = new QVBoxLayout(fraVolt);
    fraLayout->addWidget(spdVolt);

    cmdAdd = dialogs::plainButton(QStringLiteral("新增(&N)"), this, QStringLiteral("cmdAdd"));
    cmdFrozenEnd = dialogs::plainButton(QStringLiteral("修改(&M)"), this, QStringLiteral("cmdFrozenEnd"));
    cmdCancelVolt = dialogs::plainButton(QStringLiteral("删除(&D)"), this, QStringLiteral("cmdCancelVolt"));
    cmdHandOver = dialogs::plainButton(QStringLiteral("结算(&P)"), this, QStringLiteral("cmdHandOver"));
    cmdCancel = dialogs::plainButton(QStringLiteral("取消(&C)"), this, QStringLiteral("cmdCancel"));
    cboFineType = new QComboBox(this);
    cboFineType->setObjectName(QStringLiteral("cboFineType"));
    chkCard = new QCheckBox(QStringLiteral("一卡通二维码"), this);
    chkCard->setObjectName(QStringLiteral("chkCard"));
    txtBillNoVolt = box(this, "txtBillNoVolt");
    txtTotalFine = box(this, "txtTotalFine", true);
    txtTotalFine->setText(QStringLiteral("0.00"));
    txtRemarkVolt = box(this, "txtRemarkVolt");
    basLibCommon::DeclareBox(txtBillNoVolt, basLibCommon::BoxTakes::Code);
    basLibCommon::DeclareBox(txtRemarkVolt, basLibCommon::BoxTakes::Text);
    txtRemarkVolt->setMaxLength(400);
    lblOB = new QLabel(QStringLiteral("0.00"), this);
    lblOB->setObjectName(QStringLiteral("lblOB"));

    auto *fields = new QGridLayout;
    auto pair = [&](int r, int col, const QString &caption, QWidget *w) {
        fields->addWidget(new QLabel(caption, this), r, col);
        fields->addWidget(w, r, col + 1);
    };
    pair(0, 0, QStringLiteral("交款方式："), cboFineType);
    fields->addWidget(chkCard, 0, 2);
    pair(0, 3, QStringLiteral("预付款金额："), lblOB);
    pair(1, 0, QStringLiteral("票据号："), txtBillNoVolt);
    pair(1, 3, QStringLiteral("实际交款："), txtTotalFine);
    pair(2, 0, QStringLiteral("说    明："), txtRemarkVolt);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    for (QPushButton *b : {cmdAdd, cmdFrozenEnd, cmdCancelVolt, cmdHandOver, cmdCancel})
        buttons->addWidget(b);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(fraVolt, 1);
    layout->addLayout(fields);
    layout->addLayout(buttons);
    // Integer division, so the window opens at 733 by 440 pixels.
    resize(11000 / 15, 6600 / 15);
    // Tab goes the way the eye does: the list, the settlement's boxes, then the buttons.
    dialogs::tabChain({spdVolt, cboFineType, chkCard, txtBillNoVolt, txtTotalFine, txtRemarkVolt, cmdAdd, cmdFrozenEnd,
                       cmdCancelVolt, cmdHandOver, cmdCancel});

    // load handler
    CenterForm(this, 0);
    if (frmCircMain::exists())
        setWindowIcon(frmCircMain::instance()->windowIcon());
    SetCtlFont(spdVolt);
    cboFineType->addItems(PayKindTexts(gintOpenPay));
    // Falls back to entry 0 when the desk's kind is outside the list. The handler is connected
    // further down, so this choice does not run it.
    cboFineType->setCurrentIndex(gintPayMode >= 0 && gintPayMode < cboFineType->count() ? gintPayMode : 0);
    cboFineType->setEnabled(CheckModuleRight(QStringLiteral("4043"), 0, false));
    chkCard->setVisible(!gstrCardPay.isEmpty() && cboFineType->currentIndex() == PayCard && gintCard == 1);
    // Adding is revealed by initShowForm when meFrom is above 0. The other buttons wait for a
    // selected row or an amount to settle.
    cmdAdd->setVisible(false);
    cmdFrozenEnd->setEnabled(false);
    cmdCancelVolt->setEnabled(false);
    cmdHandOver->setEnabled(false);
    // Covers typing; pasted text is cut by txtBillNoVolt_Change.
    FilterTypedKeys(txtBillNoVolt, [box = txtBillNoVolt](int key) { return TextLenReached(box, key, 80); });

    connect(spdVolt, &SpreadSheet::clicked, this, &frmVoltFine::spdVolt_Click);
    new ListBusyGuard(spdVolt, [this] { return m_busy; });
    connect(cboFineType, &QComboBox::currentIndexChanged, this, &frmVoltFine::cboFineType_Click);
    NoCardAgentNoticeWhenShown(this, cboFineType);
    connect(txtBillNoVolt, &QLineEdit::textChanged, this, &frmVoltFine::txtBillNoVolt_Change);
    connect(cmdAdd, &QPushButton::clicked, this, &frmVoltFine::cmdAdd_Click);
    connect(cmdFrozenEnd, &QPushButton::clicked, this, &frmVoltFine::cmdFrozenEnd_Click);
    connect(cmdCancelVolt, &QPushButton::clicked, this, &frmVoltFine::cmdCancelVolt_Click);
    connect(cmdHandOver, &QPushButton::clicked, this, &frmVoltFine::cmdHandOver_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmVoltFine::cmdCancel_Click);
}

// Reached by Escape, the close box and the cancel button, and also during an unload. A running
// action refuses the operator's close, but an unload cannot be refused, which is why the rollback
// below asks m_busy again.
void frmVoltFine::reject()
{
    const bool unloading = IsUnloading(this);
    if (!unloading && dialogs::refuseWhenBusy(m_busy))
        return;
    // a deletion, settlement or editor still running ends its own transaction
    if (!m_busy)
        DbRollback();
    QDialog::reject();
    // the next opening loads the window anew, with the desk's pay kind and empty boxes
    if (!unloading) {
        QWidget *self = this;
        UnloadForm(self);
    }
}

// Gives the index of the violation to act on, or -1. m_selIndex keeps its value when a row is
// deselected or the list is reloaded, so the range and the sheet's own selection are both checked
// before it is believed.
int frmVoltFine::chosenIndex() const
{
    return m_selIndex >= 0 && m_selIndex < m_varVolt.recordCount() && spdVolt->rowSelected(m_selIndex + 1) ? m_selIndex
                                                                                                           : -1;
}

// Goes through reject() so that the button closes under the same rules as Escape, with the busy
// check and the rollback.
void frmVoltFine::cmdCancel_Click()
{
    reject();
}

void frmVoltFine::txtBillNoVolt_Change()
{
    LimitTextBytes(txtBillNoVolt, 80);
}

// Refuses the points kind and sets the list back to the desk's kind or entry 0. Setting it back
// runs this handler again for the new kind, and that inner call shows its notice.
void frmVoltFine::cboFineType_Click()
{
    const bool pointsRefused = cboFineType->currentIndex() == PayPoints;
    if (pointsRefused) {
        ShowMsg(QStringLiteral("I尚不支持积分抵扣方式,请选择其他方式!"));
        cboFineType->setCurrentIndex(gintPayMode >= 0 && gintPayMode < cboFineType->count() && gintPayMode != PayPoints
                                         ? gintPayMode
                                         : 0);
    }
    chkCard->setVisible(!gstrCardPay.isEmpty() && cboFineType->currentIndex() == PayCard && gintCard == 1);
    // the kind set back above has said so already
    if (!pointsRefused)
        NoCardAgentNoticeOnChoice(cboFineType->currentIndex());
}

// Reads and shows the reader's list in one transaction. It returns false when the list or the
// reader could not be read or a due suspension could not be ended; the sheet then keeps its former
// contents. It runs for the first display and after each committed change.
bool frmVoltFine::initShowForm()
{
    const QString certId = gstrCurCertId;
    DbBeginTrans();
    QueryResult list;
    // Kept in its own variable because gstrSql is shared and reused, and a refused lock is
    // reported with the statement that met it.
    const QString lockSql = VoltListSql(certId);
    gstrSql = lockSql;
    if (DbSelect(lockSql, list) < 0) {
        basLTMore::LockRefused(lockSql);
        return false;
    }
    Money balance;
    QString name;
    if (list.recordCount() > 0) {
        // The rows carry the reader's prepayment and name along with the violation, so the first
        // one is enough.
        balance = Money::of(list.at(kRow, VObligate));
        name = list.text(kRow, VName);
    } else {
        // Without violations the reader's own row still has his prepayment and name.
        QueryResult reader;
        gstrSql = QStringLiteral(" SELECT obligate, name FROM reader WHERE cert_id = ") + SqlStr(certId);
        if (DbSelect(gstrSql, reader) < 0) {
            fines::FailWrite();
            return false;
        }
        balance = Money::of(reader.at(kRow, 0));
        name = reader.text(kRow, 1);
    }
    lblOB->setText(balance.text());
    setWindowTitle(kTitle + u'(' + name + QStringLiteral("：") + certId + u')');

    // Suspensions that are due by today are ended within this transaction, before the list is
    // copied to m_varVolt, totalled and shown.
    if (EndDueSuspensions(list, QString(GetSysInfo(1).toString())) != 0) {
        fines::FailWrite();
        return false;
    }
    // openEditor and deleteSelected find their violation here by the sheet's row number, so the
    // sheet has to be filled from this copy without reordering.
    m_varVolt = list;
    const Money total = PayableTotal(m_varVolt);
    txtTotalFine->setText(total.text());

    spdVolt->setRedraw(false);
    spdVolt->setMaxRows(0);
    // Scales the row with the desk's font: size 9 gives 13, size 12 about 17.3. A missing or
    // unreadable size gives 0, and the sheet's own row height is kept.
    const double height = gstrFontSize.toDouble() / 9 * 13;
    for (int i = kRow; i < m_varVolt.recordCount() + kRow; ++i) {
        const int r = spdVolt->maxRows() + 1;
        spdVolt->setMaxRows(r);
        if (height > 0)
            spdVolt->setRowHeight(r, height);
        const QueryResult &v = m_varVolt;
        // In the order of the captions. The first cell is the state's name, which spdVolt_Click
        // compares later, and the date is cut to ten characters, so the full punish date has to be
        // taken from m_varVolt.
        const QString cells[ColCount] = {basCodeFunc::GetVoltDealName(v.text(i, VDealFlag)), v.text(i, VPunishDate).left(10),
                                         basCodeFunc::GetVoltName(v.text(i, VCode)), Money::of(v.at(i, VFineAmt)).text(),
                                         v.text(i, VFineDate), v.text(i, VBillNo), v.text(i, VFrozEnd), v.text(i, VPropNo),
                                         v.text(i, VLocation).isEmpty() ? QString() : basCodeFunc::GetLocationName(v.text(i, VLocation)),
                                         v.text(i, VRespWkr), v.text(i, VRemark), v.text(i, VCredit)};
        // State "0" is written in black, any other in red.
        const controls::VbColor colour = v.text(i, VDealFlag) == QLatin1String("0") ? 0 : kRed;
        for (int c = 1; c <= ColCount; ++c) {
            spdVolt->setText(c, r, cells[c - 1]);
            spdVolt->setForeColor(c, r, colour);
        }
    }
    spdVolt->setRedraw(true);

    // Settling is offered only when there is something to pay. Changing and deleting wait for a
    // click on a row.
    cmdHandOver->setEnabled(total > Money());
    cmdCancelVolt->setEnabled(false);
    cmdFrozenEnd->setEnabled(false);
    cmdAdd->setVisible(meFrom > 0);
    // Ends the transaction begun above, so the list is not held from other desks while the
    // operator looks at it.
    CommitOrReport();
    return true;
}

// Keeps at most one row selected and sets the buttons by its state. A second click deselects the
// row and closes them again. Clicks on the caption row or during a running action are ignored.
void frmVoltFine::spdVolt_Click(int, int row)
{
    if (m_busy || row < 1 || row > spdVolt->maxRows())
        return;
    for (int r = 1; r <= spdVolt->maxRows(); ++r)
        if (r != row && spdVolt->rowSelected(r))
            spdVolt->setRowSelected(r, false);
    if (spdVolt->rowSelected(row)) {
        // The state is recognised by its displayed name, so the names from GetVoltDealName and the
        // texts compared here must stay the same. An unknown name ends in the last branch, with
        // both buttons closed.
        const QString state = spdVolt->text(ColState, row);
        if (state == QStringLiteral("交款") || state == QStringLiteral("交款并停借")) {
            cmdFrozenEnd->setEnabled(true);
            cmdCancelVolt->setEnabled(true);
        } else if (state == QStringLiteral("停借") || state == QStringLiteral("停止预约")
                   || state == QStringLiteral("停止委托")) {
            cmdFrozenEnd->setEnabled(true);
            // A suspension or stop can be changed in any case, but deleted only while it has no
            // payment time.
            cmdCancelVolt->setEnabled(spdVolt->text(ColFineDate, row).trimmed().isEmpty());
        } else {
            cmdFrozenEnd->setEnabled(false);
            cmdCancelVolt->setEnabled(false);
        }
        // A violation that has had points deducted cannot be deleted, whatever its state allowed
        // above. This test must therefore come after the state branches.
        if (Money::leading(spdVolt->text(ColCredit, row)) != Money())
            cmdCancelVolt->setEnabled(false);
        m_selIndex = row - 1;
    } else {
        // m_selIndex is left as it is; chosenIndex() notices that the row is no longer selected.
        cmdFrozenEnd->setEnabled(false);
        cmdCancelVolt->setEnabled(false);
        cmdAdd->setEnabled(true);
    }
    // The whole remark as a tool tip, since it may be longer than its column.
    spdVolt->setToolTipText(spdVolt->text(ColRemark, row));
}

// Adding needs right 4044 and no selected row.
void frmVoltFine::cmdAdd_Click()
{
    if (dialogs::refuseWhenBusy(m_busy) || !CheckModuleRight(QStringLiteral("4044"), 0, true))
        return;
    openEditor(0);
}

// Changing needs right 4045 and a selected row; openEditor then uses m_selIndex without checking
// it again.
void frmVoltFine::cmdFrozenEnd_Click()
{
    if (dialogs::refuseWhenBusy(m_busy) || !CheckModuleRight(QStringLiteral("4045"), 0, true))
        return;
    if (chosenIndex() < 0)
        return;
    openEditor(1);
}

// Runs the editor for a new violation (deal 0) or the selected one (deal 1). After a save it
// brings the reader's violation count up to date, commits and reloads the list. Without a save it
// rolls back.
void frmVoltFine::openEditor(int deal)
{
    // the editor's save runs its own transaction: an unload of the list meanwhile must not end it
    dialogs::BusyGuard busy(this, m_busy);
    // The editor and the recount below work on gstrCurCertId, so it is set to this window's reader
    // first.
    gstrCurCertId = gstrSeekCertId;
    frmVoltEdit *edit = frmVoltEdit::instance();
    // Taken from the label, so the editor checks a payment against the figure the operator sees.
    edit->meObligate = Money::leading(lblOB->text());
    edit->m_meVoltDeal = deal;
    // The editor gets its own copy of the list with the row's index. A new violation needs
    // neither, as the editor does not read them then.
    if (deal == 1) {
        edit->m_meVoltIndex = m_selIndex;
        edit->m_meVoltData = m_varVolt;
    }
    // A failed load has already unloaded the editor, so its pointer is not used again and its
    // existence is asked before the dialog is run.
    if (edit->Form_Load() == 0 && frmVoltEdit::exists())
        platform::runModal(frmVoltEdit::instance());
    // Form_Load clears this flag at its start, so a failed load, a cancel and a refused save all
    // end here.
    if (!basZE1Main::gblnVoltSaved) {
        DbRollback();
        return;
    }
    if (basLTMore::UpdateReaderVoltCount(gstrCurCertId) != 0) {
        fines::FailWrite();
        return;
    }
    // The commit stands first in the condition because it must happen even if the window has gone;
    // the reload needs the window.
    if (CommitOrReport() && busy)
        initShowForm();
}

void frmVoltFine::cmdCancelVolt_Click()
{
    if (dialogs::refuseWhenBusy(m_busy))
        return;
    // Declared outside the try block because the handler still asks it whether the window exists
    // before unloading it.
    dialogs::BusyGuard busy(this, m_busy);
    try {
        deleteSelected();
    } catch (const RaisedError &e) {
        basLTMore::ReportTransactionError(e.error());
        if (busy) {
            QWidget *w = this;
            UnloadForm(w);
        }
    }
}

// Deletes the selected violation, logs it and updates the reader's count in one transaction. The
// right, the selection and the operator's consent are settled before it begins, so no lock is held
// while the question is open.
void frmVoltFine::deleteSelected()
{
    if (!CheckModuleRight(QStringLiteral("4047"), 0, true))
        return;
    if (chosenIndex() < 0)
        return;
    if (ShowMsg(QStringLiteral("QCM003")) != 1)
        return;
    const int i = m_selIndex + kRow;
    DbBeginTrans();
    // A reader without a valid card has no card to lock: his reader row is locked instead.
    QString lockSql;
    QueryResult locked;
    // Below 0 the lock was refused and above 0 the reader has no record. In the second case
    // nothing has been written, so a rollback and a message are enough.
    const int lock = LockVoltReader(m_redr_cert_id, gstrCurCertId, locked, lockSql);
    if (lock < 0) {
        basLTMore::LockRefused(lockSql);
        return;
    }
    if (lock > 0) {
        DbRollback();
        ShowMsg(QStringLiteral("E读者记录不存在: ") + gstrCurCertId);
        return;
    }
    const QueryResult &v = m_varVolt;
    // The violation is identified by certificate and punish date. Both come from m_varVolt,
    // because the sheet shows the date without its time.
    gstrSql = QStringLiteral("LT_DEL_reader_volt_lst ") + SqlStr(v.text(i, VCertId)) + u',' + SqlStr(v.text(i, VPunishDate));
    // The steps stop at the first failure and FailWrite ends them together, so a violation is not
    // deleted without its log entry and the new count. The log still finds the deleted values in
    // m_varVolt.
    if (LIB_DB_CallProc(gstrSql) < 0
        || WriteOperLog(QStringLiteral("42011"), QString(), v.text(i, VPropNo), v.text(i, VCertId),
                        basCodeFunc::GetVoltName(v.text(i, VCode)), basCodeFunc::GetVoltDealName(v.text(i, VDealFlag)),
                        Money::of(v.at(i, VFineAmt)).text())
            < 0
        || basLTMore::UpdateReaderVoltCount(gstrCurCertId) != 0) {
        fines::FailWrite();
        return;
    }
    // The list is reloaded only after a successful commit, which also clears the selection the
    // deleted row had.
    if (CommitOrReport())
        initShowForm();
}

namespace fines {
// Opens the window for the current reader, owned by the given widget. The card barcode is kept for
// locking the reader when a violation is deleted.
void ShowVoltFine(const QString &cardBarcode, QWidget *owner)
{
    // The form and the payments act on gstrSeekCertId: after a return with no reader read since, the
    // command lists the returning reader, so the last lookup's reader must not stand in for him.
    if (gstrSeekCertId != gstrCurCertId)
        gstrSeekCertId = gstrCurCertId;
    frmVoltFine *w = frmVoltFine::instance();
    w->m_redr_cert_id = cardBarcode;
    // Set before the list is read, since initShowForm decides from it whether adding is shown.
    w->meFrom = 1;
    // a list that could not be read (another desk holds it, and the wait is over) opens no empty window
    if (!w->initShowForm()) {
        frmVoltFine::unload();
        return;
    }
    // The window may have been unloaded while the list was being read, so it is looked for again
    // instead of using the pointer.
    if (frmVoltFine::exists())
        dialogs::runOwnedAndUnload<frmVoltFine>(owner);
}
}
