/*
 * Builds the dialog in which one violation is entered or changed, loads it and checks its contents
 * before saving. Form_Load prepares the payment kinds and calls intFillForm, which fills the two
 * lists through intFillCbo and then branches on m_meVoltDeal: a new violation gets defaults, a
 * change gets the row at m_meVoltIndex of m_meVoltData. The tick and list handlers also run when
 * code changes a control, so the filling order matters. The boxes themselves are the working
 * state: the handlers enable, caption and fill them, intCheckValidity corrects them in place, and
 * strGetOperResult derives the handling state from them. Callers must set the members before
 * Form_Load and read gblnVoltSaved for the outcome.
 */
#include "fines/frmVoltEdit.h"

#include "circ/circcheck.h"
#include "controls/inputhelpers.h"
#include "desk/deskglobals.h"
#include "desk/frmCircMain.h"
#include "desk/vbval.h"
#include "dialogs/windowkit.h"
#include "fines/paychannels.h"
#include "fines/voltrecords.h"
#include "runtime/basCodeFunc.h"
#include "runtime/basLTMoreCodes.h"
#include "runtime/basLibCommon.h"
#include "dialogs/dialogutil.h"
#include "runtime/textutil.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace basLibCommon;
using namespace basZE1Main;
using namespace fines;

namespace {
// Records in a QueryResult are numbered from 2 here, so list entry i belongs to record i + 2: the
// first entry reads row 2, the fourth row 5. The loops therefore run up to recordCount() + kRow.
constexpr int kRow = 2;
// The result of GetCreditNum that is treated as "no points rule". It must be tested before qAbs,
// or the form would offer 99999999 points.
constexpr long kNoRule = -99999999;
constexpr int kGrey = 12632256;
// Positions in txtRedrVolt. Position 2 has a box that stays hidden, and position 4 has no box at
// all because the location is chosen in cboLocation.
enum { BCert = 0, BDate = 1, BProp = 3, BAmount = 5, BPayTime = 6, BBill = 7, BEnd = 8, BOldState = 9, BWorker = 10,
       BRemark = 11, BPoints = 12 };

// kGrey keeps red in its lowest byte, while a style sheet wants red first, so the bytes are taken
// from the low end upwards and padded to two hex digits. 12632256 gives c0, c0, c0 and so
// "#c0c0c0".
QString greyStyle()
{
    return QStringLiteral("QLineEdit { background-color: #%1; }")
        .arg(QStringLiteral("%1%2%3")
                 .arg(kGrey & 0xFF, 2, 16, QLatin1Char('0'))
                 .arg((kGrey >> 8) & 0xFF, 2, 16, QLatin1Char('0'))
                 .arg((kGrey >> 16) & 0xFF, 2, 16, QLatin1Char('0')));
}

// The current date as text. intCheckValidity compares it with a date from ReadDate as plain
// strings, which is right only while both are written year first with leading zeros.
QString today()
{
    return GetSysInfo(1).toString();
}
}

// Creates the controls once, lays them out and connects them last. Nothing is loaded here; rights,
// lists and contents are set by Form_Load, so the form is not ready for use after construction
// alone.
frmVoltEdit::frmVoltEdit(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmVoltEdit"));
    setWindowTitle(QStringLiteral("违章处理单"));
    // txtRedrVolt[4] keeps its null pointer, so a loop over the whole array has to skip it or test
    // for null.
    for (int i = 0; i <= 12; ++i) {
        if (i == 4)
            continue;
        txtRedrVolt[i] = new QLineEdit(this);
        txtRedrVolt[i]->setObjectName(QStringLiteral("txtRedrVolt%1").arg(i));
        // The filter sits on every box made here, so leaving whichever one tidies the bill and
        // property numbers.
        txtRedrVolt[i]->installEventFilter(this);
    }
    FilterMaskedKeys(txtRedrVolt[BAmount], QStringLiteral("####.##"));
    FilterMaskedKeys(txtRedrVolt[BEnd], QStringLiteral("####-##-##"));
    FilterMaskedKeys(txtRedrVolt[BPoints], QStringLiteral("####"));
    // the copy's property number comes off its label; the bill's number is a receipt's code, as in
    // every box that takes one
    DeclareBox(txtRedrVolt[BProp], BoxTakes::Code);
    DeclareBox(txtRedrVolt[BBill], BoxTakes::Code);
    DeclareBox(txtRedrVolt[BRemark], BoxTakes::Text);
    // This stops typing at the limit of 80; text that arrives by pasting or by setText is cut by
    // the textChanged connection further down.
    FilterTypedKeys(txtRedrVolt[BBill], [box = txtRedrVolt[BBill]](int key) { return TextLenReached(box, key, 80); });
    // These four are filled by the program and never typed: the certificate, the handling date,
    // the payment time and the worker.
    for (int i : {BCert, BDate, BPayTime, BWorker}) {
        txtRedrVolt[i]->setReadOnly(true);
        txtRedrVolt[i]->setStyleSheet(greyStyle());
        // Tab passes the grey boxes by; a click still selects their text for copying
        txtRedrVolt[i]->setFocusPolicy(Qt::ClickFocus);
    }
    {
        // the payment time "yyyy-mm-ddhh:mm:ss" whole, not its end only; the size hint brings the box's
        // own margins around 17 'x' of text
        QLineEdit *payTime = txtRedrVolt[BPayTime];
        const QFontMetrics fm = payTime->fontMetrics();
        payTime->setMinimumWidth(payTime->sizeHint().width() - 17 * fm.horizontalAdvance(u'x')
                                 + fm.horizontalAdvance(QStringLiteral("0000-00-0000:00:00")));
    }
    // Neither hidden box is given a place in the grid. The second one receives the stored handling
    // state of a violation being changed.
    txtRedrVolt[2]->setVisible(false);
    txtRedrVolt[BOldState]->setVisible(false);
    txtRedrVolt[BRemark]->setMaxLength(400);
    // The points box opens only through chkCredit_Click, so points cannot be typed without the
    // tick that makes them count.
    txtRedrVolt[BPoints]->setEnabled(false);
    lblRedrVolt8 = new QLabel(QStringLiteral("停借截止期："), this);
    lblRedrVolt8->setObjectName(QStringLiteral("lblRedrVolt8"));
    cboVoltType = new QComboBox(this);
    cboVoltType->setObjectName(QStringLiteral("cboVoltType"));
    cboLocation = new QComboBox(this);
    cboLocation->setObjectName(QStringLiteral("cboLocation"));
    cboFineType = new QComboBox(this);
    cboFineType->setObjectName(QStringLiteral("cboFineType"));
    chkOverFine = new QCheckBox(QStringLiteral("是否交款"), this);
    chkOverFine->setObjectName(QStringLiteral("chkOverFine"));
    chkCredit = new QCheckBox(QStringLiteral(" 扣积分："), this);
    chkCredit->setObjectName(QStringLiteral("chkCredit"));
    chkPreg = new QCheckBox(QStringLiteral("停止预约/委托"), this);
    chkPreg->setObjectName(QStringLiteral("chkPreg"));
    chkCard = new QCheckBox(QStringLiteral("一卡通二维码"), this);
    chkCard->setObjectName(QStringLiteral("chkCard"));
    cmdOK = dialogs::plainButton(QStringLiteral("确认(&O)"), this, QStringLiteral("cmdOK"));
    cmdCancel = dialogs::plainButton(QStringLiteral("取消(&C)"), this, QStringLiteral("cmdCancel"));

    auto *grid = new QGridLayout;
    // Takes two grid columns, the caption in c and the control in c + 1. Captions that change
    // later cannot go through it, because it keeps no pointer to the label.
    auto field = [&](int r, int c, const QString &caption, QWidget *w) {
        grid->addWidget(new QLabel(caption, this), r, c);
        grid->addWidget(w, r, c + 1);
    };
    field(0, 0, QStringLiteral("处理时间："), txtRedrVolt[BDate]);
    field(0, 2, QStringLiteral("有效证件号："), txtRedrVolt[BCert]);
    field(1, 0, QStringLiteral("违章类型："), cboVoltType);
    field(1, 2, QStringLiteral("实际交款额："), txtRedrVolt[BAmount]);
    field(2, 0, QStringLiteral("财 产 号："), txtRedrVolt[BProp]);
    // Placed by hand because the handlers reword this label between the end of a loan suspension,
    // a reservation stop and a fetch request stop.
    grid->addWidget(lblRedrVolt8, 2, 2);
    grid->addWidget(txtRedrVolt[BEnd], 2, 3);
    field(3, 0, QStringLiteral("馆 藏 地："), cboLocation);
    field(3, 2, QStringLiteral("票  据  号："), txtRedrVolt[BBill]);
    field(4, 0, QStringLiteral("经 手 人："), txtRedrVolt[BWorker]);
    field(4, 2, QStringLiteral("交款时间  ："), txtRedrVolt[BPayTime]);
    grid->addWidget(new QLabel(QStringLiteral("说    明："), this), 5, 0);
    grid->addWidget(txtRedrVolt[BRemark], 5, 1, 1, 3);
    field(6, 0, QStringLiteral("交款方式："), cboFineType);
    grid->addWidget(chkCredit, 6, 2);
    grid->addWidget(txtRedrVolt[BPoints], 6, 3);
    auto *checks = new QHBoxLayout;
    checks->addWidget(chkOverFine);
    checks->addWidget(chkCard);
    checks->addWidget(chkPreg);
    checks->addStretch();
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(checks);
    layout->addWidget(new QLabel(QStringLiteral("说明：“财产号”非必填项，如输入则必须同时选择正确的对应馆藏地"), this));
    layout->addLayout(buttons);
    txtRedrVolt[2]->setParent(this);
    txtRedrVolt[BOldState]->setParent(this);
    // Tab follows the rows, left to right, not the order the boxes were made in: the type before its
    // amount, so that a typed amount is not replaced by the type's default afterwards
    const QList<QWidget *> rows{txtRedrVolt[BDate], txtRedrVolt[BCert], cboVoltType, txtRedrVolt[BAmount],
                                txtRedrVolt[BProp], txtRedrVolt[BEnd], cboLocation, txtRedrVolt[BBill],
                                txtRedrVolt[BWorker], txtRedrVolt[BPayTime], txtRedrVolt[BRemark], cboFineType,
                                chkCredit, txtRedrVolt[BPoints], chkOverFine, chkCard, chkPreg, cmdOK, cmdCancel};
    dialogs::tabChain(rows);

    // currentIndexChanged and toggled are also emitted when code changes the control.
    // setCurrentIndex and setChecked elsewhere in this class therefore run these handlers unless
    // signals are blocked or the value stays the same.
    connect(cboVoltType, &QComboBox::currentIndexChanged, this, &frmVoltEdit::cboVoltType_Click);
    connect(cboFineType, &QComboBox::currentIndexChanged, this, &frmVoltEdit::cboFineType_Click);
    connect(chkOverFine, &QCheckBox::toggled, this, &frmVoltEdit::chkOverFine_Click);
    connect(chkCredit, &QCheckBox::toggled, this, &frmVoltEdit::chkCredit_Click);
    connect(chkPreg, &QCheckBox::toggled, this, &frmVoltEdit::chkPreg_Click);
    connect(txtRedrVolt[BBill], &QLineEdit::textChanged, this, [this] { LimitTextBytes(txtRedrVolt[BBill], 80); });
    connect(cmdOK, &QPushButton::clicked, this, &frmVoltEdit::cmdOK_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmVoltEdit::cmdCancel_Click);
}

// When a watched box loses the focus, the bill and property numbers are trimmed and upper-cased,
// so " ab12 " becomes "AB12". The event is passed on afterwards, since the box needs it for its
// own focus handling.
bool frmVoltEdit::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::FocusOut) {
        for (int i : {BBill, BProp}) {
            const QString tidy = txtRedrVolt[i]->text().trimmed().toUpper();
            // Setting equal text would move the cursor and clear the undo history for nothing, so
            // the box is written only when something changes.
            if (tidy != txtRedrVolt[i]->text())
                txtRedrVolt[i]->setText(tidy);
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Reached by Escape and the close box, and also while the form is being unloaded. The two cases
// must be told apart: an unload may neither be refused nor start a second unload from here.
void frmVoltEdit::reject()
{
    // Only the operator's close says nothing was saved; an unload after a save keeps its outcome.
    const bool unloading = IsUnloading(this);
    if (!unloading) {
        if (dialogs::refuseWhenBusy(m_saving))
            return;
        // The violation list reads this flag after the dialog has ended and rolls back when it is
        // false.
        gblnVoltSaved = false;
    }
    QDialog::reject();
    // Escape and the close box unload too: the next opening must not keep this one's QR tick
    if (!unloading) {
        QWidget *self = this;
        UnloadForm(self);
    }
}

// Unloads directly and leaves gblnVoltSaved alone: Form_Load has set it to false, and save() sets
// it to true just before it closes the form itself.
void frmVoltEdit::cmdCancel_Click()
{
    if (dialogs::refuseWhenBusy(m_saving))
        return;
    QWidget *self = this;
    UnloadForm(self);
}

// Selects the desk's payment kind if it is a valid entry and not the refused points kind,
// otherwise entry 0. With three entries, a gintPayMode of 5 or -1 both give entry 0.
void frmVoltEdit::selectDefaultPayKind()
{
    cboFineType->setCurrentIndex(gintPayMode >= 0 && gintPayMode < cboFineType->count() && gintPayMode != PayPoints
                                     ? gintPayMode
                                     : 0);
}

// Must run after the caller has set m_meVoltDeal and, for a change, the list and its index. After
// -1 the form has been unloaded, so the caller must not go on using its pointer.
int frmVoltEdit::Form_Load()
{
    CenterForm(this, 0);
    {
        // Without the block, filling the list and choosing the default would run cboFineType_Click
        // and could show its notices before the dialog is on the screen.
        const QSignalBlocker quiet(cboFineType);
        cboFineType->clear();
        cboFineType->addItems(PayKindTexts(gintOpenPay));
        selectDefaultPayKind();
    }
    // The kind is opened for choice by chkOverFine_Click, because it has a meaning only when a
    // payment is made at once.
    cboFineType->setEnabled(false);
    // The QR tick is offered only when a card payment is set up, the card kind is selected and
    // gintCard is 1. The same test is repeated whenever the kind changes.
    chkCard->setVisible(!gstrCardPay.isEmpty() && cboFineType->currentIndex() == PayCard && gintCard == 1);
    chkCard->setEnabled(false);
    // Cleared before the filling, so that a load that fails is also seen as "nothing saved" by the
    // violation list.
    gblnVoltSaved = false;
    if (intFillForm() < 0) {
        ShowDbError();
        QWidget *self = this;
        UnloadForm(self);
        return -1;
    }
    if (frmCircMain::exists())
        setWindowIcon(frmCircMain::instance()->windowIcon());
    return 0;
}

// Fills both lists from the code tables, showing column 1 while the code stays in column 0. An
// entry's position is its only link to the code, so the lists must not be sorted or filtered
// without changing voltCode() and the location lookup in save().
int frmVoltEdit::intFillCbo()
{
    // Adding the first entry to an empty combo box selects it, which would run cboVoltType_Click
    // and put that type's defaults into the boxes.
    const QSignalBlocker quietType(cboVoltType);
    const QSignalBlocker quietLoca(cboLocation);
    cboVoltType->clear();
    cboLocation->clear();
    const QueryResult &locations = basCodeFunc::gvarLocation;
    for (int r = kRow; r < locations.recordCount() + kRow; ++r)
        cboLocation->addItem(locations.text(r, 1));
    const QueryResult &types = basCodeFunc::gvarViolate;
    for (int r = kRow; r < types.recordCount() + kRow; ++r)
        cboVoltType->addItem(types.text(r, 1));
    // Undoes that automatic selection. The operator has to pick a type, as intCheckValidity
    // refuses -1; a location left at -1 is saved as an empty code.
    cboVoltType->setCurrentIndex(-1);
    cboLocation->setCurrentIndex(-1);
    return 0;
}

// Resets the controls first and then fills them for the new or the changed violation. The reset
// has to come first because setting the lists and ticks below runs handlers that enable and
// overwrite boxes. A result of -1 makes Form_Load report and unload.
int frmVoltEdit::intFillForm()
{
    chkOverFine->setChecked(false);
    // A payment can be ticked only with right 4050. The change branch below may take the tick away
    // but does not give it back.
    chkOverFine->setEnabled(CheckModuleRight(QStringLiteral("4050"), 0, false));
    chkCredit->setChecked(false);
    chkCredit->setEnabled(basLTMore::CreditPointsOn());
    chkPreg->setChecked(false);
    if (intFillCbo() < 0)
        return -1;
    for (int i = 0; i <= 12; ++i)
        if (txtRedrVolt[i])
            txtRedrVolt[i]->clear();
    // Undoes locks left by an earlier type or row, so that the branches below start from open
    // boxes.
    txtRedrVolt[BAmount]->setEnabled(true);
    txtRedrVolt[BAmount]->setReadOnly(false);
    txtRedrVolt[BBill]->setEnabled(true);
    txtRedrVolt[BEnd]->setReadOnly(false);
    txtRedrVolt[BWorker]->setText(basCodeFunc::GetWorkerName(gstrWkrNo));

    if (m_meVoltDeal == 0) {
        txtRedrVolt[BCert]->setText(gstrCurCertId);
        txtRedrVolt[BDate]->setText(today());
        // Without a rule the credit tick is taken away. With one, ticking it fills the points
        // through chkCredit_Click if the box is still closed here. The number is shown without its
        // sign, so a rule of -5 reads 5.
        const long points = basLTMore::GetCreditNum(QStringLiteral("900006"));
        if (points == kNoRule && chkCredit->isEnabled())
            chkCredit->setEnabled(false);
        else if (txtRedrVolt[BPoints]->isEnabled())
            txtRedrVolt[BPoints]->setText(QString::number(qAbs(points)));
        setWindowTitle(QStringLiteral("违章处理单——新增"));
        // the type comes first: its default amount or end date is then there to be overtyped
        cboVoltType->setFocus();
        return 0;
    }

    const QueryResult &d = m_meVoltData;
    // The index counts from 0 and the records from 2, so index 0 is row 2. The bounds are checked
    // before the row is read.
    const int row = m_meVoltIndex + kRow;
    if (m_meVoltIndex < 0 || m_meVoltIndex >= d.recordCount())
        return -1;
    // Keeps the row as it was listed. save() and the points check take the punish date from here,
    // because the date box shows a shortened one.
    m_varVoltArray.clear();
    for (int f = 0; f < d.fieldCount(); ++f)
        m_varVoltArray << d.at(row, f);
    m_varVoltArray << QVariant();
    // Shows the date without its time: the first ten characters. The full value in m_varVoltArray
    // remains the one that identifies the violation.
    txtRedrVolt[BDate]->setText(d.text(row, VPunishDate).left(10));
    const QueryResult &types = basCodeFunc::gvarViolate;
    for (int r = kRow; r < types.recordCount() + kRow; ++r)
        if (types.text(r, 0) == d.text(row, VCode)) {
            // This runs cboVoltType_Click, which on a change adjusts captions and enabled states
            // but sets no defaults. It must stay ahead of the amount and end date below. If the
            // code is not in the table, no type is selected and the form cannot be saved until one
            // is picked.
            cboVoltType->setCurrentIndex(r - kRow);
            break;
        }
    if (!d.text(row, VLocation).isEmpty()) {
        const QueryResult &locations = basCodeFunc::gvarLocation;
        for (int r = kRow; r < locations.recordCount() + kRow; ++r)
            if (locations.text(r, 0) == d.text(row, VLocation)) {
                cboLocation->setCurrentIndex(r - kRow);
                break;
            }
    }
    // A zero penalty is shown as an empty box, so a pure suspension does not look like a payment
    // of 0.00.
    const Money amount = Money::of(d.at(row, VFineAmt));
    txtRedrVolt[BAmount]->setText(amount > Money() ? amount.text() : QString());
    const QString credit = d.text(row, VCredit);
    txtRedrVolt[BPoints]->setText(credit.isEmpty() ? QString() : QString::number(qAbs(credit.toLongLong())));
    txtRedrVolt[BCert]->setText(d.text(row, VCertId));
    txtRedrVolt[BProp]->setText(d.text(row, VPropNo));
    txtRedrVolt[BPayTime]->setText(d.text(row, VFineDate));
    // Brings the beginning of the text into view, as setText leaves the cursor at the end.
    txtRedrVolt[BPayTime]->setCursorPosition(0);
    txtRedrVolt[BBill]->setText(d.text(row, VBillNo));
    txtRedrVolt[BEnd]->setText(d.text(row, VFrozEnd));
    txtRedrVolt[BOldState]->setText(d.text(row, VDealFlag));
    txtRedrVolt[BRemark]->setText(d.text(row, VRemark));
    // Starts from closed boxes; the branches below open them again just for a state that may still
    // take a payment. This also overrides what the type handler has set.
    txtRedrVolt[BAmount]->setEnabled(false);
    txtRedrVolt[BBill]->setEnabled(false);
    const QString state = d.text(row, VDealFlag);
    // State "1" with a payment time is a penalty already paid, so the amount, the bill and the
    // payment tick stay closed. The same state without a time falls through to the last branch and
    // can still be paid.
    if (state == QLatin1String("1") && !d.text(row, VFineDate).isEmpty()) {
        chkOverFine->setEnabled(false);
    } else if (state == QLatin1String("6") || state == QLatin1String("7")) {
        // The tick runs chkPreg_Click, which rewords the end date's caption for types 99 and 98,
        // sets the amount to 0 and closes it.
        chkPreg->setChecked(true);
        chkOverFine->setEnabled(false);
    } else {
        txtRedrVolt[BAmount]->setEnabled(true);
        // The amount can be seen and paid by anyone who gets this far, but changing it takes right
        // 4046.
        txtRedrVolt[BAmount]->setReadOnly(!CheckModuleRight(QStringLiteral("4046"), 0, false));
        txtRedrVolt[BBill]->setEnabled(true);
    }
    // Points stored with the violation have been deducted before, so the tick is closed and a
    // second deduction cannot be chosen.
    if (txtRedrVolt[BPoints]->text().toLongLong() > 0) {
        chkCredit->setChecked(false);
        chkCredit->setEnabled(false);
    }
    setWindowTitle(QStringLiteral("违章处理单——修改"));
    return 0;
}

// Turns the selected entry back into its code through the row offset: entry 3 reads row 5, column
// 0. No selection gives an empty string, which matches none of the special codes.
QString frmVoltEdit::voltCode() const
{
    const int i = cboVoltType->currentIndex();
    return i < 0 ? QString() : basCodeFunc::gvarViolate.text(i + kRow, 0);
}

// Fits the form to the selected type. Captions and enabled states are set in both modes, while the
// default amount or end date is filled in only for a new violation, so that reopening a stored one
// does not replace its values.
void frmVoltEdit::cboVoltType_Click()
{
    chkPreg->setEnabled(true);
    lblRedrVolt8->setText(QStringLiteral("停借截止期："));
    const QString code = voltCode();
    // 99 stops reservations and 98 stops fetch requests; these types leave the stop tick open. An
    // ordinary type, or none, ends in the last branch, which closes the tick.
    if (code == QLatin1String("99")) {
        chkPreg->setText(QStringLiteral("停止预约"));
        txtRedrVolt[BAmount]->setEnabled(true);
    } else if (code == QLatin1String("98")) {
        chkPreg->setText(QStringLiteral("停止委托"));
    } else if (code == QLatin1String("97")) {
        txtRedrVolt[BAmount]->setEnabled(false);
    } else {
        chkPreg->setText(QStringLiteral("停止预约/委托"));
        chkPreg->setEnabled(false);
        txtRedrVolt[BAmount]->setEnabled(true);
    }
    const int i = cboVoltType->currentIndex();
    // Defaults are for a new violation with a type selected. The read-only marks are lifted first
    // because the type chosen before may have set them.
    if (m_meVoltDeal == 0 && i >= 0) {
        txtRedrVolt[BAmount]->setReadOnly(false);
        txtRedrVolt[BEnd]->setReadOnly(false);
        chkPreg->setChecked(false);
        const QueryResult &types = basCodeFunc::gvarViolate;
        // Column 2 tells what the default in column 3 is: "1" a number of days, "2" an amount,
        // anything else no default.
        const QString dfType = types.text(i + kRow, 2);
        const QString dfValue = types.text(i + kRow, 3);
        if (dfType == QLatin1String("1")) {
            const QDate day = basLibCommon::DayOfText(today());
            // The end date is today plus the days. A default of 7 on 2024-01-30 gives 2024-02-06;
            // a fraction is cut off, and text that is not a number counts as 0 and gives today.
            txtRedrVolt[BEnd]->setText(basLibCommon::DayText(day.addDays(qint64(dfValue.toDouble()))));
            // The computed date may be overtyped only with right 4045, just as the default amount
            // below needs 4046.
            txtRedrVolt[BEnd]->setReadOnly(!CheckModuleRight(QStringLiteral("4045"), 0, false));
        } else if (dfType == QLatin1String("2")) {
            txtRedrVolt[BAmount]->setText(Money::of(types.at(i + kRow, 3)).text());
            txtRedrVolt[BAmount]->setReadOnly(!CheckModuleRight(QStringLiteral("4046"), 0, false));
        } else {
            txtRedrVolt[BAmount]->clear();
            txtRedrVolt[BEnd]->clear();
        }
    }
    // A new violation has just lost its tick above, so this matters on a change: the caption was
    // reset at the top and has to follow the type again if the stop is still ticked.
    if (chkPreg->isChecked() && chkPreg->isEnabled())
        lblRedrVolt8->setText(code == QLatin1String("99") ? QStringLiteral("停预约截止：") : QStringLiteral("停委托截止："));
}

// Handles a choice of payment kind. The points kind is listed but refused, and setting the list
// back runs this handler once more for the replacement kind, so the inner call gives that kind's
// notice.
void frmVoltEdit::cboFineType_Click()
{
    const bool pointsRefused = cboFineType->currentIndex() == PayPoints;
    if (pointsRefused) {
        ShowMsg(QStringLiteral("I尚不支持积分抵扣方式,请选择其他方式!"));
        selectDefaultPayKind();
    }
    // Evaluated after a possible reset, so the tick follows the kind that is finally selected.
    chkCard->setVisible(!gstrCardPay.isEmpty() && cboFineType->currentIndex() == PayCard && gintCard == 1);
    // the kind set back above has said so already
    if (!pointsRefused)
        NoCardAgentNoticeOnChoice(cboFineType->currentIndex());
}

// Ticking records a payment at once: it takes the time from the server and opens the kind and the
// QR tick. Unticking withdraws it.
void frmVoltEdit::chkOverFine_Click()
{
    if (chkOverFine->isChecked()) {
        // There is nothing to pay without a positive amount, so the amount has to be entered
        // before the tick will hold.
        if (Money::leading(txtRedrVolt[BAmount]->text()) > Money()) {
            txtRedrVolt[BPayTime]->setText(GetServerDate());
            txtRedrVolt[BPayTime]->setCursorPosition(0);
            // Another kind than the desk's default can be chosen only with right 4043.
            cboFineType->setEnabled(CheckModuleRight(QStringLiteral("4043"), 0, false));
            chkCard->setEnabled(true);
            // the payment is made from here on: to the agent unless the QR code is ticked
            if (chkCard->isHidden() || !chkCard->isChecked())
                NoCardAgentNotice(cboFineType->currentIndex());
        } else {
            // Taking the tick back runs this handler again with the box unticked, and that inner
            // call does the clearing at the end.
            chkOverFine->setChecked(false);
        }
        return;
    }
    // Withdrawing the payment also drops a bill number already typed, so that no receipt number is
    // left without a payment.
    txtRedrVolt[BPayTime]->clear();
    txtRedrVolt[BBill]->clear();
    cboFineType->setEnabled(false);
    chkCard->setEnabled(false);
}

// Opens the points box with the tick and closes it without. The rule's points are put in only when
// the box is empty, zero or not a number, so a number already entered survives unticking and
// ticking again.
void frmVoltEdit::chkCredit_Click()
{
    QLineEdit *points = txtRedrVolt[BPoints];
    points->setEnabled(chkCredit->isChecked());
    if (points->isEnabled() && points->text().toLongLong() == 0) {
        const long rule = basLTMore::GetCreditNum(QStringLiteral("900006"));
        if (rule != kNoRule)
            points->setText(QString::number(qAbs(rule)));
    }
}

// A stop and a penalty exclude each other: ticking sets the amount to 0 and closes it. With an
// amount of 0, intCheckValidity then insists on an end date. Unticking opens the amount again but
// leaves the 0 in place.
void frmVoltEdit::chkPreg_Click()
{
    if (chkPreg->isChecked()) {
        const QString code = voltCode();
        if (code == QLatin1String("99"))
            lblRedrVolt8->setText(QStringLiteral("停预约截止："));
        else if (code == QLatin1String("98"))
            lblRedrVolt8->setText(QStringLiteral("停委托截止："));
        txtRedrVolt[BAmount]->setEnabled(false);
        txtRedrVolt[BAmount]->setText(QStringLiteral("0"));
        return;
    }
    lblRedrVolt8->setText(QStringLiteral("停借截止期："));
    txtRedrVolt[BAmount]->setEnabled(true);
}

// Collects what the state depends on and leaves the decision to VoltState. save() calls it after
// intCheckValidity, so it sees the corrected boxes.
QString frmVoltEdit::strGetOperResult() const
{
    VoltStateInput in;
    const QString end = txtRedrVolt[BEnd]->text().trimmed();
    // ReadDate brings the date into the common form; text it cannot read is handed on unchanged.
    if (!ReadDate(end, in.endDate))
        in.endDate = end;
    in.today = today();
    in.amount = Money::leading(txtRedrVolt[BAmount]->text());
    // On a change, a closed amount box holds a penalty that is not being set now, so it must not
    // influence the state. On a new violation the amount always counts.
    in.amountCounts = m_meVoltDeal != 1 || txtRedrVolt[BAmount]->isEnabled();
    in.payNow = chkOverFine->isChecked();
    in.voltCode = voltCode();
    // The tick counts only for a type that allows a stop; on other types the box is closed and a
    // leftover tick is ignored.
    in.stopTickedEnabled = chkPreg->isChecked() && chkPreg->isEnabled();
    return VoltState(in);
}

// Checks from the type through the amount, the bill and the end date to the points. It also
// changes the boxes: it normalises the amount, supplies a bill number and removes an empty points
// tick. The caller must therefore set m_strPayType before the call and read the boxes after it.
int frmVoltEdit::intCheckValidity()
{
    QLineEdit *amountBox = txtRedrVolt[BAmount];
    QLineEdit *endBox = txtRedrVolt[BEnd];
    QLineEdit *billBox = txtRedrVolt[BBill];
    if (cboVoltType->currentIndex() < 0) {
        ShowMsg(QStringLiteral("ELT240"));
        return -1;
    }
    Money amount;
    const QString amountText = amountBox->text().trimmed();
    // An empty box is allowed and leaves the amount at zero; anything else must be a complete
    // amount, not just start with one.
    if (!amountText.isEmpty() && !PlainAmount(amountText, amount)) {
        ShowMsg(QStringLiteral("E交款额输入错误!"));
        amountBox->setFocus();
        return -1;
    }
    // A violation needs a consequence: without an amount it must have an end date.
    if (amount == Money() && endBox->text().trimmed().isEmpty()) {
        ShowMsg(QStringLiteral("ELT241"));
        endBox->setFocus();
        return -1;
    }
    if (amount < Money()) {
        amountBox->clear();
        amount = Money();
    }
    if (!amountBox->text().isEmpty() && amount > Money()) {
        // 100000 fen are 1000.00. Exactly 1000.00 passes without a question and 1000.01 asks; any
        // answer but 1 goes back to the form.
        if (amount > Money::fromFen(100000) && ShowMsg(QStringLiteral("Q交款额超过1000,是否继续?")) != 1)
            return -1;
        amountBox->setText(amount.text());
        if (chkOverFine->isChecked()) {
            if (billBox->text().trimmed().isEmpty()) {
                // Without a typed number the bill is named after the worker and the server's time
                // with its dashes and colons removed: worker 007 at 2024-01-31, 09:15:00 gives
                // 00720240131091500.
                const QString stamp = GetServerDate();
                if (stamp.isEmpty())
                    return -1;
                billBox->setText(gstrWkrNo + QString(stamp).remove(u'-').remove(u':'));
            } else {
                // the cash book holds bill numbers upper-cased: a number typed in lower case is the same bill
                const QString bill = billBox->text().trimmed().toUpper();
                if (bill != billBox->text())
                    billBox->setText(bill);
                // Below 0 the lookup failed, above 0 the number is taken, and 0 lets it through. A
                // failed lookup must not pass as "free".
                const int used = basLTFunc::IsBillNoUsed(bill);
                if (used < 0)
                    return -1;
                if (used > 0) {
                    ShowMsg(QStringLiteral("ELT179"));
                    billBox->clear();
                    billBox->setFocus();
                    return -1;
                }
            }
        }
        // For this kind the prepayment shown in the list has to cover the amount: with 20.00
        // available, 20.00 passes and 20.01 is refused.
        if (m_strPayType == QLatin1String("2") && chkOverFine->isChecked() && meObligate - amount < Money()) {
            ShowMsg(QStringLiteral("ELT180"));
            return -1;
        }
    }
    const QString end = endBox->text().trimmed();
    if (!end.isEmpty()) {
        QString iso;
        if (!ReadDate(end, iso)) {
            ShowMsg(QStringLiteral("ELT000"));
            endBox->setFocus();
            return -1;
        }
        // A text comparison of two year-first dates. A suspension may end today but not earlier.
        if (iso < today()) {
            ShowMsg(QStringLiteral("ELT242"));
            return -1;
        }
    }
    QLineEdit *pointsBox = txtRedrVolt[BPoints];
    // A tick without points would deduct nothing, so it is dropped here instead of being refused.
    if (chkCredit->isChecked() && pointsBox->text().toLongLong() == 0)
        chkCredit->setChecked(false);
    // A new violation is finished at this point; what follows compares with the stored one or
    // concerns paying it afterwards.
    if (m_meVoltDeal == 0)
        return 0;
    if (chkCredit->isChecked() && pointsBox->text().toLongLong() > 0) {
        QueryResult rows;
        // Looks for a deduction of the same reader that carries this violation's punish date,
        // because the list row may have been read before another deduction was stored.
        gstrSql = QStringLiteral(" SELECT cert_id FROM reader_credit_detl WHERE cert_id = ")
            + SqlStr(txtRedrVolt[BCert]->text()) + QStringLiteral(" AND credit_code = '900006' AND credit_date = ")
            + SqlStr(m_varVoltArray.value(VPunishDate));
        if (DbSelect(gstrSql, rows) < 0) {
            ShowDbError();
            return -1;
        }
        if (rows.recordCount() > 0) {
            ShowMsg(QStringLiteral("E已经扣减积分,请勿重复处理!"));
            // With the tick gone, the operator can confirm again and save the other changes
            // without a second deduction.
            chkCredit->setChecked(false);
            return -1;
        }
    }
    // The amount rules below apply to a payment being made now. A change with an end date and no
    // amount has passed so far, but it cannot be ticked as paid.
    if (!chkOverFine->isChecked())
        return 0;
    if (amountBox->text().trimmed().isEmpty()) {
        ShowMsg(QStringLiteral("E交款额不能为空!"));
        return -1;
    }
    if (Money::leading(amountBox->text()) <= Money()) {
        ShowMsg(QStringLiteral("E交款额不能为0!"));
        return -1;
    }
    return 0;
}
