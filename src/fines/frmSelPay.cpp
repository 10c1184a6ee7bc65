/*
 * Builds a modest dialog with three radio buttons and hands the choice back as a number in m_sel.
 * OK stays disabled until a button has been clicked, then stores the index of the checked one and
 * accepts. Cancelling by any route ends in reject, which resets m_sel, so a caller can rely on
 * m_sel after either ending.
 */
#include "fines/frmSelPay.h"

#include "dialogs/dialogutil.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

frmSelPay::frmSelPay(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmSelPay"));
    setWindowTitle(QStringLiteral("请选择罚款方式"));
    auto *layout = new QVBoxLayout(this);
    // The position in this list is the value stored in m_sel, so reordering the captions changes
    // the meaning of the result: the second one, 刷卡, gives 1.
    const char *const captions[] = {"现金", "刷卡", "预付款扣除"};
    for (int i = 0; i < 3; ++i) {
        optPay[i] = new QRadioButton(QString::fromUtf8(captions[i]), this);
        optPay[i]->setObjectName(QStringLiteral("optPay%1").arg(i));
        layout->addWidget(optPay[i]);
        connect(optPay[i], &QRadioButton::clicked, this, [this, i] { optPay_Click(i); });
    }
    cmdOK = dialogs::plainButton(QStringLiteral("确定"), this, QStringLiteral("cmdOK"));
    cmdCancel = dialogs::plainButton(QStringLiteral("取消"), this, QStringLiteral("cmdCancel"));
    cmdOK->setEnabled(false);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    layout->addLayout(buttons);
    connect(cmdOK, &QPushButton::clicked, this, &frmSelPay::cmdOK_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmSelPay::cmdCancel_Click);
}

void frmSelPay::optPay_Click(int)
{
    cmdOK->setEnabled(true);
}

void frmSelPay::cmdOK_Click()
{
    for (int i = 0; i < 3; ++i)
        if (optPay[i]->isChecked())
            m_sel = i;
    accept();
}

void frmSelPay::cmdCancel_Click()
{
    reject();
}

void frmSelPay::reject()
{
    // the dialog is only hidden between openings: the last choice must not answer for a cancel
    m_sel = -1;
    QDialog::reject();
}
