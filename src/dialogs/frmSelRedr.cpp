/*
 * Shows matching readers in a grid and hands back the bar code of the chosen row. The constructor
 * sets up an empty seven-column list; the rows come from outside before each showing, and
 * showEvent then makes sure one of them is selected. The two button handlers leave their result in
 * blnSelRedr and strSelRedrBar and hide the dialog, so both fields can still be read afterwards.
 */
#include "dialogs/frmSelRedr.h"

#include "controls/spreadsheet.h"
#include "dialogs/dialogutil.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

frmSelRedr::frmSelRedr(QWidget *parent)
    : QDialog(parent, dialogs::noCloseBoxFlags() | Qt::WindowMaximizeButtonHint)
{
    setObjectName(QStringLiteral("frmSelRedr"));
    setWindowTitle(QStringLiteral("读者选择"));
    setSizeGripEnabled(true);
    Label1 = new QLabel(QStringLiteral("请选择正确的读者："), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    spdRedr = new controls::SpreadSheet(this);
    spdRedr->setObjectName(QStringLiteral("spdRedr"));
    const char *headers[] = {"证件状态", "证件号", "条码号", "姓名", "单位", "年级组", "读者类型"};
    spdRedr->setMaxCols(7);
    spdRedr->setMaxRows(0);
    // Sheet columns count from 1 and row 0 holds the headings: headers[2], 条码号, lands in column 3,
    // which cmdOK_Click reads back. Reordering the headings means changing that number too.
    for (int c = 0; c < 7; ++c)
        spdRedr->setText(c + 1, 0, QString::fromUtf8(headers[c]));
    spdRedr->setOperationMode(controls::SpreadSheet::ModeSingleSelect);
    cmdOK = dialogs::plainButton(QStringLiteral("确定(&O)"), this, QStringLiteral("cmdOK"));
    cmdCancel = dialogs::plainButton(QStringLiteral("取消(&C)"), this, QStringLiteral("cmdCancel"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Label1);
    layout->addWidget(spdRedr, 1);
    layout->addLayout(buttons);
    resize(640, 320);
    connect(cmdOK, &QPushButton::clicked, this, &frmSelRedr::cmdOK_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmSelRedr::cmdCancel_Click);
    basLibCommon::CenterForm(this, 0);
}

void frmSelRedr::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (spdRedr->maxRows() < 1)
        return;
    // A row that is already selected is kept; row 1 is chosen only when the scan finds none.
    for (int row = 1; row <= spdRedr->maxRows(); ++row)
        if (spdRedr->rowSelected(row))
            return;
    spdRedr->setActiveCell(1, 1);
    spdRedr->setRowSelected(1, true);
}

void frmSelRedr::cmdOK_Click()
{
    QString bar;
    bool any = false;
    for (int row = 1; row <= spdRedr->maxRows(); ++row) {
        if (spdRedr->rowSelected(row)) {
            // The scan does not stop at a hit, so with several rows selected the last one would
            // supply the code.
            bar = spdRedr->text(3, row);
            any = true;
        }
    }
    if (!any)
        return;
    blnSelRedr = true;
    strSelRedrBar = bar;
    setResult(QDialog::Accepted);
    hide();
}

void frmSelRedr::cmdCancel_Click()
{
    // strSelRedrBar is left as it was, so it means something only while blnSelRedr is true.
    blnSelRedr = false;
    setResult(QDialog::Rejected);
    hide();
}
