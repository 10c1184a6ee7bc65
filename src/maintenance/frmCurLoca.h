#pragma once
// 还书上架书刊当前所在地恢复处理: lists the copies returned in a range (optionally of chosen holding
// locations and taken back by chosen workers), prints the list and resets the current location of
// every listed copy to its holding location or to one chosen location.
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

class frmCurLoca : public dialogs::QueryWindow<QDialog>, public basLibCommon::OneInstance<frmCurLoca>
{
    Q_OBJECT
public:
    // Grid columns.
    enum { ColPropNo = 1, ColBarCode, ColTitle, ColAuthor, ColIsbn, ColPublisher, ColCallNo, ColLocation,
           ColCurLoca, ColMarcRecNo, ColCount = ColMarcRecNo };

    QCheckBox *chkLocation;
    QFrame *picLocation;
    QListWidget *lstLocation;
    QPushButton *cmdAllL, *cmdNoneL, *cmdOKL, *cmdCancelL;
    QCheckBox *chkWkrno;
    QFrame *picWorker;
    QListWidget *lstWorker;
    QPushButton *cmdAllW, *cmdNoneW, *cmdOkW, *cmdCancelW;
    QPushButton *cmdSeek;
    controls::SpreadSheet *spdRet;
    QLabel *lblNum;  // element 1 of its array
    QComboBox *cboCur_Dst;
    QPushButton *cmdCurLoca;
    QPushButton *cmdPrint;
    QPushButton *cmdExit;

    void cmdSeek_Click();
    void cmdCurLoca_Click();
    void cmdPrint_Click();
    void cmdExit_Click();

    void reject() override;  // Esc closes it like the close box

private:
    friend class basLibCommon::OneInstance<frmCurLoca>;
    explicit frmCurLoca(QWidget *parent = nullptr);
    void Form_Load();
    void chkLocation_Click(bool on);
    void chkWkrno_Click(bool on);
    void filterOk(QCheckBox *box, QFrame *panel, QListWidget *list, const QString &refusal);
    void filterCancel(QCheckBox *box);
    QStringList chosen(const QListWidget *list, const QueryResult &source, int codeField) const;

    QueryResult m_varWorker;  // wkr_name, wkr_no of the circulation staff
};
