/*
 * Shows what a remote server knows about one universal card, on four tabs filled on demand.
 * ShowFor stores the certificate number in G_Cert_id first, since each query uses it as its key,
 * and then loads the details tab. A tab change, or a click on the current tab, goes through
 * tabGeneral_Click, which picks the loader and reports any RaisedError. The details loader fills
 * 27 numbered boxes. The other three tabs share showList, where a kind from 1 to 3 selects the
 * spreadsheet, the record width and the colouring.
 */
#include "readerid/frmGeneralInfo.h"

#include "controls/inputhelpers.h"
#include "controls/spreadsheet.h"
#include "desk/vbval.h"
#include "dialogs/windowkit.h"
#include "readerid/universalcard.h"
#include "runtime/basLibCommon.h"
#include "runtime/raisederror.h"

#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

using namespace basLibCommon;
using controls::SpreadSheet;

namespace {
const char *const kCommonHeads[] = {"财产号", "证件号", "图书馆代码", "借书处名称", "Marc记录号",
                                    "题名",   "责任者", "出版社",     "出版年",     "索书号"};

// Kind 1 yields 10 + 5 = 15 headings, kind 2 yields 10 + 4 = 14, and any other value the 17 of the
// debts. Their order must match the field order of the server's records, because showList copies
// fields to columns by position.
QStringList headersOfKind(int kind)
{
    QStringList h;
    for (const char *c : kCommonHeads)
        h << QString::fromUtf8(c);
    switch (kind) {
    case 1: h << "工号" << "借书日期" << "应还日期" << "续借日期" << "续借次数"; break;
    case 2: h << "借书人员" << "借书日期" << "还书人员" << "还书日期"; break;
    default: h << "应罚款额" << "实罚款额" << "违章原因" << "违章产生日期" << "工作人员" << "处理状态" << "处理时间"; break;
    }
    return h;
}

SpreadSheet *makeList(QWidget *parent, const char *name, int kind)
{
    auto *spd = new SpreadSheet(parent);
    spd->setObjectName(QString::fromLatin1(name));
    const QStringList heads = headersOfKind(kind);
    spd->setMaxCols(heads.size());
    spd->setMaxRows(0);
    // Columns count from 1 and row 0 holds the headings, so heading 0 goes to column 1.
    for (int c = 0; c < heads.size(); ++c)
        spd->setText(c + 1, 0, heads.at(c));
    spd->setOperationMode(SpreadSheet::ModeReadOnly);
    // Column 5 is the Marc record number: it stays in the grid, so the positions of the later
    // columns still match the record fields.
    spd->setColHidden(5, true);
    return spd;
}
}

frmGeneralInfo::frmGeneralInfo(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmGeneralInfo"));
    setWindowTitle(QStringLiteral("通用证信息"));
    tabGeneral = new QTabWidget(this);
    tabGeneral->setObjectName(QStringLiteral("tabGeneral"));
    inetGeneral = new basLTFunc::InetControl(this);
    inetGeneral->setObjectName(QStringLiteral("inetGeneral"));

    fraInfo = new QFrame(this);
    fraInfo->setObjectName(QStringLiteral("fraInfo"));
    auto *grid = new QGridLayout(fraInfo);
    // Box i takes field i of the server's answer. All 27 start hidden; the table below shows 19 of
    // them, and the other eight still receive their text without being seen.
    for (int i = 0; i < 27; ++i) {
        txtGeneral[i] = new QLineEdit(fraInfo);
        txtGeneral[i]->setObjectName(QStringLiteral("txtGeneral%1").arg(i));
        txtGeneral[i]->setReadOnly(true);
        txtGeneral[i]->hide();
    }
    // caption, box, row, column (of three), span of columns
    const struct {
        const char *caption;
        int box, row, col, span;
    } places[] = {
        {"通用证件号：", 0, 0, 0, 1},  {"通用条码号：", 22, 0, 1, 1}, {"姓    名：", 2, 0, 2, 1},
        {"密    码：", 16, 1, 0, 1},   {"生效日期：", 23, 1, 1, 1},   {"失效日期：", 24, 1, 2, 1},
        {"单    位：", 5, 2, 0, 2},    {"馆 标 识：", 1, 2, 2, 1},    {"EMAIL   ：", 12, 3, 0, 2},
        {"罚款金额：", 15, 3, 2, 1},   {"押    金：", 20, 4, 0, 1},   {"注册日期：", 18, 4, 1, 1},
        {"注销日期：", 19, 4, 2, 1},   {"总借阅数：", 13, 5, 0, 1},   {"年借阅数：", 14, 5, 1, 1},
        {"经 手 人：", 26, 5, 2, 1},   {"附    注：", 17, 6, 0, 3},   {"读者状态：", 21, 7, 0, 1},
        {"证件状态：", 25, 7, 1, 1},
    };
    // the places are listed row by row: Tab follows them, not the numbers of the boxes
    QWidget *before = nullptr;
    for (const auto &p : places) {
        if (before)
            setTabOrder(before, txtGeneral[p.box]);
        before = txtGeneral[p.box];
        auto *label = new QLabel(QString::fromUtf8(p.caption), fraInfo);
        label->setObjectName(QStringLiteral("lblRedrCaption%1").arg(lblRedrCaption.size()));
        lblRedrCaption << label;
        // Each place takes two grid columns, caption then box. The unit at col 0 with span 2 has
        // its caption in column 0 and its box over 2 * 2 - 1 = 3 columns, 1 to 3.
        grid->addWidget(label, p.row, p.col * 2);
        grid->addWidget(txtGeneral[p.box], p.row, p.col * 2 + 1, 1, p.span * 2 - 1);
        txtGeneral[p.box]->show();
    }
    // Rows 0 to 7 are in use; the empty row 8 takes the spare height so the boxes stay together at
    // the top.
    grid->setRowStretch(8, 1);

    spdLend = makeList(this, "spdLend", 1);
    spdLendHist = makeList(this, "spdLendHist", 2);
    spdDebt = makeList(this, "spdDebt", 3);
    for (SpreadSheet *spd : {spdLend, spdLendHist, spdDebt})
        basLibCommon::SetCtlFont(spd);
    tabGeneral->addTab(fraInfo, QStringLiteral("详细信息"));
    tabGeneral->addTab(spdLend, QStringLiteral("借阅信息"));
    tabGeneral->addTab(spdLendHist, QStringLiteral("借阅历史"));
    tabGeneral->addTab(spdDebt, QStringLiteral("超期罚款"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(tabGeneral);
    resize(10500 / 15, 6300 / 15);
    // Connected only after the tabs are added: adding the first tab already emits currentChanged,
    // which would send a query before G_Cert_id is set.
    connect(tabGeneral, &QTabWidget::currentChanged, this, &frmGeneralInfo::tabGeneral_Click);
    // A click on the tab already shown changes nothing, yet it asks the server again.
    connect(tabGeneral->tabBar(), &QTabBar::tabBarClicked, this, [this](int tab) {
        // tabBarClicked comes before the tab changes, so a click on another tab fails this test
        // and is loaded once, by currentChanged. A click beside the tabs gives -1.
        if (tab >= 0 && tab == tabGeneral->currentIndex())
            tabGeneral_Click(tab);
    });
    CenterForm(this, 0);
}

SpreadSheet *frmGeneralInfo::listOfKind(int kind) const
{
    return kind == 1 ? spdLend : kind == 2 ? spdLendHist : spdDebt;
}

void frmGeneralInfo::tabGeneral_Click(int tab)
{
    try {
        switch (tab) {
        case 0: ShowCardInfo(); break;
        case 1: ShowLendList(); break;
        case 2: ShowLendHist(); break;
        case 3: ShowDebtList(); break;
        default: break;
        }
    } catch (const RaisedError &e) {
        basLTFunc::InetControl::ReportError(e);
    }
}

void frmGeneralInfo::ShowCardInfo()
{
    const QString answer = basLTFunc::QueryGeneralCert(G_Cert_id, QStringLiteral("CERT_ID"), *inetGeneral);
    if (answer.isEmpty())
        return;
    // The loop reads fields 0 to 26, so the split must deliver at least 27 entries.
    const QStringList fields = basLTFunc::SplitGeneralCardFields(answer);
    for (int i = 0; i < 27; ++i)
        txtGeneral[i]->setText(fields.at(i));
    // Fields 21 and 25 arrive as codes and their boxes are overwritten with words. For the reader
    // 1 is valid and anything else cancelled; for the card 2 also stands for reported lost.
    const double reader = basLTMore::ValLeading(fields.at(21));
    txtGeneral[21]->setText(reader == 1 ? QStringLiteral("有效") : QStringLiteral("注销"));
    const double card = basLTMore::ValLeading(fields.at(25));
    txtGeneral[25]->setText(card == 1 ? QStringLiteral("有效") : card == 2 ? QStringLiteral("挂失") : QStringLiteral("注销"));
}

void frmGeneralInfo::showList(int kind)
{
    SpreadSheet *spd = listOfKind(kind);
    const QString today = GetSysInfo(1).toString();
    // emptied before the server is asked: rows of an earlier answer must not pass for this one's
    spd->setMaxRows(0);
    spd->setColHidden(5, true);
    const QString reply = basLTFunc::QueryGeneralReader(G_Cert_id, kind, *inetGeneral);
    if (reply.isEmpty())
        return;
    // The list has as many rows as the reply declares, even when fewer records came; a count no
    // list could hold is cut so a broken reply cannot exhaust memory.
    const int kMaxRows = 100000;
    const int declared = qBound(0, basLTMore::IntValLeading(basLTFunc::ParseGeneralReply(reply).status), kMaxRows);
    // Debt records have 17 fields, the other kinds 15. The history grid has just 14 columns, so
    // the last field of its records is not shown.
    const QList<QStringList> records = basLTFunc::ParseGeneralRecords(reply, kind == 3 ? 17 : 15);
    spd->setMaxRows(declared);
    const int shown = spd->maxCols();
    // Both limits count: with 5 declared and 3 records, two rows stay blank; with 3 declared and 5
    // records, the last two are dropped.
    for (int i = 0; i < records.size() && i < declared; ++i) {
        const QStringList &f = records.at(i);
        for (int j = 0; j < shown; ++j)
            spd->setText(j + 1, i + 1, f.at(j));
        // Column 13 is the due date. Dates are compared as text, which needs the same year-first
        // layout on both sides; a loan due today is not marked.
        if (kind == 1)
            spd->setForeColor(-1, i + 1, spd->text(13, i + 1) < today ? 255 : 0);
        else if (kind == 3)
            spd->setForeColor(-1, i + 1, spd->text(16, i + 1) == QLatin1String("0") ? 255 : 0);
    }
}

void frmGeneralInfo::ShowFor(const QString &certId, QWidget *owner)
{
    frmGeneralInfo *w = instance();
    w->G_Cert_id = certId;
    // Setting the index to its present value emits no signal, so a window already on tab 0 must be
    // loaded by a direct call.
    if (w->tabGeneral->currentIndex() != 0)
        w->tabGeneral->setCurrentIndex(0);  // loads the details through the tab's handler
    else
        w->tabGeneral_Click(0);
    dialogs::runOwned(w, owner);
    // The instance may already be gone when the modal run returns, hence the test before
    // unloading.
    if (exists())
        unload();
}
