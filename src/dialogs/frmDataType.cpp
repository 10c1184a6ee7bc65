/*
 * Asks whether the values of a text file stand on separate lines or between separators, and hands
 * the answer to the window in gfrmCaller as two properties. The constructor builds the controls
 * and starts with the line option; optSelect_Click keeps the separator box in step with the option
 * chosen. Both buttons go through answer() first and unload the dialog after it, so the result
 * lies in the caller's properties, not in the dialog.
 */
#include "dialogs/frmDataType.h"
#include "controls/inputhelpers.h"

#include "dialogs/dialogutil.h"
#include "dialogs/gfrmCaller.h"
#include "runtime/textutil.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

frmDataType::frmDataType(QWidget *parent) : QDialog(parent, dialogs::noCloseBoxFlags())
{
    setObjectName(QStringLiteral("frmDataType"));
    setWindowTitle(QStringLiteral("数据导入格式选择"));
    auto *frame = new QGroupBox(QStringLiteral("数据格式"), this);
    auto *group = new QButtonGroup(this);
    auto *grid = new QGridLayout(frame);
    optSelect[0] = new QRadioButton(QStringLiteral("回车换行"), frame);
    optSelect[1] = new QRadioButton(QStringLiteral("分隔符"), frame);
    txtInput = new QLineEdit(frame);
    txtInput->setObjectName(QStringLiteral("txtInput"));
    basLibCommon::DeclareBox(txtInput, basLibCommon::BoxTakes::Text);
    for (int i = 0; i < 2; ++i) {
        optSelect[i]->setObjectName(QStringLiteral("optSelect%1").arg(i));
        // The id is the option's index, which idClicked later hands to optSelect_Click.
        group->addButton(optSelect[i], i);
        grid->addWidget(optSelect[i], i, 0);
    }
    grid->addWidget(txtInput, 1, 1);
    cmdOK = dialogs::plainButton(QStringLiteral("确定(&O)"), this, QStringLiteral("cmdOK"));
    cmdCancel = dialogs::plainButton(QStringLiteral("取消(&C)"), this, QStringLiteral("cmdCancel"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(frame);
    layout->addLayout(buttons);

    optSelect[0]->setChecked(true);
    // idClicked reports clicks, not setChecked, and is not connected yet, so the first state is
    // set by hand.
    optSelect_Click(0);
    connect(group, &QButtonGroup::idClicked, this, &frmDataType::optSelect_Click);
    connect(cmdOK, &QPushButton::clicked, this, &frmDataType::cmdOK_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmDataType::cmdCancel_Click);
    basLibCommon::CenterForm(this, 0);
}

void frmDataType::optSelect_Click(int index)
{
    const bool separator = index == 1;
    txtInput->setEnabled(separator);
    // button face while disabled, window background while it takes a separator
    txtInput->setBackgroundRole(separator ? QPalette::Base : QPalette::Button);
    // after the event: an arrow key that chose the option puts the focus on it once the click is over
    if (separator)
        QMetaObject::invokeMethod(txtInput, [box = txtInput] {
            // By the time this runs the other option may have been chosen, and the box disabled
            // again.
            if (box->isEnabled())
                box->setFocus();
        }, Qt::QueuedConnection);
}

void frmDataType::answer(bool open, const QString &separator)
{
    // Without a caller window the answer is dropped.
    if (QWidget *caller = basLibCommon::gfrmCaller) {
        caller->setProperty("r_blnOpen", open);
        caller->setProperty("r_strInput", separator);
    }
}

void frmDataType::cmdOK_Click()
{
    bool open = true;
    QString separator;
    if (optSelect[1]->isChecked()) {
        separator = basLibCommon::TrimBlanks(txtInput->text());
        // A separator left empty after trimming answers as Cancel does; an empty separator with
        // open true therefore means one value per line.
        open = !separator.isEmpty();
    }
    answer(open, separator);
    setResult(QDialog::Accepted);
    dialogs::unloadSelf(this);
}

void frmDataType::cmdCancel_Click()
{
    answer(false, QString());
    dialogs::unloadSelf(this);
}
