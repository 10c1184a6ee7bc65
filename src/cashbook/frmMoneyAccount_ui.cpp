// The cash book window as designed: its panels, grids and buttons in their design places, with their
// names and captions, and which of them start hidden or disabled.
#include "cashbook/frmMoneyAccount.h"
#include "controls/inputhelpers.h"

#include "cashbook/elidedlabel.h"

#include "controls/spreadsheet.h"
#include "dialogs/dialogutil.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>

using controls::SpreadSheet;

namespace cashbook {

// The constructor connects the controls made here, so each control member must be set when this
// returns. The numbers given to place() are pixels at design size, relative to the control's
// parent: the container's 11175 by 8610 twips, at 15 to the pixel, make 745 by 574. Creation order
// matters as well, since Qt stacks later siblings on top of earlier ones and takes its first tab
// order from it.
void frmMoneyAccount::buildUi()
{
    setObjectName(QStringLiteral("frmMoneyAccount"));
    setWindowTitle(QStringLiteral("账目清单查询"));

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
    // Radio buttons with one parent exclude each other, so each set sits in a group box of its own
    // and needs no QButtonGroup.
    for (int i = 0; i < 2; ++i) {
        optShow[i] = new QRadioButton(QString::fromUtf8(showCaptions[i]), fraShow);
        named(optShow[i], QStringLiteral("optShow%1").arg(i));
        place(optShow[i], 10, 22 + 28 * i, 110, 22, false);
    }

    auto *fraSel = new QGroupBox(QStringLiteral("条件选择"), hc);
    place(fraSel, 140, 40, 120, 90, true);
    const char *const selCaptions[] = {" 时间查询 ", "票据号查询", " 读者查询 "};
    // The index stays the kind of query while this table sets the height: optSel[2] stands at 18,
    // optSel[0] at 40 and optSel[1] at 62. Moving a button means changing its number here, not its
    // index.
    const int selTop[] = {40, 62, 18};
    for (int i = 0; i < 3; ++i) {
        optSel[i] = new QRadioButton(QString::fromUtf8(selCaptions[i]), fraSel);
        named(optSel[i], QStringLiteral("optSel%1").arg(i));
        place(optSel[i], 10, selTop[i], 105, 22, false);
    }
    // Tab from the top one down: the reader query stands first
    QWidget::setTabOrder(optSel[2], optSel[0]);
    // Each call moves its second button behind its first, so the pairs must run in chain order.
    // Created as 0, 1, 2, the buttons become 1, 2, 0 after the first call and 2, 0, 1 after this
    // one; swapping the calls would leave 1, 2, 0.
    QWidget::setTabOrder(optSel[0], optSel[1]);

    // the three query panels share one place
    fraTime = new QGroupBox(QStringLiteral("时间类型"), hc);
    named(fraTime, QStringLiteral("fraTime"));
    // fraRedr and fraBillNo repeat these four numbers, so a change here belongs in all three. None
    // of them is hidden in this method; as the last one made, fraBillNo starts on top.
    place(fraTime, 265, 40, 360, 90, true);
    const char *const statCaptions[] = {"年", "月", "日", "区间"};
    // Four buttons 50 wide start at 10, 60, 110 and 160 and end at 210, which leaves room for the
    // worker tick box at 240.
    for (int i = 0; i < 4; ++i) {
        optStatType[i] = new QRadioButton(QString::fromUtf8(statCaptions[i]), fraTime);
        named(optStatType[i], QStringLiteral("optStatType%1").arg(i));
        place(optStatType[i], 10 + 50 * i, 18, 50, 20, false);
    }
    chkWorker = new QCheckBox(QStringLiteral("工作人员选择"), fraTime);
    named(chkWorker, QStringLiteral("chkWorker"));
    place(chkWorker, 240, 18, 110, 20, false);
    // The single date and the date range are two frames on the same spot, 5, 40 with 350 by 45,
    // meant to be shown in turn; fraBgnEnd has to keep the same geometry.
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
    // Stands after the last of the three is created, because the list copies the pointers as they
    // are at this point.
    for (QDateEdit *d : {dtpYMD, dtpBgn, dtpEnd}) {
        d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        d->setCalendarPopup(true);
        dialogs::tabLeavesBox(d);
    }

    fraRedr = new QGroupBox(QStringLiteral("读者"), hc);
    named(fraRedr, QStringLiteral("fraRedr"));
    place(fraRedr, 265, 40, 360, 90, true);
    cboCert = new QComboBox(fraRedr);
    named(cboCert, QStringLiteral("cboCert"));
    place(cboCert, 10, 20, 80, 24, false);
    place(new QLabel(QStringLiteral("请输入:"), fraRedr), 95, 22, 50, 20, false);
    txtRedrCert = new QLineEdit(fraRedr);
    // a reader's card or certificate number, scanned: it reaches the box as it is
    basLibCommon::DeclareBox(txtRedrCert, basLibCommon::BoxTakes::Code);
    named(txtRedrCert, QStringLiteral("txtRedrCert"));
    place(txtRedrCert, 145, 20, 205, 24, false);
    fraBillNo = new QGroupBox(QStringLiteral("票据号"), hc);
    named(fraBillNo, QStringLiteral("fraBillNo"));
    place(fraBillNo, 265, 40, 360, 90, true);
    place(new QLabel(QStringLiteral("请输入票据号:"), fraBillNo), 10, 22, 85, 20, false);
    txtBillNo = new QLineEdit(fraBillNo);
    named(txtBillNo, QStringLiteral("txtBillNo"));
    basLibCommon::DeclareBox(txtBillNo, basLibCommon::BoxTakes::Code);
    place(txtBillNo, 95, 20, 255, 24, false);
    const char *const matchCaptions[] = {"唯一匹配", "前方匹配", "任意匹配"};
    // One loop fills both sets so that an index means the same match in each: 0 exact, 1 from the
    // front, 2 anywhere. Their parents differ, so a choice for readers leaves the one for bills
    // alone.
    for (int i = 0; i < 3; ++i) {
        optRedr[i] = new QRadioButton(QString::fromUtf8(matchCaptions[i]), fraRedr);
        named(optRedr[i], QStringLiteral("optRedr%1").arg(i));
        place(optRedr[i], 10 + 95 * i, 55, 90, 22, false);
        optFront[i] = new QRadioButton(QString::fromUtf8(matchCaptions[i]), fraBillNo);
        named(optFront[i], QStringLiteral("optFront%1").arg(i));
        place(optFront[i], 10 + 95 * i, 55, 90, 22, false);
    }

    place(new QLabel(QStringLiteral("交款方式选择："), hc), 630, 42, 110, 20, false);
    cboPayType = new QComboBox(hc);
    named(cboPayType, QStringLiteral("cboPayType"));
    place(cboPayType, 630, 64, 110, 24, false);
    cmdSeek = dialogs::plainButton(QStringLiteral("查询"), hc, QStringLiteral("cmdSeek"));
    named(cmdSeek, QStringLiteral("cmdSeek"));
    place(cmdSeek, 630, 98, 110, 30, false);

    // The list and the pages take their grids from one place, so they agree on kCols columns and
    // on refusing edits by the user.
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
    // Down the 434 high frame the grid ends at 368, the total runs from 374 to 394 and the buttons
    // from 396 to 424. A taller grid has to push the rows below it.
    place(spdAccountLst, 5, 20, 725, 348, true);
    // the total's equation has a line of its own across the frame, the count sits beside the buttons
    lblAccountLstAmt = new ElidedLabel(kAmountCaption, fraAccountLst);
    place(lblAccountLstAmt, 5, 374, 725, 20, false);
    lblAccountLstNum = new QLabel(kCountCaption, fraAccountLst);
    place(lblAccountLstNum, 5, 400, 110, 20, false);
    cmdLstPrint = dialogs::plainButton(QStringLiteral("打印"), fraAccountLst, QStringLiteral("cmdLstPrint"));
    named(cmdLstPrint, QStringLiteral("cmdLstPrint"));
    place(cmdLstPrint, 570, 396, 75, 28, false);
    cmdLstSave = dialogs::plainButton(QStringLiteral("导出"), fraAccountLst, QStringLiteral("cmdLstSave"));
    named(cmdLstSave, QStringLiteral("cmdLstSave"));
    place(cmdLstSave, 650, 396, 75, 28, false);

    stbAccountPage = new QTabWidget(hc);
    named(stbAccountPage, QStringLiteral("stbAccountPage"));
    // Same rectangle as fraAccountLst: the list and the pages are two views of one area, chosen
    // with optShow.
    place(stbAccountPage, 5, 135, 735, 434, true);
    dialogs::tabRowArrowsForTheMouse(stbAccountPage->tabBar());
    // Pages are added in the order of k, so the tab index equals the index into fraPage,
    // spdAccountPage and the other page arrays. Inserting a tab elsewhere would break that match.
    for (int k = 0; k < kPages; ++k) {
        // Made without a parent because addTab hands the page to the tab widget, which then owns
        // it.
        auto *tab = new QWidget;
        stbAccountPage->addTab(tab, TabCaption(k));
        fraPage[k] = new QGroupBox(FrameCaption(k), tab);
        place(fraPage[k], 2, 2, 722, 398, true);
        spdAccountPage[k] = makeGrid(fraPage[k], QStringLiteral("spdAccountPage%1").arg(k));
        place(spdAccountPage[k], 5, 20, 712, 312, true);
        lblAccountPageAmt[k] = new ElidedLabel(kAmountCaption, fraPage[k]);
        place(lblAccountPageAmt[k], 5, 338, 712, 20, false);
        lblAccountPageNum[k] = new QLabel(kCountCaption, fraPage[k]);
        place(lblAccountPageNum[k], 5, 366, 100, 20, false);
        cmdBalance[k] = dialogs::plainButton(QStringLiteral("对帐红冲"), fraPage[k], QStringLiteral("cmdBalance%1").arg(k));
        // The four buttons step by 80 from 400 to 640, each 75 wide, so the last one ends at 715
        // inside the 722 wide frame.
        place(cmdBalance[k], 400, 362, 75, 28, false);
        cmdCheck[k] = dialogs::plainButton(QStringLiteral("查看明细"), fraPage[k], QStringLiteral("cmdCheck%1").arg(k));
        place(cmdCheck[k], 480, 362, 75, 28, false);
        cmdPagePrint[k] = dialogs::plainButton(QStringLiteral("打印"), fraPage[k], QStringLiteral("cmdPagePrint%1").arg(k));
        place(cmdPagePrint[k], 560, 362, 75, 28, false);
        cmdPageSave[k] = dialogs::plainButton(QStringLiteral("导出"), fraPage[k], QStringLiteral("cmdPageSave%1").arg(k));
        place(cmdPageSave[k], 640, 362, 75, 28, false);
        // Buttons a page has no use for are hidden, not left out, so the arrays hold a valid
        // pointer for each k and loops such as the disabling one below need no null test. Pages 2
        // to 8 show the detail button; of these, 2 and 5 also show the reversal button.
        cmdCheck[k]->setVisible(k >= 2 && k <= 8);
        cmdBalance[k]->setVisible(k == 2 || k == 5);
    }

    // Child of the container and made after the panels, the list and the tabs, so it opens above
    // them. Inside fraTime it would be clipped to that box's 90 pixels.
    picWorker = new QFrame(hc);
    named(picWorker, QStringLiteral("picWorker"));
    picWorker->setFrameShape(QFrame::Box);
    // Without a filled background the grid underneath would show through the gaps between the
    // buttons.
    picWorker->setAutoFillBackground(true);
    place(picWorker, 420, 130, 230, 220, true);
    lstWorker = new QListWidget(picWorker);
    named(lstWorker, QStringLiteral("lstWorker"));
    // In this mode a plain click toggles one worker and keeps the others, with no Ctrl key needed.
    lstWorker->setSelectionMode(QAbstractItemView::MultiSelection);
    place(lstWorker, 5, 5, 220, 175, true);
    const char *const wkrCaptions[] = {"全选", "全不选", "确定", "取消"};
    const char *const wkrNames[] = {"cmdAll", "cmdNone", "cmdOK", "cmdCancel"};
    // Addresses of the members, because the buttons do not exist yet and the loop stores each new
    // one through its pointer. Captions, names and pointers must stay in the same order.
    QPushButton **wkrButtons[] = {&cmdAll, &cmdNone, &cmdOK, &cmdCancel};
    for (int i = 0; i < 4; ++i) {
        *wkrButtons[i] = dialogs::plainButton(QString::fromUtf8(wkrCaptions[i]), picWorker, QString::fromLatin1(wkrNames[i]));
        place(*wkrButtons[i], 5 + 55 * i, 185, 53, 28, false);
    }
    picWorker->setVisible(false);

    // A fresh window holds no query result, so there is nothing to print or export yet.
    for (QPushButton *b : {cmdLstPrint, cmdLstSave})
        b->setEnabled(false);
    for (int k = 0; k < kPages; ++k)
        for (QPushButton *b : {cmdCheck[k], cmdBalance[k], cmdPagePrint[k], cmdPageSave[k]})
            b->setEnabled(false);
    // The container's design size plus a margin, in pixels: 11325 / 15 = 755 wide and 9010 / 15 =
    // 600 high, the fraction dropped.
    resize((kBaseWidth + 150) / kTw, (kBaseHeight + 400) / kTw);
}

}
