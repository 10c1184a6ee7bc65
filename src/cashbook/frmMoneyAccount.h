#pragma once
// 账目清单查询: the payments of deposit_account_lst by time (and workers), bill number or reader, as
// one list and as twelve pages per payment item, each grid with its totals and summary rows, printed
// as lists or receipts and exported. It never writes to the database.
#include "cashbook/cashbook.h"
#include "runtime/QueryResult.h"
#include "runtime/forms.h"

#include <QWidget>

#include <array>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QTabWidget;
namespace controls {
class SpreadSheet;
}

namespace cashbook {

class frmMoneyAccount : public QWidget, public basLibCommon::OneInstance<frmMoneyAccount>
{
    Q_OBJECT
public:
    QFrame *hcMoneyAccount;
    QRadioButton *optShow[2];
    QRadioButton *optSel[3];        // 0 time, 1 bill, 2 reader
    QPushButton *cmdSeek;
    QComboBox *cboPayType;
    QGroupBox *fraTime;
    QRadioButton *optStatType[4];
    QFrame *fraYMD, *fraBgnEnd;
    QDateEdit *dtpYMD, *dtpBgn, *dtpEnd;
    QLabel *lblYMD;
    QCheckBox *chkWorker;
    QFrame *picWorker;
    QListWidget *lstWorker;
    QPushButton *cmdAll, *cmdNone, *cmdOK, *cmdCancel;
    QGroupBox *fraRedr;
    QComboBox *cboCert;
    QLineEdit *txtRedrCert;
    QRadioButton *optRedr[3];
    QGroupBox *fraBillNo;
    QLineEdit *txtBillNo;
    QRadioButton *optFront[3];
    QGroupBox *fraAccountLst;
    controls::SpreadSheet *spdAccountLst;
    QPushButton *cmdLstPrint, *cmdLstSave;
    QLabel *lblAccountLstNum, *lblAccountLstAmt;
    QTabWidget *stbAccountPage;
    QGroupBox *fraPage[kPages];
    controls::SpreadSheet *spdAccountPage[kPages];
    QPushButton *cmdCheck[kPages];
    QPushButton *cmdBalance[kPages];  // 对帐红冲, pages 2 and 5
    QPushButton *cmdPagePrint[kPages], *cmdPageSave[kPages];
    QLabel *lblAccountPageNum[kPages], *lblAccountPageAmt[kPages];

    // The desk's command: the one window, modeless, owned by the desk, brought to the front.

    void cmdSeek_Click();
    void cmdOK_Click();
    void cmdCancel_Click();
    void spdAccountPage_Click(int k, int col, int row);
    void spdAccountPage_DblClick(int k, int col, int row);
    void cmdCheck_Click(int k);
    void cmdBalance_Click(int k);
    void cmdLstPrint_Click();
    void cmdLstSave_Click();
    void cmdPagePrint_Click(int k);
    void cmdPageSave_Click(int k);

    const QueryResult &accountList() const { return m_varAccountLst; }

protected:
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;  // Form_Click

private:
    friend class basLibCommon::OneInstance<frmMoneyAccount>;
    explicit frmMoneyAccount(QWidget *parent = nullptr);
    void buildUi();  // the controls as designed; the constructor connects them
    void Form_Load();
    void subInitForm();
    void subShowAccountLst();
    void subShowTotals();
    void optSel_Click(int index);
    void optStatType_Click();
    void optShow_Click();
    void chkWorker_Click(bool on);
    // Hides the worker chooser, enables 查询 and, when the focus was inside, gives it to the tick box.
    void closeWorkerChooser();
    void txt_Change(const QString &text);
    void Form_Resize();
    void place(QWidget *w, int x, int y, int wd, int ht, bool scaleHeight);
    void printList(controls::SpreadSheet *grid, const QString &report, const QString &title, const QString &count,
                   const QString &amount);

    QueryResult m_varWkrLst;
    QueryResult m_varAccountLst;
    std::array<QVector<int>, kPages> m_pageRecords;  // per page row, its record of m_varAccountLst
    bool m_blnSelectAll = false;

    static constexpr int kTw = 15;                                // twips per pixel
    static constexpr int kBaseWidth = 11175, kBaseHeight = 8610;  // the container's design size, twips
    static inline const QString kCountCaption = QStringLiteral("总记录:");
    static inline const QString kAmountCaption = QStringLiteral("总计金额:");
    // Every placed control with its design geometry in twips, laid out against the container's
    // design size so repeated resizes never wear the geometry down.
    struct Placed {
        QWidget *w;
        QRect design;
        bool scaleHeight;
    };
    QVector<Placed> m_placed;
};

}
