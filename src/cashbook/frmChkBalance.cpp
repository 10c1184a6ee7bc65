/*
 * Takes the details of a reversal for one cash-book entry and books it. The caller fills the
 * read-only source boxes, entryKey and the proposed bill number before showing the dialog. On OK
 * the boxes are copied into a ReversalJob, which checks them, books the reversal and prints its
 * receipt if wanted. A refused step leaves the dialog open with its entries, so the user can
 * correct them and press OK again.
 */
#include "cashbook/frmChkBalance.h"

#include "controls/legacycontrol.h"
#include "cashbook/reversal.h"
#include "controls/inputhelpers.h"
#include "runtime/basLibCommon.h"
#include "dialogs/dialogutil.h"
#include "dialogs/windowkit.h"
#include "runtime/forms.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QVBoxLayout>

using namespace basLibCommon;

namespace cashbook {

frmChkBalance::frmChkBalance(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmChkBalance"));
    setWindowTitle(QStringLiteral("对帐红冲管理"));
    auto *top = new QVBoxLayout(this);

    fraSouce = new QGroupBox(QStringLiteral("原帐目信息"), this);
    auto *src = new QGridLayout(fraSouce);
    const char *const srcCaptions[] = {"证 件 号：", "姓    名：", "缴费时间：", "缴费项目：", "缴费金额：",
                                       "缴费方式：", "票 据 号：", "经 手 人：", "说    明："};
    // Nine captions stand against ten boxes, because box 5 is hidden and has no label. From the
    // sixth caption on the box index is one higher: label 5 goes with box 6.
    const int srcBox[] = {0, 1, 2, 3, 4, 6, 7, 8, 9};
    for (int i = 0; i < 10; ++i) {
        txtChk[i] = new QLineEdit(fraSouce);
        txtChk[i]->setObjectName(QStringLiteral("txtChk%1").arg(i));
        txtChk[i]->setReadOnly(true);
        QPalette face = txtChk[i]->palette();
        face.setColor(QPalette::Base, face.color(QPalette::Button));
        txtChk[i]->setPalette(face);
    }
    txtChk[5]->setVisible(false);  // the credit is not used
    for (int i = 0; i < 9; ++i) {
        lblChk[i] = new QLabel(QString::fromUtf8(srcCaptions[i]), fraSouce);
        controls::nameControls({{lblChk[i], "lblChk"}}, i);
        // Two caption and box pairs share a grid row: i = 5 gives row 2 and column 2, with its box
        // in column 3.
        const int row = i / 2, col = (i % 2) * 2;
        src->addWidget(lblChk[i], row, col);
        src->addWidget(txtChk[srcBox[i]], row, col + 1);
    }
    top->addWidget(fraSouce);

    fraChk = new QGroupBox(QStringLiteral("对帐红冲"), this);
    auto *chk = new QGridLayout(fraChk);
    const char *const chkCaptions[] = {"红冲金额：", "票 据 号：", "经 手 人：", "红冲说明："};
    QPalette red;
    red.setColor(QPalette::Text, Qt::red);
    red.setColor(QPalette::WindowText, Qt::red);
    for (int i = 0; i < 4; ++i) {
        lblChk[9 + i] = new QLabel(QString::fromUtf8(chkCaptions[i]), fraChk);
        lblChk[9 + i]->setPalette(red);
        txtBalance[i] = new QLineEdit(fraChk);
        txtBalance[i]->setObjectName(QStringLiteral("txtBalance%1").arg(i));
        txtBalance[i]->setPalette(red);
        chk->addWidget(lblChk[9 + i], i / 2, (i % 2) * 2);
        chk->addWidget(txtBalance[i], i / 2, (i % 2) * 2 + 1);
    }
    FilterTypedKeys(txtBalance[0], [this](int key) { return txtBalance_KeyPress(0, key); });
    DeclareBox(txtBalance[0], BoxTakes::Number);
    DeclareBox(txtBalance[1], BoxTakes::Code);
    DeclareBox(txtBalance[3], BoxTakes::Text);
    // The worker is filled in by the caller and cannot be typed over.
    txtBalance[2]->setReadOnly(true);
    top->addWidget(fraChk);

    Label1 = new QLabel(QStringLiteral("红冲金额与说明不能为空。"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(Label1, 1);
    cmdOK = dialogs::plainButton(QStringLiteral("确定(&O)"), this, QStringLiteral("cmdOK"));
    cmdCancel = dialogs::plainButton(QStringLiteral("取消(&C)"), this, QStringLiteral("cmdCancel"));
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    top->addLayout(buttons);
    connect(cmdOK, &QPushButton::clicked, this, &frmChkBalance::cmdOK_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmChkBalance::cmdCancel_Click);
    // a box of its own is followed by the focus its handler chose
    dialogs::focusOnEachActivation(this, txtBalance[0], dialogs::BoxReturn::Skipped);

    resize(560, 330);
    CenterForm(this, 0);
}

void frmChkBalance::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    txtBalance[0]->setFocus();
}

int frmChkBalance::txtBalance_KeyPress(int index, int keyAscii)
{
    if (index != 0)
        return keyAscii;
    // A return of 0 drops the key. The remaining keys are judged by FilterMaskKey against the mask
    // of the amount box.
    if (keyAscii >= 128)
        return 0;  // the mask lets nothing beyond ASCII through
    return FilterMaskKey(txtBalance[0], keyAscii, QStringLiteral("####.##"));
}

void frmChkBalance::cmdOK_Click()
{
    // The message boxes shown further down can let new events in, so a second OK could arrive
    // while the first is still booking; m_busy keeps it out.
    if (dialogs::refuseWhenBusy(m_busy))
        return;
    m_busy = true;
    // Clears the flag on whichever return is taken below, so a refused attempt does not block the
    // next one.
    const auto done = qScopeGuard([this] { m_busy = false; });
    ReversalJob job;
    // The hidden box 5 is copied too, which keeps the cell positions equal to the box indexes.
    for (int i = 0; i < 10; ++i)
        job.source.cells << txtChk[i]->text();
    job.source.entryKey = entryKey;
    job.amountText = txtBalance[0]->text();
    job.billText = txtBalance[1]->text();
    job.worker = txtBalance[2]->text();
    job.note = txtBalance[3]->text();
    const int checked = job.check();
    // check() works on the job's texts, so they are put back into the boxes whatever its result.
    // This has to come before the branch below, which empties the bill box when the number is
    // taken.
    txtBalance[0]->setText(job.amountText);
    txtBalance[1]->setText(job.billText);
    txtBalance[3]->setText(job.note);
    if (checked < 0) {
        if (job.stop == ReversalJob::BadAmount)
            txtBalance[0]->setFocus();
        else if (job.stop == ReversalJob::NoNote)
            txtBalance[3]->setFocus();
        else if (job.stop == ReversalJob::BillTaken) {
            txtBalance[1]->clear();
            txtBalance[1]->setFocus();
        }
        return;
    }
    // Nothing is booked unless check() has passed. A failure other than OverRest leaves the focus
    // where it is.
    if (job.book() < 0) {
        if (job.stop == ReversalJob::OverRest)
            txtBalance[0]->setFocus();
        return;
    }
    // The reversal is already booked at this point, so declining the receipt does not undo it;
    // both answers end in accept().
    if (ShowMsg(QStringLiteral("Q是否需要打印票据?")) == 1)
        job.printReceipt();
    else
        ShowMsg(QStringLiteral("ICM002"));
    accept();
}

void frmChkBalance::cmdCancel_Click() { reject(); }

}
