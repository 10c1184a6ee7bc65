#pragma once
// The batch reader search: readers by combined conditions on thirteen reader and card fields, by a
// range of card barcodes, cert_ids, card end dates or registration dates, or by a text file of card
// barcodes or cert_ids; the reader chosen goes back to the reader window.
#include "runtime/QueryResult.h"
#include "runtime/forms.h"

#include <QDialog>
#include <QStringList>
#include <functional>

class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
namespace controls {
class SpreadSheet;
}

namespace readerinfo {

class frmRedrSearch : public QDialog, public basLibCommon::OneInstance<frmRedrSearch>
{
    Q_OBJECT
    // written by name by the import-format dialog
    Q_PROPERTY(bool r_blnOpen MEMBER r_blnOpen)
    Q_PROPERTY(QString r_strInput MEMBER r_strInput)
public:
    frmRedrSearch();
    ~frmRedrSearch() override;

    // 1 from the window's load to its unload.
    static int gintRedrSearchLoaded;

    QueryResult m_varRedrInfo;
    int m_intQueryOption = 0;  // 0 front match, 1 full match
    QString m_strRedrID;
    QString m_strRedrBarcode;
    QString m_strCertFlag;
    bool m_blnIfSelect = false;
    int idxCbo = 0;
    QString txtCbo;
    bool r_blnOpen = false;
    QString r_strInput;

    QRadioButton *optSel[6];
    QGroupBox *fraSel;
    QGroupBox *fraSelOut;
    QRadioButton *optOut[2];
    QPushButton *cmdFile;
    QGroupBox *fraSearch;
    QRadioButton *optFrontMatch;
    QRadioButton *optAllMatch;
    QLabel *lblFrom;
    QLabel *lblTo;
    QLineEdit *txtFrom;
    QLineEdit *txtTo;
    QLineEdit *txtFromDate;
    QLineEdit *txtToDate;
    controls::SpreadSheet *spdRedrQuery;
    controls::SpreadSheet *spdQueryResult;
    QPushButton *cmdQuery;
    QPushButton *cmdOK;
    QPushButton *cmdSelectAll;
    QPushButton *cmdResultCancel;
    QPushButton *cmdExit;
    QLabel *lblQueryResult;

    // Loads the window on its first show since its load, then shows it modally.
    void Open();
    void subInitSpd();
    // The statement of the current mode and conditions; empty after a refusal (shown).
    QString BuildQuery();
    void cmdQuery_Click();
    void cmdOK_Click();
    void cmdExit_Click();
    void cmdSelectAll_Click();
    void cmdResultCancel_Click();
    void cmdFile_Click();
    void optSel_Click(int index);
    void spdQueryResult_Click(int col, int row);
    void spdRedrQuery_Change();
    void spdRedrQuery_EnterPressed();
    void spdRedrQuery_LostFocus();
    int selectedMode() const;
    bool reading() const { return m_blnReading; }

    // A condition value: the quoted pattern of a front match, the quoted text of a full match.
    static QString strMatchValue(int option, const QString &text);

protected:
    void closeEvent(QCloseEvent *e) override;
    void reject() override;

private:
    void buildUi();  // the controls as designed; the constructor connects them
    void Load();
    int subShowResult();
    void subEnableResult(bool on);
    bool checkConditions();
    void trimRows(std::initializer_list<int> rows);
    // The values of the file chosen, read after the format dialog; false when nothing was read.
    bool SearchReadersFromFile();

    bool m_blnLoaded = false;
    bool m_blnReading = false;
    bool m_blnStop = false;
};

class frmRedrInfo;
// The reader window's batch search: this window shown modally, preset with the kind and text of the
// reader window's box; true with the chosen reader's cert_id and card barcode.
bool ShowBatchSearch(frmRedrInfo *owner, int kind, const QString &text, QString &certId, QString &barcode);
bool BatchSearchLoaded();  // still loaded from an earlier use
void UnloadBatchSearch();
}
