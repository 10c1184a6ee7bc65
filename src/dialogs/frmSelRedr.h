#pragma once
// Choice of one reader among several that match a typed key. The caller fills spdRedr (columns
// 证件状态, 证件号, 条码号, 姓名, 单位, 年级组, 读者类型), shows it modally, reads blnSelRedr and
// strSelRedrBar, and unloads it. The dialog only hides.
#include "runtime/forms.h"

#include <QDialog>

class QLabel;
class QPushButton;
namespace controls { class SpreadSheet; }

class frmSelRedr : public QDialog, public basLibCommon::OneInstance<frmSelRedr>
{
    Q_OBJECT
public:
    bool blnSelRedr = false;
    QString strSelRedrBar;

    QLabel *Label1;
    controls::SpreadSheet *spdRedr;
    QPushButton *cmdOK;
    QPushButton *cmdCancel;

    // OK with no selected row does nothing: the dialog stays open.
    void cmdOK_Click();
    void cmdCancel_Click();

protected:
    void reject() override {}
    // The caller fills the list before each showing: its first hit is then current and chosen.
    void showEvent(QShowEvent *event) override;

private:
    friend class basLibCommon::OneInstance<frmSelRedr>;
    explicit frmSelRedr(QWidget *parent = nullptr);
};
