#pragma once
// The upload window of the universal-card transactions the server did not accept (lt_up_error): one
// tab per kind (loans, returns, fine settlements), re-sending the rows one by one and deleting each
// row the server accepts, or deleting selected rows. Rows are addressed by their own key (rowid), so
// two rows of one kind and date stay apart.
#include "readerid/universalinet.h"
#include "runtime/QueryResult.h"
#include "runtime/forms.h"

#include <QDialog>

class QPushButton;
class QTabWidget;
namespace controls {
class SpreadSheet;
}

class frmUpLend : public QDialog, public basLibCommon::OneInstance<frmUpLend>
{
    Q_OBJECT
public:
    QTabWidget *tabGeneralLT;
    controls::SpreadSheet *spdLend;  // kind "1"
    controls::SpreadSheet *spdRet;   // kind "2"
    controls::SpreadSheet *spdFine;  // kind "3", stored percent-encoded
    QPushButton *cmdUp;
    QPushButton *cmdDel;
    QPushButton *cmdExit;
    basLTFunc::InetControl *inetGeneral;

    // Refills the three lists from lt_up_error, oldest first; a failed query is reported and leaves
    // the lists as they were.
    void LoadUpErrors();
    // Asks "QCF010" and sends every row of the current tab, first to last: each row is deleted in its
    // own transaction, sent, and the delete committed only when the server answers "1". A busy control
    // ("E网络忙,上载失败") or a transport failure (reported) stops the upload; after the last row the
    // lists are refilled and "ICM002" shown.
    void cmdUp_Click();
    // Asks "QCM003" and deletes the selected rows of the current tab, then refills.
    void cmdDel_Click();
    void cmdExit_Click();

    // Opens the window modally over owner, with its icon (the menu command, and the desk's login when
    // it offers the waiting uploads); unloads it when it closes.
    static void ShowModal(QWidget *owner = nullptr);

protected:
    void reject() override;

private:
    friend class basLibCommon::OneInstance<frmUpLend>;
    explicit frmUpLend(QWidget *parent = nullptr);

    controls::SpreadSheet *listOfTab(int tab) const;
    void updateButtons();
    QueryResult m_rows[3];  // query results of kinds 1, 2, 3: error_id, error_string, error_date, rowid
};
