/*
 * Puts the question with two radio buttons and turns the operator's choice into a number in the
 * shared gintRet. OK starts grey and is released by the button group's toggle signal, so a mouse
 * click, Space and the arrow keys caught by eventFilter lead to it by one path. Both button
 * handlers write gintRet first and unload the dialog last, so the answer outlives the window and
 * is read from gintRet, not from the dialog.
 */
#include "dialogs/frmSelBar.h"

#include "runtime/basLibCommon.h"
#include "dialogs/dialogutil.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

frmSelBar::frmSelBar(QWidget *parent) : QDialog(parent, dialogs::noCloseBoxFlags())
{
    setObjectName(QStringLiteral("frmSelBar"));
    setWindowTitle(QStringLiteral("条码类型选择"));
    Label1 = new QLabel(QStringLiteral("该条码在书刊和读者中同时存在，请选择该条码类型："), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    auto *frame = new QGroupBox(this);
    auto *group = new QButtonGroup(this);
    auto *options = new QHBoxLayout(frame);
    const char *captions[] = {"书刊条码", "读者条码"};
    for (int i = 0; i < 2; ++i) {
        optBar[i] = new QRadioButton(QString::fromUtf8(captions[i]), frame);
        optBar[i]->setObjectName(QStringLiteral("optBar%1").arg(i));
        group->addButton(optBar[i], i);
        options->addWidget(optBar[i]);
    }
    cmdOK = dialogs::plainButton(QStringLiteral("确定"), this, QStringLiteral("cmdOK"));
    cmdCancel = dialogs::plainButton(QStringLiteral("取消"), this, QStringLiteral("cmdCancel"));
    cmdOK->setEnabled(false);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Label1);
    layout->addWidget(frame);
    layout->addLayout(buttons);

    // chosen by the mouse, by Space or by an arrow key
    connect(group, &QButtonGroup::idToggled, this, [this](int, bool on) {
        // Choosing the second option after the first reports two toggles, one off and one on. Only
        // the on counts, so OK does not turn grey again.
        if (on)
            cmdOK->setEnabled(true);
    });
    // Key presses go to the radio button that has the focus, so the filter has to sit on each
    // option and not on the dialog.
    for (QRadioButton *option : optBar)
        option->installEventFilter(this);
    connect(cmdOK, &QPushButton::clicked, this, &frmSelBar::cmdOK_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmSelBar::cmdCancel_Click);
    basLibCommon::CenterForm(this, 0);
}

// An arrow key on an option chooses the other one, as the arrows walk a choice of options; with none
// chosen yet the platform's own arrow only moved the focus and left 确定 grey.
bool frmSelBar::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress && (watched == optBar[0] || watched == optBar[1])) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Left || key == Qt::Key_Right || key == Qt::Key_Up || key == Qt::Key_Down) {
            QRadioButton *other = watched == optBar[0] ? optBar[1] : optBar[0];
            other->setFocus(Qt::TabFocusReason);
            other->setChecked(true);
            // The key ends here; passed on, the radio button would handle the same arrow a second
            // time.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void frmSelBar::cmdOK_Click()
{
    // The handler is public and can be called without a click; with nothing chosen the next line
    // would answer 1.
    if (!cmdOK->isEnabled())
        return;
    basLibCommon::gintRet = optBar[0]->isChecked() ? 0 : 1;
    setResult(QDialog::Accepted);
    dialogs::unloadSelf(this);
}

void frmSelBar::cmdCancel_Click()
{
    // -1 lies outside the option ids 0 and 1, so a cancel cannot be mistaken for a choice.
    basLibCommon::gintRet = -1;
    dialogs::unloadSelf(this);
}
