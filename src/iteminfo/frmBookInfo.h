#pragma once
// The item information window: the records found by a quick search or the MARC-number dialog in a
// title list, the chosen record's header card, and seventeen read-only tabs about it and its copies.
#include "iteminfo/infowindow.h"
#include "runtime/forms.h"

class QCheckBox;
class QRadioButton;
class QTextEdit;
namespace basBMFunc {
struct MarcBrief;
}

namespace iteminfo {

class frmBookInfo;

// The loaders of the tabs are in tabloaders.h.
using TabLoader = TabLoaderOf<frmBookInfo>;

class frmBookInfo : public InfoWindow, public basLibCommon::OneInstance<frmBookInfo>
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
    QComboBox *cboQuickSearch;
    controls::FlexGrid *txtQuickSearch;
    QCheckBox *chkOnly;
    // header card and title list
    controls::FlexGrid *vsBook;
    controls::FlexGrid *vsBookInfo;
    // detail area
    QTabBar *tbsBookInfo;
    controls::FlexGrid *vsItemInfo;
    controls::FlexGrid *txtMarc;
    // Opened over txtMarc by a click: the record as the cell shows it, line by line, to select and copy
    // from; it edits nothing.
    QTextEdit *txtMarcEdit;
    QRadioButton *optInfo[2];

    void tbStandard_ButtonClick(const QString &key) override;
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
    void vsInfo_KeyUp(int keyCode) override;
    void vsItemInfo_Click();
    void PrintInfo();

    // The number of records found by the quick search (0: none, no kind, an empty term, a failure).
    int SearchMarcNo();
    void AddBookRow();
    void ShowBookCard();
    void InitInfoGrid(const QString &key);
    void selectTab(int position);  // 1-based, as the tabs are numbered
    // The kind's code at the list's position, "" for none.
    QString currentKindCode() const;
    // The copy filter a loader honours: "" when off, else the prop_no or bar_code condition's text.
    bool copyFilterOn() const;
    QString copyFilterText() const;

protected:
    void closeEvent(QCloseEvent *e) override;
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    void buildUi();
    void InitBookCard();
    void InitTitleList();
    void InitTabs();
    void arrangeDetail(const QString &key);
    void saveQuickList();
    void addTitleRow(const basBMFunc::MarcBrief *brief);
    void openMarcEditor(const QPoint &at);  // at: the click, in txtMarc's coordinates
    void closeMarcEditor();

    QString m_strQuickText;
    bool m_blnClosing = false;
    bool m_backFromBox = false;  // the search showed its own box; the activation after it opens the cell late
    QString m_strBakMarcNo;
    QString m_strOkMarcNo;  // the record the dialog's OK chose, shown after the list is filled
    // What a click refused while busy goes back to: the title row last shown.
    int m_intTitleRowShown = 0;
};
}
