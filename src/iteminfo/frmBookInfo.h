#pragma once
// The item information window: the records found by a quick search or the MARC-number dialog in a
// title list, the chosen record's header card, and seventeen read-only tabs about it and its copies.
#include "runtime/forms.h"

#include <QHash>
#include <QString>
#include <QWidget>
#include <functional>

class QAction;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QFrame;
class QLabel;
class QPushButton;
class QRadioButton;
class QTabBar;
class QToolBar;
namespace controls {
class FlexGrid;
}
namespace basBMFunc {
struct MarcBrief;
}

namespace iteminfo {

class InfoGrid;
class frmBookInfo;

// The tab loaders by tab key, and "LendHistoryBak" for the backup loan history appended to the loan
// history tab (tabloaders.h). A key without a loader leaves its grid with the caption row.
using TabLoader = std::function<int(frmBookInfo *)>;
// Tests stand in for a tab's loader here; a key not in it takes the window's own.
QHash<QString, TabLoader> &Loaders();

class frmBookInfo : public QWidget, public basLibCommon::OneInstance<frmBookInfo>
{
    Q_OBJECT
public:
    frmBookInfo();
    ~frmBookInfo() override;

    QString m_strMarcNo;  // the current record; "" for none
    bool yesSel = false;  // the MARC-number dialog's last search ran and found records

    void cmdBookSeek_Click();
    void pInitialize();
    void frmBookInfoSet();

    // toolbar
    QToolBar *tbStandard;
    QComboBox *cboQuickSearch;
    controls::FlexGrid *txtQuickSearch;
    QCheckBox *chkOnly;
    // header card and title list
    controls::FlexGrid *vsBook;
    controls::FlexGrid *vsBookInfo;
    // detail area
    QTabBar *tbsBookInfo;
    controls::FlexGrid *vsInfo;
    controls::FlexGrid *vsItemInfo;
    controls::FlexGrid *txtMarc;
    QRadioButton *optInfo[2];
    QFrame *fraDate;
    QComboBox *cboLend;
    QDateEdit *dtpFrom;
    QDateEdit *dtpTo;
    QLabel *Label1;
    QPushButton *cmdBak;
    QPushButton *cmdRefresh;

    void tbStandard_ButtonClick(const QString &key);
    void vsBookInfo_Click();
    void tbsBookInfo_Click();
    void txtQuickSearch_Click();
    // Puts the text into the quick-search cell and into its editor when that is open.
    void setQuickText(const QString &text);
    void txtQuickSearch_KeyPress(int keyAscii);
    void cboQuickSearch_Click();
    void cmdRefresh_Click();
    void BakSwitch();  // cmdBak, and Insert on the loan history tab
    void tbsBookInfo_KeyUp(int keyCode);
    void vsInfo_KeyUp(int keyCode);
    void vsInfo_Click();
    void vsItemInfo_Click();
    // Mouse released on a grid, in twips: the column chooser from the top-left cell.
    void grid_MouseUp(controls::FlexGrid *grid, int xTw, int yTw);
    void vsInfo_BeforeSort(int col);
    void PrintInfo();

    // The number of records found by the quick search (0: none, no kind, an empty term, a failure).
    int SearchMarcNo();
    void AddBookRow();
    void ShowBookCard();
    void InitInfoGrid(const QString &key);
    QString selectedKey() const;
    void selectTab(int position);  // 1-based, as the tabs are numbered
    // The kind's code at the list's position, "" for none.
    QString currentKindCode() const;
    // The copy filter a loader honours: "" when off, else the prop_no or bar_code condition's text.
    bool copyFilterOn() const;
    QString copyFilterText() const;
    InfoGrid *grids() const { return m_grids; }
    bool busy() const { return m_blnBusy; }

protected:
    void closeEvent(QCloseEvent *e) override;
    void changeEvent(QEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    void buildUi();
    void InitBookCard();
    void SizeBookCard();
    void InitTitleList();
    void InitTabs();
    void arrangeDetail(const QString &key);
    void saveQuickList();
    void addTitleRow(const basBMFunc::MarcBrief *brief);

    QString m_strQuickText;
    bool m_blnClosing = false;
    bool m_blnBusy = false;
    bool m_blnDispatching = false;
    bool m_blnTabsBuilding = false;
    QString m_strBakMarcNo;
    QString m_strOkMarcNo;  // the record the dialog's OK chose, shown after the list is filled
    InfoGrid *m_grids;
    QAction *actSearch;
    QAction *actPrint;
};
}
