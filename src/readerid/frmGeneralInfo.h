#pragma once
// What the central universal-card server knows about one card: its details, the holder's current
// loans in every library of the service, his loan history and his debts. Nothing is read from the
// local database; each tab asks the server every time it is selected.
#include "readerid/universalinet.h"
#include "runtime/forms.h"

#include <QDialog>

class QFrame;
class QLabel;
class QLineEdit;
class QTabWidget;
namespace controls {
class SpreadSheet;
}

class frmGeneralInfo : public QDialog, public basLibCommon::OneInstance<frmGeneralInfo>
{
    Q_OBJECT
public:
    // The card's certificate number, set before the window is shown: the key of every query.
    QString G_Cert_id;

    QTabWidget *tabGeneral;
    QFrame *fraInfo;
    QLineEdit *txtGeneral[27];
    QList<QLabel *> lblRedrCaption;
    controls::SpreadSheet *spdLend;      // current loans, 15 columns
    controls::SpreadSheet *spdLendHist;  // loan history, 14 columns
    controls::SpreadSheet *spdDebt;      // debts, 17 columns
    basLTFunc::InetControl *inetGeneral;

    // Loads tab 0 to 3 from the server (the tab strip's click).
    void tabGeneral_Click(int tab);
    void ShowCardInfo();
    void ShowLendList() { showList(1); }
    void ShowLendHist() { showList(2); }
    void ShowDebtList() { showList(3); }

    // Opens the window modally over owner for the card, on its details tab, and unloads it when it
    // closes.
    static void ShowFor(const QString &certId, QWidget *owner);

private:
    friend class basLibCommon::OneInstance<frmGeneralInfo>;
    explicit frmGeneralInfo(QWidget *parent = nullptr);

    controls::SpreadSheet *listOfKind(int kind) const;
    void showList(int kind);
};
