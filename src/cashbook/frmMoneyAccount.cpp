#include "cashbook/frmMoneyAccount.h"

#include "cashbook/frmAccountAmends.h"
#include "cashbook/frmAccountE.h"
#include "cashbook/frmAccountVolt.h"
#include "cashbook/frmChkBalance.h"
#include "cashbook/reversal.h"
#include "cashbook/seams.h"

#include "circ/circcheck.h"
#include "controls/spreadsheet.h"
#include "desk/frmCircMain.h"
#include "exports/basExport.h"
#include "platform/busycursor.h"
#include "platform/modal.h"
#include "printing/frmFlexPrint.h"
#include "printing/frmPrtABF.h"
#include "runtime/basLibCommon.h"
#include "runtime/db.h"
#include "dialogs/gfrmCaller.h"
#include "runtime/printtable.h"
#include "dialogs/dialogutil.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>

#include <memory>

using controls::SpreadSheet;
using namespace basLibCommon;

namespace cashbook {

namespace {
constexpr int kTw = 15;                       // twips per pixel
constexpr int kBaseWidth = 11175, kBaseHeight = 8610;  // the container's design size, twips
constexpr controls::VbColor kRed = 0x0000FF;
constexpr controls::VbColor kDarkBlue = 0x800000;
const QString kCountCaption = QStringLiteral("总记录:");
const QString kAmountCaption = QStringLiteral("总计金额:");

bool hasPayment(const SpreadSheet *g, int row) { return !g->text(2, row).isEmpty(); }

QVector<QStringList> dataRows(const SpreadSheet *g)
{
    QVector<QStringList> rows;
    rows.reserve(g->maxRows());
    for (int r = 1; r <= g->maxRows(); ++r) {
        QStringList cells;
        for (int c = 0; c <= kCols; ++c)
            cells << (c ? g->text(c, r) : QString());
        rows << cells;
    }
    return rows;
}

void writeRow(SpreadSheet *g, int r, const Row &row)
{
    for (int c = 1; c <= kCols; ++c) {
        g->setText(c, r, row.cells[c]);
        if (row.red)
            g->setForeColor(c, r, kRed);
    }
}
}

namespace {
// A fresh window at every opening, shown modally unless its loading failed (already reported).
template <class W, class... Args> void openDetail(frmMoneyAccount *caller, const QStringList &bills, Args... args)
{
    auto w = std::make_unique<W>(caller, args..., bills);
    if (w->loaded())
        platform::runModal(w.get());
}

void openPageDetail(frmMoneyAccount *caller, int k, const QStringList &bills)
{
    switch (k) {
    case 2: openDetail<frmAccountVolt>(caller, bills); break;
    case 3: openDetail<frmAccountAmends>(caller, bills, QStringLiteral("Amends")); break;
    case 4: openDetail<frmAccountAmends>(caller, bills, QStringLiteral("Back")); break;
    case 5: openDetail<frmAccountE>(caller, bills, QStringLiteral("Ein")); break;
    case 6: openDetail<frmAccountE>(caller, bills, QStringLiteral("Ecancel")); break;
    case 7: openDetail<frmAccountAmends>(caller, bills, QStringLiteral("Rtn")); break;
    default: break;
    }
}

void saveList(SpreadSheet *g, QWidget *caller)
{
    if (const auto &seam = Seams().ListExport)
        seam(g, caller);
    else
        basExport::SaveSpreadToFile(g, caller);
}
}

frmMoneyAccount::frmMoneyAccount(QWidget *parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("frmMoneyAccount"));
    setWindowTitle(QStringLiteral("账目清单查询"));
    setAttribute(Qt::WA_DeleteOnClose);

    hcMoneyAccount = new QFrame(this);
    hcMoneyAccount->setObjectName(QStringLiteral("hcMoneyAccount"));
    QWidget *hc = hcMoneyAccount;
    const auto named = [](QWidget *w, const QString &name) { w->setObjectName(name); return w; };

    auto *fraHelp = new QLabel(QStringLiteral("根据不同的时间和工作人员或票据号进行账目清单查询;以时间方式查询时,默认为所有工作人员"), hc);
    fraHelp->setFrameShape(QFrame::Panel);
    place(fraHelp, 5, 5, 735, 30, true);

    auto *fraShow = new QGroupBox(QStringLiteral("显示方式"), hc);
    place(fraShow, 5, 40, 130, 90, true);
    const char *const showCaptions[] = {"列表显示", "分类显示"};
    for (int i = 0; i < 2; ++i) {
        optShow[i] = new QRadioButton(QString::fromUtf8(showCaptions[i]), fraShow);
        named(optShow[i], QStringLiteral("optShow%1").arg(i));
        place(optShow[i], 10, 22 + 28 * i, 110, 22, false);
        connect(optShow[i], &QRadioButton::clicked, this, &frmMoneyAccount::optShow_Click);
    }

    auto *fraSel = new QGroupBox(QStringLiteral("条件选择"), hc);
    place(fraSel, 140, 40, 120, 90, true);
    const char *const selCaptions[] = {" 时间查询 ", "票据号查询", " 读者查询 "};
    const int selTop[] = {40, 62, 18};
    for (int i = 0; i < 3; ++i) {
        optSel[i] = new QRadioButton(QString::fromUtf8(selCaptions[i]), fraSel);
        named(optSel[i], QStringLiteral("optSel%1").arg(i));
        place(optSel[i], 10, selTop[i], 105, 22, false);
        connect(optSel[i], &QRadioButton::clicked, this, [this, i] { optSel_Click(i); });
    }

    // the three query panels share one place
    fraTime = new QGroupBox(QStringLiteral("时间类型"), hc);
    named(fraTime, QStringLiteral("fraTime"));
    place(fraTime, 265, 40, 360, 90, true);
    const char *const statCaptions[] = {"年", "月", "日", "区间"};
    for (int i = 0; i < 4; ++i) {
        optStatType[i] = new QRadioButton(QString::fromUtf8(statCaptions[i]), fraTime);
        named(optStatType[i], QStringLiteral("optStatType%1").arg(i));
        place(optStatType[i], 10 + 50 * i, 18, 50, 20, false);
        connect(optStatType[i], &QRadioButton::clicked, this, &frmMoneyAccount::optStatType_Click);
    }
    chkWorker = new QCheckBox(QStringLiteral("工作人员选择"), fraTime);
    named(chkWorker, QStringLiteral("chkWorker"));
    place(chkWorker, 240, 18, 110, 20, false);
    fraYMD = new QFrame(fraTime);
    place(fraYMD, 5, 40, 350, 45, true);
    place(new QLabel(QStringLiteral("当前日期"), fraYMD), 5, 12, 52, 20, false);
    dtpYMD = new QDateEdit(fraYMD);
    named(dtpYMD, QStringLiteral("dtpYMD"));
    place(dtpYMD, 57, 10, 100, 24, false);
    lblYMD = new QLabel(fraYMD);
    named(lblYMD, QStringLiteral("lblYMD"));
    place(lblYMD, 162, 12, 186, 20, false);
    fraBgnEnd = new QFrame(fraTime);
    place(fraBgnEnd, 5, 40, 350, 45, true);
    place(new QLabel(QStringLiteral("起始日期"), fraBgnEnd), 5, 12, 55, 20, false);
    dtpBgn = new QDateEdit(fraBgnEnd);
    named(dtpBgn, QStringLiteral("dtpBgn"));
    place(dtpBgn, 60, 10, 110, 24, false);
    place(new QLabel(QStringLiteral("截止日期"), fraBgnEnd), 178, 12, 55, 20, false);
    dtpEnd = new QDateEdit(fraBgnEnd);
    named(dtpEnd, QStringLiteral("dtpEnd"));
    place(dtpEnd, 236, 10, 110, 24, false);
    for (QDateEdit *d : {dtpYMD, dtpBgn, dtpEnd}) {
        d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        d->setCalendarPopup(true);
    }
    connect(dtpYMD, &QDateEdit::dateChanged, this, &frmMoneyAccount::optStatType_Click);
    connect(chkWorker, &QCheckBox::clicked, this, &frmMoneyAccount::chkWorker_Click);

    fraRedr = new QGroupBox(QStringLiteral("读者"), hc);
    named(fraRedr, QStringLiteral("fraRedr"));
    place(fraRedr, 265, 40, 360, 90, true);
    cboCert = new QComboBox(fraRedr);
    named(cboCert, QStringLiteral("cboCert"));
    place(cboCert, 10, 20, 80, 24, false);
    place(new QLabel(QStringLiteral("请输入:"), fraRedr), 95, 22, 50, 20, false);
    txtRedrCert = new QLineEdit(fraRedr);
    named(txtRedrCert, QStringLiteral("txtRedrCert"));
    place(txtRedrCert, 145, 20, 205, 24, false);
    fraBillNo = new QGroupBox(QStringLiteral("票据号"), hc);
    named(fraBillNo, QStringLiteral("fraBillNo"));
    place(fraBillNo, 265, 40, 360, 90, true);
    place(new QLabel(QStringLiteral("请输入票据号:"), fraBillNo), 10, 22, 85, 20, false);
    txtBillNo = new QLineEdit(fraBillNo);
    named(txtBillNo, QStringLiteral("txtBillNo"));
    place(txtBillNo, 95, 20, 255, 24, false);
    const char *const matchCaptions[] = {"唯一匹配", "前方匹配", "任意匹配"};
    for (int i = 0; i < 3; ++i) {
        optRedr[i] = new QRadioButton(QString::fromUtf8(matchCaptions[i]), fraRedr);
        named(optRedr[i], QStringLiteral("optRedr%1").arg(i));
        place(optRedr[i], 10 + 95 * i, 55, 90, 22, false);
        optFront[i] = new QRadioButton(QString::fromUtf8(matchCaptions[i]), fraBillNo);
        named(optFront[i], QStringLiteral("optFront%1").arg(i));
        place(optFront[i], 10 + 95 * i, 55, 90, 22, false);
    }
    connect(txtRedrCert, &QLineEdit::textChanged, this, &frmMoneyAccount::txt_Change);
    connect(txtBillNo, &QLineEdit::textChanged, this, &frmMoneyAccount::txt_Change);

    place(new QLabel(QStringLiteral("交款方式选择："), hc), 630, 42, 110, 20, false);
    cboPayType = new QComboBox(hc);
    named(cboPayType, QStringLiteral("cboPayType"));
    place(cboPayType, 630, 64, 110, 24, false);
    cmdSeek = dialogs::plainButton(QStringLiteral("查询"), hc, QStringLiteral("cmdSeek"));
    named(cmdSeek, QStringLiteral("cmdSeek"));
    place(cmdSeek, 630, 98, 110, 30, false);
    connect(cmdSeek, &QPushButton::clicked, this, &frmMoneyAccount::cmdSeek_Click);

    const auto makeGrid = [&](QWidget *parent, const QString &name) {
        auto *g = new SpreadSheet(parent);
        g->setObjectName(name);
        g->setMaxCols(kCols);
        g->setUserEditing(false);
        return g;
    };
    fraAccountLst = new QGroupBox(QStringLiteral("帐目清单"), hc);
    named(fraAccountLst, QStringLiteral("fraAccountLst"));
    place(fraAccountLst, 5, 135, 735, 434, true);
    spdAccountLst = makeGrid(fraAccountLst, QStringLiteral("spdAccountLst"));
    place(spdAccountLst, 5, 20, 725, 370, true);
    lblAccountLstNum = new QLabel(kCountCaption, fraAccountLst);
    place(lblAccountLstNum, 5, 400, 110, 20, false);
    lblAccountLstAmt = new QLabel(kAmountCaption, fraAccountLst);
    place(lblAccountLstAmt, 115, 400, 450, 20, false);
    cmdLstPrint = dialogs::plainButton(QStringLiteral("打印"), fraAccountLst, QStringLiteral("cmdLstPrint"));
    named(cmdLstPrint, QStringLiteral("cmdLstPrint"));
    place(cmdLstPrint, 570, 396, 75, 28, false);
    cmdLstSave = dialogs::plainButton(QStringLiteral("导出"), fraAccountLst, QStringLiteral("cmdLstSave"));
    named(cmdLstSave, QStringLiteral("cmdLstSave"));
    place(cmdLstSave, 650, 396, 75, 28, false);
    connect(cmdLstPrint, &QPushButton::clicked, this, &frmMoneyAccount::cmdLstPrint_Click);
    connect(cmdLstSave, &QPushButton::clicked, this, &frmMoneyAccount::cmdLstSave_Click);

    stbAccountPage = new QTabWidget(hc);
    named(stbAccountPage, QStringLiteral("stbAccountPage"));
    place(stbAccountPage, 5, 135, 735, 434, true);
    for (int k = 0; k < kPages; ++k) {
        auto *tab = new QWidget;
        stbAccountPage->addTab(tab, TabCaption(k));
        fraPage[k] = new QGroupBox(FrameCaption(k), tab);
        place(fraPage[k], 2, 2, 722, 398, true);
        spdAccountPage[k] = makeGrid(fraPage[k], QStringLiteral("spdAccountPage%1").arg(k));
        place(spdAccountPage[k], 5, 20, 712, 312, true);
        lblAccountPageNum[k] = new QLabel(kCountCaption, fraPage[k]);
        place(lblAccountPageNum[k], 5, 338, 100, 20, false);
        lblAccountPageAmt[k] = new QLabel(kAmountCaption, fraPage[k]);
        place(lblAccountPageAmt[k], 105, 338, 610, 20, false);
        cmdBalance[k] = dialogs::plainButton(QStringLiteral("对帐红冲"), fraPage[k], QStringLiteral("cmdBalance%1").arg(k));
        place(cmdBalance[k], 400, 362, 75, 28, false);
        cmdCheck[k] = dialogs::plainButton(QStringLiteral("查看明细"), fraPage[k], QStringLiteral("cmdCheck%1").arg(k));
        place(cmdCheck[k], 480, 362, 75, 28, false);
        cmdPagePrint[k] = dialogs::plainButton(QStringLiteral("打印"), fraPage[k], QStringLiteral("cmdPagePrint%1").arg(k));
        place(cmdPagePrint[k], 560, 362, 75, 28, false);
        cmdPageSave[k] = dialogs::plainButton(QStringLiteral("导出"), fraPage[k], QStringLiteral("cmdPageSave%1").arg(k));
        place(cmdPageSave[k], 640, 362, 75, 28, false);
        cmdCheck[k]->setVisible(k >= 2 && k <= 8);
        cmdBalance[k]->setVisible(k == 2 || k == 5);
        connect(cmdBalance[k], &QPushButton::clicked, this, [this, k] { cmdBalance_Click(k); });
        connect(spdAccountPage[k], &SpreadSheet::clicked, this, [this, k](int c, int r) { spdAccountPage_Click(k, c, r); });
        connect(spdAccountPage[k], &SpreadSheet::doubleClicked, this,
                [this, k](int c, int r) { spdAccountPage_DblClick(k, c, r); });
        connect(cmdCheck[k], &QPushButton::clicked, this, [this, k] { cmdCheck_Click(k); });
        connect(cmdPagePrint[k], &QPushButton::clicked, this, [this, k] { cmdPagePrint_Click(k); });
        connect(cmdPageSave[k], &QPushButton::clicked, this, [this, k] { cmdPageSave_Click(k); });
    }

    picWorker = new QFrame(hc);
    named(picWorker, QStringLiteral("picWorker"));
    picWorker->setFrameShape(QFrame::Box);
    picWorker->setAutoFillBackground(true);
    place(picWorker, 420, 130, 230, 220, true);
    lstWorker = new QListWidget(picWorker);
    named(lstWorker, QStringLiteral("lstWorker"));
    lstWorker->setSelectionMode(QAbstractItemView::MultiSelection);
    place(lstWorker, 5, 5, 220, 175, true);
    const char *const wkrCaptions[] = {"全选", "全不选", "确定", "取消"};
    const char *const wkrNames[] = {"cmdAll", "cmdNone", "cmdOK", "cmdCancel"};
    QPushButton **wkrButtons[] = {&cmdAll, &cmdNone, &cmdOK, &cmdCancel};
    for (int i = 0; i < 4; ++i) {
        *wkrButtons[i] = dialogs::plainButton(QString::fromUtf8(wkrCaptions[i]), picWorker, QString::fromLatin1(wkrNames[i]));
        place(*wkrButtons[i], 5 + 55 * i, 185, 53, 28, false);
    }
    connect(cmdAll, &QPushButton::clicked, lstWorker, &QListWidget::selectAll);
    connect(cmdNone, &QPushButton::clicked, lstWorker, &QListWidget::clearSelection);
    connect(cmdOK, &QPushButton::clicked, this, &frmMoneyAccount::cmdOK_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmMoneyAccount::cmdCancel_Click);
    picWorker->setVisible(false);

    for (QPushButton *b : {cmdLstPrint, cmdLstSave})
        b->setEnabled(false);
    for (int k = 0; k < kPages; ++k)
        for (QPushButton *b : {cmdCheck[k], cmdBalance[k], cmdPagePrint[k], cmdPageSave[k]})
            b->setEnabled(false);
    resize((kBaseWidth + 150) / kTw, (kBaseHeight + 400) / kTw);

    Form_Load();
}

void frmMoneyAccount::place(QWidget *w, int x, int y, int wd, int ht, bool scaleHeight)
{
    w->setGeometry(x, y, wd, ht);
    m_placed.append({w, QRect(x * kTw, y * kTw, wd * kTw, ht * kTw), scaleHeight});
}

void frmMoneyAccount::Form_Load()
{
    subInitForm();
    optSel[0]->setChecked(true);
    optSel_Click(0);
    for (QLabel *l : {lblAccountLstNum, lblAccountLstAmt})
        l->setVisible(false);
    for (int k = 0; k < kPages; ++k) {
        lblAccountPageNum[k]->setVisible(false);
        lblAccountPageAmt[k]->setVisible(false);
    }
    cboCert->addItem(QStringLiteral("证件号"));
    cboCert->addItem(QStringLiteral("条码号"));
    cboCert->setCurrentIndex(0);
    m_blnSelectAll = false;
    gfrmCaller = this;
}

void frmMoneyAccount::subInitForm()
{
    const QDate today = QDate::fromString(GetSysInfo(1).toString(), QStringLiteral("yyyy-MM-dd"));
    for (QDateEdit *d : {dtpYMD, dtpBgn, dtpEnd})
        d->setDate(today);
    optShow[0]->setChecked(true);
    optShow_Click();
    optStatType[2]->setChecked(true);
    optStatType_Click();
    stbAccountPage->setCurrentIndex(0);
    for (SpreadSheet *g : findChildren<SpreadSheet *>()) {
        g->setMaxRows(0);
        g->setOperationMode(SpreadSheet::ModeExtendedSelect);
        for (int c = 1; c <= kCols; ++c)
            g->setText(c, 0, GridTitles()[c - 1]);
    }
    spdAccountLst->setOperationMode(SpreadSheet::ModeExtendedSelect);

    gstrSql = QStringLiteral(" select wkr_name,") + QStringLiteral("        wkr_no ") + QStringLiteral(" from lib_worker ")
        + QStringLiteral(" where code1 like  ") + SqlStr(QStringLiteral("%4%")) + QStringLiteral(" order by wkr_no ");
    if (DbSelect(gstrSql, m_varWkrLst) < 0) {
        m_varWkrLst = QueryResult();
        ShowDbError();
        return;
    }
    if (m_varWkrLst.recordCount() == 0) {
        QApplication::restoreOverrideCursor();
        ShowMsg(QStringLiteral("ITJ008"));
    } else {
        lstWorker->clear();
        for (int r = 0; r < m_varWkrLst.recordCount(); ++r)
            lstWorker->addItem(m_varWkrLst.text(r + 2, 1) + QStringLiteral("  (") + m_varWkrLst.text(r + 2, 0) + u')');
    }
    cboPayType->clear();
    cboPayType->addItems(PayTypeNames());
    cboPayType->addItem(QStringLiteral("不限定"));
    cboPayType->setCurrentIndex(cboPayType->count() - 1);
}

// ---- query kinds and the worker chooser -------------------------------------------------------

void frmMoneyAccount::optSel_Click(int index)
{
    fraTime->setVisible(index == 0);
    fraTime->setEnabled(index == 0);
    fraBillNo->setVisible(index == 1);
    fraRedr->setVisible(index == 2);
    picWorker->setVisible(false);
    if (index == 0) {
        optStatType[2]->setChecked(true);
        optStatType_Click();
        chkWorker->setChecked(false);
        chkWorker_Click(false);
        cmdSeek->setEnabled(true);
        return;
    }
    QLineEdit *box = index == 1 ? txtBillNo : txtRedrCert;
    (index == 1 ? optFront : optRedr)[0]->setChecked(true);
    box->clear();
    box->setFocus();
    cmdSeek->setEnabled(false);
}

void frmMoneyAccount::optStatType_Click()
{
    const bool range = optStatType[3]->isChecked();
    fraYMD->setVisible(!range);
    fraBgnEnd->setVisible(range);
    if (range)
        return;
    const QString d = dtpYMD->date().toString(QStringLiteral("yyyy年MM月dd日"));
    if (optStatType[0]->isChecked())
        lblYMD->setText(QStringLiteral("当前选择:(年)") + d.left(5));
    else if (optStatType[1]->isChecked())
        lblYMD->setText(QStringLiteral("当前选择:(月)") + d.left(8));
    else
        lblYMD->setText(QStringLiteral("当前选择:(日)") + d);
}

void frmMoneyAccount::optShow_Click()
{
    const bool list = optShow[0]->isChecked();
    fraAccountLst->setVisible(list);
    stbAccountPage->setVisible(!list);
}

void frmMoneyAccount::chkWorker_Click(bool on)
{
    picWorker->setVisible(on);
    if (on)
        picWorker->raise();
    cmdSeek->setEnabled(!on);
}

void frmMoneyAccount::cmdOK_Click()
{
    if (lstWorker->selectedItems().isEmpty()) {
        ShowMsg(QStringLiteral("E尚未选择工作人员!"));
        return;
    }
    picWorker->setVisible(false);
    cmdSeek->setEnabled(true);
}

void frmMoneyAccount::cmdCancel_Click()
{
    picWorker->setVisible(false);
    chkWorker->setChecked(false);
    cmdSeek->setEnabled(true);
}

void frmMoneyAccount::mousePressEvent(QMouseEvent *event)
{
    QWidget::mousePressEvent(event);
    if (picWorker->isHidden() || (chkWorker->isChecked() && lstWorker->selectedItems().isEmpty()))
        return;
    picWorker->setVisible(false);
    cmdSeek->setEnabled(true);
}

void frmMoneyAccount::txt_Change(const QString &text) { cmdSeek->setEnabled(!text.trimmed().isEmpty()); }

// ---- the query --------------------------------------------------------------------------------

void frmMoneyAccount::cmdSeek_Click()
{
    for (QLineEdit *box : {txtRedrCert, txtBillNo}) {
        const QString t = box->text().trimmed().toUpper();
        if (box->text() != t) {
            const QSignalBlocker quiet(box);  // keeps 查询 as the text decided it
            box->setText(t);
        }
    }
    Query q;
    q.kind = optSel[0]->isChecked() ? Query::Time : optSel[1]->isChecked() ? Query::Bill : Query::Reader;
    for (int i = 0; i < 4; ++i)
        if (optStatType[i]->isChecked())
            q.period = Query::Period(i);
    q.date = dtpYMD->date();
    q.begin = dtpBgn->date();
    q.end = dtpEnd->date();
    if (!RangeValid(q)) {
        ShowMsg(QStringLiteral("时间区间选择错误!"));
        return;
    }
    if (q.kind == Query::Time && chkWorker->isChecked())
        for (int i = 0; i < lstWorker->count(); ++i)
            if (lstWorker->item(i)->isSelected())
                q.workers << m_varWkrLst.text(i + 2, 1);
    QRadioButton *const *match = q.kind == Query::Bill ? optFront : optRedr;
    for (int i = 0; i < 3; ++i)
        if (match[i]->isChecked())
            q.match = i;
    q.text = q.kind == Query::Bill ? txtBillNo->text() : txtRedrCert->text();
    q.byCardBarcode = cboCert->currentIndex() == 1;
    if (cboPayType->currentIndex() >= 0 && cboPayType->currentIndex() < cboPayType->count() - 1)
        q.payType = cboPayType->currentIndex();

    gstrSql = QuerySql(q);
    platform::BusyCursor busy;
    QueryResult result;
    if (DbSelect(gstrSql, result) < 0) {
        busy.release();
        ShowDbError();
        return;
    }
    m_varAccountLst = result;
    subShowAccountLst();
    subShowTotals();
    cmdLstPrint->setEnabled(spdAccountLst->maxRows() > 0);
    cmdLstSave->setEnabled(spdAccountLst->maxRows() > 0);
    for (int k = 0; k < kPages; ++k) {
        cmdPagePrint[k]->setEnabled(spdAccountPage[k]->maxRows() > 0);
        cmdPageSave[k]->setEnabled(spdAccountPage[k]->maxRows() > 0);
    }
}

void frmMoneyAccount::subShowAccountLst()
{
    QVector<SpreadSheet *> grids{spdAccountLst};
    for (SpreadSheet *g : spdAccountPage)
        grids << g;
    for (SpreadSheet *g : grids) {
        g->setRedraw(false);
        g->setMaxRows(0);
    }
    const int n = m_varAccountLst.recordCount();
    QVector<Row> rows;
    rows.reserve(n);
    std::array<QVector<int>, kPages> onPage;
    for (int r = 0; r < n; ++r) {
        rows << PaymentRow(m_varAccountLst, r + 2);
        const int k = ItemPage(m_varAccountLst.text(r + 2, 3));
        if (k >= 0)
            onPage[k] << r;
    }
    spdAccountLst->setMaxRows(n);
    for (int r = 0; r < n; ++r)
        writeRow(spdAccountLst, r + 1, rows[r]);
    m_pageRecords = onPage;
    for (int k = 0; k < kPages; ++k) {
        spdAccountPage[k]->setMaxRows(int(onPage[k].size()));
        for (int i = 0; i < onPage[k].size(); ++i)
            writeRow(spdAccountPage[k], i + 1, rows[onPage[k][i]]);
    }
    for (SpreadSheet *g : grids)
        g->setRedraw(true);
}

void frmMoneyAccount::subShowTotals()
{
    const auto total = [](SpreadSheet *g, QLabel *count, QLabel *amount, bool list) {
        count->setVisible(true);
        amount->setVisible(true);
        const Totals t = Sum(dataRows(g));
        if (t.rows == 0) {
            // an empty grid shows no totals of an earlier query
            count->setText(kCountCaption);
            amount->setText(kAmountCaption);
            return;
        }
        count->setText(CountLabel(t, list));
        amount->setText(AmountLabel(t, list));
        g->setRedraw(false);
        g->setMaxRows(t.rows + kSummaryRows);
        int r = t.rows;
        for (const SummaryRow &s : SummaryRows(t)) {
            ++r;
            g->setText(1, r, s.c1);
            g->setText(5, r, s.c5);
            g->setText(6, r, s.c6);
            g->setText(7, r, s.c7);
            for (int c : {1, 5, 7})
                g->setForeColor(c, r, kDarkBlue);
            g->setForeColor(6, r, kRed);
        }
        g->setRedraw(true);
    };
    total(spdAccountLst, lblAccountLstNum, lblAccountLstAmt, true);
    for (int k = 0; k < kPages; ++k)
        total(spdAccountPage[k], lblAccountPageNum[k], lblAccountPageAmt[k], false);
}

// ---- page marks and details -------------------------------------------------------------------

void frmMoneyAccount::spdAccountPage_Click(int k, int col, int row)
{
    SpreadSheet *g = spdAccountPage[k];
    if (row > 0 && !hasPayment(g, row))
        g->setRowSelected(row, false);
    if (col == 0 && row == 0) {
        m_blnSelectAll = !m_blnSelectAll;
        g->selectAllRows(m_blnSelectAll);
    }
    if (g->maxRows() > 0) {
        cmdCheck[k]->setEnabled(g->selectedRowCount() > 0);
        cmdBalance[k]->setEnabled(g->selectedRowCount() > 0);
    }
}

void frmMoneyAccount::spdAccountPage_DblClick(int k, int col, int row)
{
    Q_UNUSED(col);
    SpreadSheet *g = spdAccountPage[k];
    g->selectAllRows(false);
    if (k <= 1 || g->maxRows() == 0 || row < 1)
        return;
    if (hasPayment(g, row)) {
        g->setRowSelected(row, true);
        cmdCheck_Click(k);
    }
}

void frmMoneyAccount::cmdCheck_Click(int k)
{
    SpreadSheet *g = spdAccountPage[k];
    QStringList bills;
    for (int r = 1; r <= g->maxRows(); ++r) {
        if (!g->rowSelected(r))
            continue;
        if (!hasPayment(g, r))
            g->setRowSelected(r, false);
        else
            bills << g->text(8, r);
    }
    if (const DetailOpener &open = Seams().DetailOpeners[k])
        open(this, bills);
    else
        openPageDetail(this, k, bills);
}

void frmMoneyAccount::cmdBalance_Click(int k)
{
    SpreadSheet *g = spdAccountPage[k];
    const int marked = g->selectedRowCount();
    if (marked > 1) {
        ShowMsg(QStringLiteral("E只允许选择一条需红冲记录"));
        return;
    }
    if (marked == 0) {
        ShowMsg(QStringLiteral("E请选择一条需红冲记录"));
        return;
    }
    if (!CheckModuleRight(QStringLiteral("4038"), 0, true))
        return;
    int row = 1;
    while (row <= g->maxRows() && !g->rowSelected(row))
        ++row;
    if (row > g->maxRows())
        return;
    const QString debit = g->text(5, row);
    // a summary row (no reader name) is no payment, however it got marked
    if (!BillReversible(g->text(8, row)) || !hasPayment(g, row) || debit.isEmpty()
        || Money::parse(debit) <= Money()) {
        ShowMsg(QStringLiteral("E该账目不能做红冲处理"));
        return;
    }
    frmChkBalance dlg(this);
    for (int c = 1; c <= 10; ++c)
        dlg.txtChk[c - 1]->setText(g->text(c, row));
    dlg.txtBalance[0]->clear();
    dlg.txtBalance[1]->setText(ProposedBill(g->text(8, row)));
    if (basLTFunc::IsBillNoUsed(dlg.txtBalance[1]->text()) > 0) {
        ShowMsg(QStringLiteral("E该账目已存在红冲处理记录"));
        return;
    }
    dlg.entryKey = m_varAccountLst.text(m_pageRecords[k].value(row - 1) + 2, 11);
    dlg.txtBalance[2]->setText(gstrWkrNo);
    dlg.txtBalance[3]->clear();
    platform::runModal(&dlg);
}

// ---- printing and export ----------------------------------------------------------------------

void frmMoneyAccount::printList(SpreadSheet *grid, const QString &report, const QString &title, const QString &count,
                                const QString &amount)
{
    using printing::frmFlexPrint;
    platform::BusyCursor busy;
    const int rows = grid->maxRows();
    gvarPrtData.resize(rows, kCols);
    for (int c = 1; c <= kCols; ++c)
        gvarPrtData.set(0, c, PrintTitles()[c - 1]);
    for (int r = 1; r <= rows; ++r)
        for (int c = 1; c <= kCols; ++c)
            gvarPrtData.set(r, c, grid->text(c, r));
    frmFlexPrint::m_iSimplePrint = 1;
    frmFlexPrint::m_strApp = report;
    frmFlexPrint *preview = frmFlexPrint::instance();
    const QString lines[] = {GetSysPara(1).toString() + title, QString(), QString(),
                             QStringLiteral("制表日期：") + GetSysInfo(1).toString(),
                             QStringLiteral("制表人：") + GetSysInfo(4).toString(), count, amount};
    for (int i = 0; i < 7; ++i)
        preview->lblInfo(i)->setText(lines[i]);
    busy.release();
    frmFlexPrint::ShowReport();
}

void frmMoneyAccount::cmdLstPrint_Click()
{
    printList(spdAccountLst, QStringLiteral("账目清单_列表"), QStringLiteral("流水账目清单"), lblAccountLstNum->text(),
              lblAccountLstAmt->text());
}

void frmMoneyAccount::cmdPagePrint_Click(int k)
{
    SpreadSheet *g = spdAccountPage[k];
    if (g->selectedRowCount() >= 1 && ShowMsg(QStringLiteral("Q是否打印选中记录交款单据(取消则打印全部列表)?")) == 1) {
        QVector<int> records;
        for (int r = 1; r <= g->maxRows(); ++r)
            if (g->rowSelected(r) && hasPayment(g, r))
                records << r;
        if (records.isEmpty()) {
            ShowMsg(QStringLiteral("W请选中需要打印的记录"));
            return;
        }
        gvarPrtData.resize(int(records.size()), kCols + 1);
        for (int c = 1; c <= kCols; ++c)
            gvarPrtData.set(0, c, PrintTitles()[c - 1]);
        {
            platform::BusyCursor busy;
            for (int i = 0; i < records.size(); ++i) {
                for (int c = 1; c <= kCols; ++c)
                    gvarPrtData.set(i + 1, c, g->text(c, records[i]));
                gvarPrtData.set(i + 1, kCols + 1, QStringLiteral("print"));
            }
        }
        using printing::frmPrtABF;
        frmPrtABF *slips = frmPrtABF::instance();
        frmPrtABF::m_iAddOrder = 1;
        slips->m_Cols = 1;
        frmPrtABF::m_strApp = QStringLiteral("读者交款单");
        slips->Show();
        return;
    }
    printList(g, QStringLiteral("账目清单_分类") + QString::number(k), FrameCaption(k) + QStringLiteral("账目清单"),
              lblAccountPageNum[k]->text(), lblAccountPageAmt[k]->text());
}

void frmMoneyAccount::cmdLstSave_Click() { saveList(spdAccountLst, this); }

void frmMoneyAccount::cmdPageSave_Click(int k)
{
    saveList(spdAccountPage[k], this);
}

// ---- layout -----------------------------------------------------------------------------------

void frmMoneyAccount::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    Form_Resize();
}

void frmMoneyAccount::Form_Resize()
{
    if (isMinimized() || (frmCircMain::exists() && frmCircMain::instance()->isMinimized()))
        return;
    const int cw = qMax(0, width() * kTw - 150), ch = qMax(0, height() * kTw - 400);
    if (cw == 0 || ch == 0)
        return;  // nothing to scale against; the next real size lays the window out again
    setUpdatesEnabled(false);
    hcMoneyAccount->setGeometry(0, 0, cw / kTw, ch / kTw);
    const double rw = double(cw) / kBaseWidth, rh = double(ch) / kBaseHeight;
    for (const Placed &p : m_placed) {
        const QRect &d = p.design;
        const int h = p.scaleHeight ? int(d.height() * rh) : d.height();
        p.w->setGeometry(int(d.x() * rw) / kTw, int(d.y() * rh) / kTw, int(d.width() * rw) / kTw, h / kTw);
    }
    setUpdatesEnabled(true);
    update();
}

}
