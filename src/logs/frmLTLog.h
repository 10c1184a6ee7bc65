#pragma once
// 流通日志查询: the loans or the returns of a period, narrowed by location, reader type and worker;
// counted, printed through the report preview and saved to a file. Reads only.
#include "logs/ltlogquery.h"
#include "runtime/QueryResult.h"
#include "dialogs/querywindow.h"
#include "runtime/forms.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QListWidget;
class QPushButton;
namespace controls {
class SpreadSheet;
}

class frmLTLog : public dialogs::QueryWindow<QDialog>, public basLibCommon::OneInstance<frmLTLog>
{
    Q_OBJECT
public:
    enum { LendCols = 21, RetCols = 23 };
    static constexpr int kReturnedColor = 0xF0CAA6;  // BGR: red 166, green 202, blue 240

    QComboBox *cboType, *cobLoca;
    QCheckBox *chkLTLoca, *chkLend, *chkRedrType, *chkWkrno;
    QFrame *picRedrType, *picWorker;
    QListWidget *lstRedrType, *lstWorker;
    QPushButton *cmdAllR, *cmdNoneR, *cmdOKR, *cmdCancelR;
    QPushButton *cmdAllW, *cmdNoneW, *cmdOkW, *cmdCancelW;
    QPushButton *cmdSeek, *cmdPrint, *cmdBacked, *cmdExport, *cmdExit;
    controls::SpreadSheet *spdLend, *spdRet;
    QLabel *lblNum[2];

    void cmdSeek_Click();
    // The conditions as the boxes stand, and the list filled from the answer to their statement
    // (false when the window was closed during the fill).
    logs::LTLogQuery conditions() const;
    bool fillList(const logs::LTLogQuery &q, const QueryResult &rows);
    void cmdBacked_Click();
    void cmdPrint_Click();
    void cmdExport_Click();
    void cmdExit_Click();

    QString locationList() const { return m_locations; }
    void reject() override;

protected:
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    friend class basLibCommon::OneInstance<frmLTLog>;
    explicit frmLTLog(QWidget *parent = nullptr);
    void Form_Load();
    void cboType_Click(int index);
    void cobLoca_Click(int index);
    void chooserClick(QCheckBox *box, QFrame *panel, bool on);
    void chooserOk(QFrame *panel, QListWidget *list, const QString &refusal);
    void chooserCancel(QCheckBox *box, QFrame *panel);
    controls::SpreadSheet *currentGrid() const;

    QueryResult m_varWorker;  // wkr_name, wkr_no of the circulation staff
    QString m_locations;      // quoted codes joined by ","; empty for all
};
