#pragma once
// The violation list of the reader on screen: every violation with its state, the suspensions whose
// last day has come ended at each load, the penalties still to pay and the prepayment; new, changed and
// deleted violations, and one settlement of every payable penalty.
//
// No transaction stays open while the window waits: the load, the deletion and the settlement each run
// their own, and the editor saves in its own. Opened by the reader loading, the load runs inside the
// reader transaction and its commit ends it.
#include "runtime/QueryResult.h"
#include "runtime/forms.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
namespace controls {
class SpreadSheet;
}

class frmVoltFine : public QDialog, public basLibCommon::OneInstance<frmVoltFine>
{
    Q_OBJECT
public:
    // Grid columns.
    enum { ColState = 1, ColDate, ColType, ColAmount, ColFineDate, ColBill, ColEndDate, ColPropNo, ColLocation,
           ColWorker, ColRemark, ColCredit, ColCount = ColCredit };

    QGroupBox *fraVolt;
    controls::SpreadSheet *spdVolt;
    QPushButton *cmdAdd;
    QPushButton *cmdFrozenEnd;
    QPushButton *cmdCancelVolt;
    QPushButton *cmdHandOver;
    QPushButton *cmdCancel;
    QComboBox *cboFineType;
    QCheckBox *chkCard;
    QLineEdit *txtBillNoVolt;
    QLineEdit *txtTotalFine;
    QLineEdit *txtRemarkVolt;
    QLabel *lblOB;

    QString m_redr_cert_id;  // the card the reader was found by: the lock of a deletion or settlement
    int meFrom = 0;          // 1: opened by the desk; 新增 is shown only then

    // Loads the list of basZE1Main::gstrCurCertId anew: false when it could not (reported; the grid is
    // left as it was).
    bool initShowForm();

    void spdVolt_Click(int col, int row);
    void cboFineType_Click();
    void txtBillNoVolt_Change();
    void cmdAdd_Click();
    void cmdFrozenEnd_Click();
    void cmdCancelVolt_Click();
    // Settles every penalty of the list in one transaction that takes the money last; closes on success.
    void cmdHandOver_Click();
    void cmdCancel_Click();

    const QueryResult &listResult() const { return m_varVolt; }
    int selectedIndex() const { return m_selIndex; }

    // 取消, the close box and Escape unload the window; refused with a beep while a deletion, settlement
    // or the editor runs.
    void reject() override;

private:
    friend class basLibCommon::OneInstance<frmVoltFine>;
    explicit frmVoltFine(QWidget *parent = nullptr);

    // The row the buttons act on, when the list still shows it chosen; -1 otherwise.
    int chosenIndex() const;

    void openEditor(int deal);
    void deleteSelected();
    void settle();

    QueryResult m_varVolt;
    int m_selIndex = -1;
    bool m_busy = false;
};

namespace fines {
// The violation list for basZE1Main::gstrCurCertId, the reader found by cardBarcode, opened by the desk:
// loaded, then shown modally over owner whatever the load did.
void ShowVoltFine(const QString &cardBarcode, QWidget *owner = nullptr);
}
