#pragma once
// The reader information window: a lookup box, the readers found, the chosen reader's header card,
// photo and universal-card link, and twenty read-only tabs about him over one information grid.
#include "iteminfo/infowindow.h"
#include "readerinfo/readersearch.h"
#include "runtime/db.h"
#include "runtime/forms.h"

#include <QPixmap>

class QLineEdit;
namespace basLTFunc {
class InetControl;
}

namespace readerinfo {

class frmRedrInfo;

// The stock picture of a reader without a photo: a grey head and shoulders.
QPixmap StockReaderPicture(const QSize &size);

// The loaders of the tabs are in readertabs.h.
using TabLoader = iteminfo::TabLoaderOf<frmRedrInfo>;

class frmRedrInfo : public iteminfo::InfoWindow, public RedrSearchTarget, public basLibCommon::OneInstance<frmRedrInfo>
{
    Q_OBJECT
public:
    frmRedrInfo();
    ~frmRedrInfo() override;

    QueryResult varResult;  // the last tab loader's result
    QueryResult m_varRedr;  // the details tab's result
    long m_lRedrSearch = 0;

    // The reader on screen: seeded from basZE1Main::gstrSeekCertId by pInitialize; the loaders key on it.
    QString m_strCertId;
    QString m_strRedrCertId;  // his card barcode, or the cert_id again after a search

    void pInitialize();
    void subInitForm();
    void cmdRedrQuery_Click();
    void vsRedrInfo_Click();

    // RedrSearchTarget
    long &lRedrSearch() override { return m_lRedrSearch; }
    controls::FlexGrid *vsRedrInfo() override { return m_vsRedrInfo; }
    void frmRedrInfoSet(const QString &certid, const QString &barcode, const QueryResult &varSearch) override;

    QPushButton *tbGeneral;
    QComboBox *cboQuery;
    QLineEdit *txtQuery;
    controls::FlexGrid *vsRedr;
    QLabel *imgRedr;
    QPixmap imgDefault;
    controls::FlexGrid *m_vsRedrInfo;
    QTabBar *tbsRedrInfo;
    basLTFunc::InetControl *inetGeneral;

    void tbStandard_ButtonClick(const QString &key) override;
    void cboQuery_Click();
    void txtQuery_KeyPress(int keyAscii);
    void tbsRedrInfo_Click();
    void cmdRefresh_Click();
    void BakSwitch();  // cmdBak, and Insert on the loan history tab
    void vsInfo_KeyUp(int keyCode) override;
    void PrintInfo();
    void InitInfoGrid(const QString &key);

    void selectTab(int position);  // 1-based, as the tabs are numbered
    bool generalLinked() const { return m_blnGeneral; }
    QString generalCertId() const { return m_strGeneralCertId; }
    QString lastQuery() const { return m_strLastQuery; }
    void setVisible(bool visible) override;

protected:
    void closeEvent(QCloseEvent *e) override;
    void showEvent(QShowEvent *e) override;
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    void buildUi();
    void SetRedrCardStyle();
    void InitRedrList();
    void InitTabs();
    // False when the server's date could not be read for the period row.
    bool arrangeDate(const QString &key);
    // The card without a reader: the stock picture, no universal-card link.
    void showNoReader();
    void decideGeneral(const QString &typeCode, const QString &code02);
    bool stopForClose();

    QString m_strLastQuery;
    QString m_strSearchQuery;
    QString m_strBakCertId;
    QString m_strGeneralCertId;
    bool m_blnGeneral = false;
    bool m_blnUnloading = false;
    // What a click refused during a list fill goes back to: the list row last shown.
    int m_intRowShown = 0;
};
}
