// The settings dialog as designed: its tabs, frames, boxes and buttons, with their names and captions.
#include "settings/frmOption.h"
#include "controls/inputhelpers.h"

#include "dialogs/dialogutil.h"
#include "dialogs/keptchoice.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// Makes an editable box for a wave file, used on both sound pages and for the four event sounds.
// The list is left empty here; callers get only a named box owned by the given parent.
QComboBox *fileBox(const char *name, QWidget *parent)
{
    auto *box = new QComboBox(parent);
    box->setObjectName(QLatin1String(name));
    box->setEditable(true);  // a stored wave file that is gone is shown by its name
    basLibCommon::DeclareBox(box, basLibCommon::BoxTakes::Text);
    // An editable box would by default add typed text to its own list on Enter. With NoInsert a
    // typed name stays in the edit field and the list keeps only what code put there.
    box->setInsertPolicy(QComboBox::NoInsert);
    return box;
}

// The name travels as Latin-1, so it must stay plain ASCII; the caption is a QString and may be
// Chinese.
QPushButton *button(const char *name, const QString &caption, QWidget *parent)
{
    return dialogs::plainButton(caption, parent, QLatin1String(name));
}

// Makes a choose-only box with no entries. buildUi turns cboPay, cboRedrChkBar2 and cboRedrChkBar3
// editable afterwards; the others made here accept only what is in their list.
QComboBox *list(const char *name, QWidget *parent)
{
    auto *box = new QComboBox(parent);
    box->setObjectName(QLatin1String(name));
    return box;
}
}

// Must run once, before anything touches the control pointers, since they have no initial value in
// the class. No stored setting is read here and no list is filled. Pages are numbered by the order
// of the addTab calls: 0 general, 1 warning sounds, 2 location sounds, 3 payment, 4 other, so
// inserting a page shifts the indexes after it.
void frmOption::buildUi()
{
    setObjectName(QStringLiteral("frmOption"));
    setWindowTitle(QStringLiteral("系统参数设置"));
    sstOption = new QTabWidget(this);
    sstOption->setObjectName(QStringLiteral("sstOption"));

    // ---- 通用设置
    auto *general = new QWidget;
    auto *generalLayout = new QVBoxLayout(general);
    auto *basic = new QGroupBox(QStringLiteral("基本设置"), general);
    basic->setObjectName(QStringLiteral("fraOption_0"));
    auto *basicGrid = new QGridLayout(basic);
    // Each pair is the box's name, passed to addCheck, and its caption. The order here is only the
    // order on screen, so entries can be moved freely, but a changed name no longer matches
    // lookups in chk.
    const QList<QPair<const char *, QString>> basics{
        {"chkReleTip", "借书时是否检查委托情况"}, {"chkReleRet", "委托还回时是否提示"}, {"chkReleLend", "委托借出时是否提示"},
        {"chkVolt", "借书时可以处理违章"}, {"chkShowDetl", "借书时显示详细预约(委托)到书信息"}, {"chkRtn", "可用回车实现借阅读者切换"},
        {"chkTime", "输入读者条码后启动借阅延时"}, {"chkPic", "显示读者照片"}, {"chkAttment", "借书时检查书刊附件信息"},
        {"chkYNRet", "超期时提示是否允许还书"}, {"chkFineRet", "还书时可以处理超期违约金"}, {"chkFineLend", "借书时可以处理超期违约金"},
        {"chkShowLended", "借书时显示读者已借书刊信息"}, {"chkDebtShow", "小于最大欠款额时是否提示交款"}, {"chkVoltMax", "借阅时判断违章欠款最大额"}};
    // Fills two columns row by row: entry 10 (chkFineRet) lands in row 5, column 0, and the last,
    // entry 14 (chkVoltMax), stands alone in row 7, column 0.
    for (int i = 0; i < basics.size(); ++i)
        basicGrid->addWidget(addCheck(basics[i].first, basics[i].second, basic), i / 2, i % 2);
    generalLayout->addWidget(basic);
    auto *clearBox = new QGroupBox(QStringLiteral("还书清屏"), general);
    clearBox->setObjectName(QStringLiteral("fraOption_1"));
    auto *clearLayout = new QHBoxLayout(clearBox);
    // The position in the vector is the meaning of the choice: 0 clears the screen when the reader
    // changes, 1 does not. Radio buttons exclude each other among siblings, so these two need a
    // parent of their own, apart from the renew buttons. Neither is checked here.
    optRetClear << new QRadioButton(QStringLiteral("切换不同读者清屏"), clearBox)
                << new QRadioButton(QStringLiteral("切换不同读者不清屏"), clearBox);
    auto *renewBox = new QGroupBox(QStringLiteral("续借方式(续借状态下双击“续”可以实现方式切换)"), general);
    renewBox->setObjectName(QStringLiteral("fraOption_2"));
    auto *renewLayout = new QHBoxLayout(renewBox);
    // Same scheme: 0 renews by reader, 1 by book. Putting these in clearBox would let a renew
    // choice undo the clear choice.
    optRenewMode << new QRadioButton(QStringLiteral("读者方式"), renewBox) << new QRadioButton(QStringLiteral("书刊方式"), renewBox);
    // One loop serves both vectors because each holds exactly two buttons; a third button in
    // either would be left unnamed and outside the layout.
    for (int i = 0; i < 2; ++i) {
        optRetClear[i]->setObjectName(QStringLiteral("optRetClear_%1").arg(i));
        clearLayout->addWidget(optRetClear[i]);
        optRenewMode[i]->setObjectName(QStringLiteral("optRenewMode_%1").arg(i));
        renewLayout->addWidget(optRenewMode[i]);
    }
    generalLayout->addWidget(clearBox);
    generalLayout->addWidget(renewBox);
    generalLayout->addWidget(addCheck("chkPDA", QStringLiteral("PDA借阅归还时书刊状态置为“典藏处理中”"), general));
    generalLayout->addWidget(addCheck("chkRedrBarMask", QStringLiteral("只显示读者条码号前后4位"), general));
    // The page was made without a parent; addTab hands it to the tab widget, which then owns it
    // and everything on it.
    sstOption->addTab(general, QStringLiteral("通用设置"));

    // ---- the two sound lists
    auto soundTab = [](QListWidget *&lv, const char *lvName, QComboBox *&box, const char *boxName, const char *frameName,
                           QPushButton *&play, const char *playName, QLineEdit *&search, const char *searchName,
                           const char *labelName) {
        // Builds one sound page and stores the new controls through the reference parameters, so
        // the caller's member pointers are set when it returns. The page itself has no parent
        // until the caller passes it to addTab.
        auto *tab = new QWidget;
        auto *layout = new QGridLayout(tab);
        lv = new QListWidget(tab);
        lv->setObjectName(QLatin1String(lvName));
        // the file box goes on editing the current item: it stays shown chosen
        dialogs::keepChoiceShown(lv);
        layout->addWidget(lv, 0, 0, 1, 2);
        auto *frame = new QGroupBox(QStringLiteral("声音"), tab);
        frame->setObjectName(QLatin1String(frameName));
        auto *frameLayout = new QHBoxLayout(frame);
        box = fileBox(boxName, frame);
        // Both sound pages use Alt+P. That does not clash, because a shortcut works only while its
        // button is visible and one page shows at a time.
        play = button(playName, QStringLiteral("试听(&P)"), frame);
        // Stretch 1 gives the file box all the spare width, while the button keeps its natural
        // size.
        frameLayout->addWidget(box, 1);
        frameLayout->addWidget(play);
        layout->addWidget(frame, 1, 0, 1, 2);
        auto *label = new QLabel(QStringLiteral("查找："), tab);
        label->setObjectName(QLatin1String(labelName));
        search = new QLineEdit(tab);
        search->setObjectName(QLatin1String(searchName));
        basLibCommon::DeclareBox(search, basLibCommon::BoxTakes::Text);
        layout->addWidget(label, 2, 0);
        layout->addWidget(search, 2, 1);
        return tab;
    };
    // The member pointers are still unset when passed; soundTab only writes to them before
    // reading.
    sstOption->addTab(soundTab(lvSound, "lvSound", cboFile, "cboFile", "fraSound", cmdPlay, "cmdPlay", txtSearch, "txtSearch",
                               "lblSearch"),
                      QStringLiteral("警告声音设置"));
    sstOption->addTab(soundTab(lvLocaSound, "lvLocaSound", cboLocaFile, "cboLocaFile", "Frame1", cmdLocaPlay, "cmdLocaPlay",
                               txtLocaSearch, "txtLocaSearch", "Label1"),
                      QStringLiteral("馆藏地声音设置"));

    // ---- 交款相关设置
    auto *pay = new QWidget;
    auto *payLayout = new QVBoxLayout(pay);
    auto *payFrame = new QGroupBox(QStringLiteral("默认交款方式选择"), pay);
    payFrame->setObjectName(QStringLiteral("fraOption_3"));
    auto *payFrameLayout = new QGridLayout(payFrame);
    // Starts as a choose-only box and is made editable just below, with NoInsert so that typed
    // text does not become a new entry.
    cboPay = list("cboPay", payFrame);
    cboPay->setEditable(true);
    basLibCommon::DeclareBox(cboPay, basLibCommon::BoxTakes::Text);
    cboPay->setInsertPolicy(QComboBox::NoInsert);
    lblPay = new QLabel(payFrame);
    lblPay->setObjectName(QStringLiteral("lblPay"));
    payFrameLayout->addWidget(cboPay, 0, 0);
    payFrameLayout->addWidget(lblPay, 0, 1);
    // An untitled frame inside the payment frame, grouping the card options with the amount up to
    // which no password is asked.
    auto *card = new QGroupBox(payFrame);
    card->setObjectName(QStringLiteral("Frame4"));
    auto *cardLayout = new QGridLayout(card);
    cardLayout->addWidget(addCheck("chkOutPut", QStringLiteral("刷卡时需要输入密码"), card), 0, 0);
    cardLayout->addWidget(addCheck("chkChgAcct", QStringLiteral("可以更改帐号"), card), 0, 1);
    cardLayout->addWidget(addCheck("chkWindow", QStringLiteral("刷卡罚款显示确认窗口"), card), 1, 0);
    auto *moneyLabel = new QLabel(QStringLiteral("免输入密码最大金额："), card);
    moneyLabel->setObjectName(QStringLiteral("lblOther_1"));
    // Starts at 0.00 so that the box holds a readable number even before a stored amount is put
    // in.
    txtMaxMoney = new QLineEdit(QStringLiteral("0.00"), card);
    txtMaxMoney->setObjectName(QStringLiteral("txtMaxMoney"));
    basLibCommon::DeclareBox(txtMaxMoney, basLibCommon::BoxTakes::Number);
    cardLayout->addWidget(moneyLabel, 2, 0);
    cardLayout->addWidget(txtMaxMoney, 2, 1);
    payFrameLayout->addWidget(card, 1, 0, 1, 2);
    payLayout->addWidget(payFrame);
    payLayout->addWidget(addCheck("chkPrtExceed", QStringLiteral("打印交款单"), pay));
    payLayout->addWidget(addCheck("chkCard", QStringLiteral("启用一卡通"), pay));
    sstOption->addTab(pay, QStringLiteral("交款相关设置"));

    // ---- 其他参数
    auto *other = new QWidget;
    auto *otherLayout = new QGridLayout(other);
    auto *kindLabel = new QLabel(QStringLiteral("读者认证类型：（仅借书时起效）"), other);
    kindLabel->setObjectName(QStringLiteral("lblTitle_0"));
    // The first kind stays choose-only, so unlike the other two it cannot be emptied by typing.
    cboRedrChkBar = list("cboRedrChkBar", other);
    cboRedrChkBar2 = list("cboRedrChkBar2", other);
    cboRedrChkBar3 = list("cboRedrChkBar3", other);
    // the second and third kinds are typed into as well, so a kind chosen there can be emptied
    for (QComboBox *box : {cboRedrChkBar2, cboRedrChkBar3}) {
        box->setEditable(true);
        box->setInsertPolicy(QComboBox::NoInsert);
    }
    // a kind is typed by its name, Chinese
    for (QComboBox *box : {cboRedrChkBar2, cboRedrChkBar3})
        basLibCommon::DeclareBox(box, basLibCommon::BoxTakes::Text);
    auto *kinds = new QHBoxLayout;
    kinds->addWidget(kindLabel);
    int n = 1;
    // The pairs copy the pointers, so all three boxes must exist by now. The number on screen
    // comes from n and not from the object name: box 1 is labelled by Label4, box 2 by Label2 and
    // box 3 by Label3.
    for (auto [box, label] : {std::pair{cboRedrChkBar, "Label4"}, {cboRedrChkBar2, "Label2"}, {cboRedrChkBar3, "Label3"}}) {
        auto *l = new QLabel(QString::number(n++), other);
        l->setObjectName(QLatin1String(label));
        kinds->addWidget(l);
        kinds->addWidget(box);
    }
    otherLayout->addLayout(kinds, 0, 0, 1, 2);
    otherLayout->addWidget(addCheck("chkRead", QStringLiteral("禁止手工输入（读者或图书）条码"), other), 1, 0);
    cboRead = list("cboRead", other);
    otherLayout->addWidget(cboRead, 1, 1);
    otherLayout->addWidget(addCheck("chkOldForm", QStringLiteral("还书显示在借信息（否则显示还书信息）"), other), 2, 0);
    otherLayout->addWidget(addCheck("chkBookBar", QStringLiteral("图书条码忽略校验位"), other), 2, 1);
    otherLayout->addWidget(addCheck("chkFirstPreg", QStringLiteral("优先借阅到书及委托申请提醒"), other), 3, 0);
    otherLayout->addWidget(addCheck("chkPrtLend", QStringLiteral("借阅时逐条打印借阅信息"), other), 3, 1);
    auto *display = new QGroupBox(QStringLiteral("显示设置"), other);
    display->setObjectName(QStringLiteral("Frame2"));
    auto *displayLayout = new QGridLayout(display);
    auto *fontTitle = new QLabel(QStringLiteral("使用字体："), display);
    fontTitle->setObjectName(QStringLiteral("lblTitle_10"));
    lblFont = new QLabel(display);
    lblFont->setObjectName(QStringLiteral("lblFont"));
    cmdChangeFont = button("cmdChangeFont", QStringLiteral("更改"), display);
    cmdDefaultFont = button("cmdDefaultFont", QStringLiteral("默认字体"), display);
    auto *marcTitle = new QLabel(QStringLiteral("MARC子字段标识符："), display);
    marcTitle->setObjectName(QStringLiteral("lblTitle_12"));
    cboSubId_Rep = list("cboSubId_Rep", display);
    displayLayout->addWidget(fontTitle, 0, 0);
    displayLayout->addWidget(lblFont, 0, 1);
    displayLayout->addWidget(cmdChangeFont, 0, 2);
    displayLayout->addWidget(cmdDefaultFont, 0, 3);
    displayLayout->addWidget(marcTitle, 1, 0);
    displayLayout->addWidget(cboSubId_Rep, 1, 1);
    otherLayout->addWidget(display, 4, 0, 1, 2);
    auto *others = new QGroupBox(QStringLiteral("其他语音提示"), other);
    others->setObjectName(QStringLiteral("Frame3"));
    auto *othersLayout = new QGridLayout(others);
    // One event sound per row. The slots hold the addresses of the dialog's members, so the loop
    // below can set each member without naming it.
    struct Row {
        const char *chk, *caption, *box, *cmd;
        QComboBox **boxSlot;
        QPushButton **cmdSlot;
    };
    const Row rows[] = {{"chkLendSound", "借书成功：", "txtLendSound", "cmdLendSound", &txtLendSound, &cmdLendSound},
                        {"chkRetSound", "还书成功：", "txtRetSound", "cmdRetSound", &txtRetSound, &cmdRetSound},
                        {"chkExceedSound", "还书超期：", "txtExceedSound", "cmdExceedSound", &txtExceedSound, &cmdExceedSound},
                        {"chkPwdSound", "密码提醒：", "txtPwdSound", "cmdPwdSound", &txtPwdSound, &cmdPwdSound}};
    // The count is written out and must match the table: a fifth row would get no controls and its
    // member pointers would stay unset.
    for (int i = 0; i < 4; ++i) {
        // Captions in the table are raw bytes of the source text, so they are converted from UTF-8
        // explicitly.
        othersLayout->addWidget(addCheck(rows[i].chk, QString::fromUtf8(rows[i].caption), others), i, 0);
        *rows[i].boxSlot = fileBox(rows[i].box, others);
        *rows[i].cmdSlot = button(rows[i].cmd, QStringLiteral("试听"), others);
        // Reads the box back through its slot, so it must come after the assignment above.
        othersLayout->addWidget(*rows[i].boxSlot, i, 1);
        othersLayout->addWidget(*rows[i].cmdSlot, i, 2);
    }
    otherLayout->addWidget(others, 5, 0, 1, 2);
    sstOption->addTab(other, QStringLiteral("其他参数"));

    // OK and Cancel belong to the dialog and not to a page, so they stay in view whichever tab is
    // open.
    cmdOK = button("cmdOK", QStringLiteral("确认(&O)"), this);
    cmdExit = button("cmdExit", QStringLiteral("取消(&C)"), this);
    auto *buttons = new QHBoxLayout;
    // The stretch comes first and pushes both buttons to the right edge.
    buttons->addStretch();
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdExit);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(sstOption);
    layout->addLayout(buttons);

}
