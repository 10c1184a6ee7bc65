// The batch reader search as designed: its condition sheet, mode and match choices, range boxes,
// buttons and result sheet, with their names and captions.
#include "readerinfo/frmRedrSearch.h"

#include "controls/inputhelpers.h"
#include "controls/legacycontrol.h"
#include "controls/spreadsheet.h"
#include "dialogs/dialogutil.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QVBoxLayout>

using controls::SpreadSheet;

namespace readerinfo {

// Creates the controls and stores them in the members that the constructor connects afterwards. No
// handler of this class is connected yet, so setting a start state here runs none of them; Load
// sets the rest, such as the first mode and the match choice.
void frmRedrSearch::buildUi()
{
    setObjectName(QStringLiteral("frmRedrSearch"));
    setWindowTitle(QStringLiteral("读者通用查询"));
    auto *top = new QVBoxLayout(this);

    auto *upper = new QHBoxLayout;
    spdRedrQuery = new SpreadSheet(this);
    spdRedrQuery->setObjectName(QStringLiteral("spdRedrQuery"));
    // Sizes are given in twips and converted, here and for the result sheet and the window.
    spdRedrQuery->setMinimumSize(controls::twipsToPx(4200), controls::twipsToPx(3900));
    // the reader's number, the card's barcode, the identity card and the other number are scanned or
    // typed as codes; names, units and the lists' words keep the input method
    basLibCommon::DeclareCells(spdRedrQuery->view(), [](int row, int) {
        // The callback counts rows from 0 and the condition table from 1: row 3 is condition 4,
        // the identity card, and so takes codes.
        const int condition = row + 1;
        return condition == 1 || condition == 2 || condition == 4 || condition == 10 ? basLibCommon::BoxTakes::Code
                                                                                     : basLibCommon::BoxTakes::Text;
    });
    upper->addWidget(spdRedrQuery, 1);

    auto *side = new QVBoxLayout;
    fraSel = new QGroupBox(QStringLiteral("查询选项"), this);
    fraSel->setObjectName(QStringLiteral("fraSel"));
    auto *sl = new QVBoxLayout(fraSel);
    // The position of a caption is the mode number that selectedMode returns and that optSel_Click
    // and BuildQuery branch on, so a new mode belongs at the end.
    const char *const modes[6] = {"组配查询", "条码号区间", "证件号区间", "失效时间区间", "注册时间区间", "外部文本文件"};
    for (int i = 0; i < 6; ++i) {
        // Radio buttons exclude one another within one parent. The modes, the file's key type and
        // the match choice each sit in a group box of their own; sharing one would let a choice in
        // one set clear another.
        optSel[i] = new QRadioButton(QString::fromUtf8(modes[i]), fraSel);
        controls::nameControls({{optSel[i], "optSel"}}, i);
        sl->addWidget(optSel[i]);
    }
    side->addWidget(fraSel);
    fraSelOut = new QGroupBox(QStringLiteral("文本文件内容类型"), this);
    fraSelOut->setObjectName(QStringLiteral("fraSelOut"));
    auto *ol = new QHBoxLayout(fraSelOut);
    optOut[0] = new QRadioButton(QStringLiteral("证件号"), fraSelOut);
    // SearchReadersFromFile tests index 1 for card barcodes, so the order of this pair matters.
    optOut[1] = new QRadioButton(QStringLiteral("条码号"), fraSelOut);
    optOut[1]->setChecked(true);
    for (int i = 0; i < 2; ++i)
        controls::nameControls({{optOut[i], "optOut"}}, i);
    // As a child of fraSelOut, the button appears only with file mode and is disabled together
    // with the frame during a read.
    cmdFile = dialogs::plainButton(QStringLiteral("文件选择"), fraSelOut, QStringLiteral("cmdFile"));
    ol->addWidget(optOut[0]);
    ol->addWidget(optOut[1]);
    ol->addWidget(cmdFile);
    side->addWidget(fraSelOut);
    fraSearch = new QGroupBox(QStringLiteral("检索"), this);
    fraSearch->setObjectName(QStringLiteral("fraSearch"));
    auto *ml = new QHBoxLayout(fraSearch);
    optFrontMatch = new QRadioButton(QStringLiteral("前方匹配"), fraSearch);
    optAllMatch = new QRadioButton(QStringLiteral("完全匹配"), fraSearch);
    ml->addWidget(optFrontMatch);
    ml->addWidget(optAllMatch);
    side->addWidget(fraSearch);
    auto *range = new QGridLayout;
    lblFrom = new QLabel(QStringLiteral("起 始："), this);
    lblFrom->setObjectName(QStringLiteral("lblFrom"));
    lblTo = new QLabel(QStringLiteral("截 至："), this);
    lblTo->setObjectName(QStringLiteral("lblTo"));
    txtFrom = new QLineEdit(this);
    txtTo = new QLineEdit(this);
    // the range's ends are cards or readers' numbers, scanned
    for (QLineEdit *box : {txtFrom, txtTo})
        basLibCommon::DeclareBox(box, basLibCommon::BoxTakes::Code);
    txtFromDate = new QLineEdit(this);
    txtToDate = new QLineEdit(this);
    // dates under the date modes; the other modes search any text
    for (QLineEdit *box : {txtFromDate, txtToDate})
        basLibCommon::DeclareCodeOrNameBox(box, [this] { return selectedMode() != 3 && selectedMode() != 4; });
    controls::nameControls({{optFrontMatch, "optFrontMatch"}, {optAllMatch, "optAllMatch"}, {txtFrom, "txtFrom"},
                            {txtTo, "txtTo"}, {txtFromDate, "txtFromDate"}, {txtToDate, "txtToDate"}});
    // Range boxes and date boxes have a grid column each. A hidden widget takes no room in a Qt
    // layout, so the pair that is shown moves up beside the labels.
    range->addWidget(lblFrom, 0, 0);
    range->addWidget(txtFrom, 0, 1);
    range->addWidget(txtFromDate, 0, 2);
    range->addWidget(lblTo, 1, 0);
    range->addWidget(txtTo, 1, 1);
    range->addWidget(txtToDate, 1, 2);
    side->addLayout(range);
    side->addStretch(1);
    upper->addLayout(side);
    top->addLayout(upper);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(new QLabel(QStringLiteral("共命中读者"), this));
    lblQueryResult = new QLabel(QStringLiteral("0"), this);
    lblQueryResult->setObjectName(QStringLiteral("lblQueryResult"));
    buttons->addWidget(lblQueryResult);
    buttons->addStretch(1);
    // The ampersand in a caption makes an Alt key for the button. Alt+Q presses this one without
    // moving the focus, which the constructor makes up for.
    cmdQuery = dialogs::plainButton(QStringLiteral("查询 (&Q)"), this, QStringLiteral("cmdQuery"));
    cmdOK = dialogs::plainButton(QStringLiteral("确定(&O)"), this, QStringLiteral("cmdOK"));
    cmdSelectAll = dialogs::plainButton(QStringLiteral("全选(&A)"), this, QStringLiteral("cmdSelectAll"));
    cmdResultCancel = dialogs::plainButton(QStringLiteral("全不选(&N)"), this, QStringLiteral("cmdResultCancel"));
    cmdExit = dialogs::plainButton(QStringLiteral("取消(&C)"), this, QStringLiteral("cmdExit"));
    for (QPushButton *b : {cmdQuery, cmdOK, cmdSelectAll, cmdResultCancel, cmdExit})
        buttons->addWidget(b);
    top->addLayout(buttons);
    // Created after the buttons, it comes later in the tab order. Its columns and headings are set
    // in subInitSpd.
    spdQueryResult = new SpreadSheet(this);
    spdQueryResult->setObjectName(QStringLiteral("spdQueryResult"));
    spdQueryResult->setMinimumHeight(controls::twipsToPx(3000));
    // The stretch of 1 gives the result sheet the spare height when the window grows.
    top->addWidget(spdQueryResult, 1);
    resize(controls::twipsToPx(11000), controls::twipsToPx(8600));
    // the date boxes stand where the range boxes stand and come up with the date modes
    txtFromDate->setVisible(false);
    // Mode 0, the first one set, does not change which boxes are visible, so without this both
    // pairs would show at the start.
    txtToDate->setVisible(false);
}

}
