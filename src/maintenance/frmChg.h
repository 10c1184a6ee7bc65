#pragma once
// 书刊条码转换: the operator scans a copy's old barcode, checks its title data, scans the new one, and
// the new barcode replaces the old in the copy's holdings row and circulating copy. Done
// replacements are listed, oldest first.
#include "runtime/forms.h"

#include <QDialog>

class QLineEdit;
class QPushButton;
namespace controls {
class SpreadSheet;
}

class frmChg : public QDialog, public basLibCommon::OneInstance<frmChg>
{
    Q_OBJECT
public:
    QLineEdit *txtFrom;
    QLineEdit *txtTo;
    controls::SpreadSheet *spdSm;    // nine rows of title data
    controls::SpreadSheet *spdList;  // 原条码, 新条码
    QPushButton *cmdSearch;
    QPushButton *cmdExit;

    // Shown modally over the desk.

    void txtFrom_Enter();  // the lookup
    void txtTo_Enter();    // the replacement
    void cmdSearch_Click();
    void cmdExit_Click();

    // What the last lookup found, kept for the log; empty after an edit of txtFrom or Enter there.
    QString rememberedOld() const { return m_oldBar; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    friend class basLibCommon::OneInstance<frmChg>;
    explicit frmChg(QWidget *parent = nullptr);
    void forgetLookup();

    QString m_oldBar, m_newBar, m_marcRecNo, m_propNo;
    bool m_busy = false;
};
