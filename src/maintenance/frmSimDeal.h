#pragma once
// 单本书刊调拨: one scanned copy at a time is moved to another holding location or state, or its
// current location is put back; in quick mode every scan puts it back at its holding location.
#include "maintenance/transfer.h"
#include "runtime/forms.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
namespace controls {
class FlexGrid;
}

class frmSimDeal : public QDialog, public basLibCommon::OneInstance<frmSimDeal>
{
    Q_OBJECT
public:
    QComboBox *cboBook;
    QLineEdit *txtBar;
    QCheckBox *chkCurLoca;
    QGroupBox *fraInfo;
    controls::FlexGrid *vsBook;
    QGroupBox *fraDeal;
    QComboBox *cboLoca_Src, *cboLoca_Dst, *cboStat_Src, *cboStat_Dst, *cboCur_Src, *cboCur_Dst;
    QPushButton *cmdCurLoca, *cmdOK, *cmdCancel;

    // Shown modally over the desk.

    void txtBar_Enter();
    void cmdOK_Click();
    void cmdCurLoca_Click();
    void chkCurLoca_Click();
    void cmdCancel_Click();

    const maintenance::ScannedCopy &shownCopy() const { return m_copy; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void reject() override;
    void resizeEvent(QResizeEvent *event) override;

private:
    friend class basLibCommon::OneInstance<frmSimDeal>;
    explicit frmSimDeal(QWidget *parent = nullptr);
    // column is "bar_code" or "prop_no"; the shared scan of Enter and of the refresh after a reset
    void scan(const QString &column, const QString &value);
    void showCopy();
    void quickReset();
    void clearItem();
    void layoutBook();
    void storeDealLoca();
    QString locationCode(int position) const;

    maintenance::ScannedCopy m_copy;
    int m_intDealLoca = -1;
    bool m_statChangeable = false;
    bool m_busy = false;
};
