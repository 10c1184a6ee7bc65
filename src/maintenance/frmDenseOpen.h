#pragma once
// 密集库查询管理: finds titles of the compact store by quick search or by the open fetch requests,
// lists their copies or the copies of a barcode file, and asks the controller to open their aisles.
#include "runtime/QueryResult.h"
#include "dialogs/querywindow.h"
#include "runtime/forms.h"

#include <QWidget>

class QComboBox;
class QLabel;
class QPushButton;
class frmCircMain;
namespace controls {
class FlexGrid;
class SpreadSheet;
}

class frmDenseOpen : public dialogs::QueryWindow<QWidget>, public basLibCommon::OneInstance<frmDenseOpen>
{
    Q_OBJECT
public:
    enum { BookTitle = 1, BookAuthor, BookPublisher, BookIsbn, BookCallNo, BookRecNo, BookCols = BookRecNo };
    enum { ItemShelfNo = 1, ItemPropNo, ItemBarcode, ItemBookStat, ItemLendStat, ItemRequest, ItemTitle, ItemAuthor,
           ItemCallNo, ItemState, ItemCols = ItemState };

    QLabel *lblTitle, *lblLoca;
    QComboBox *cboQuickSearch, *cboLoca;
    controls::FlexGrid *txtQuickSearch;
    controls::SpreadSheet *spdBook, *spdItem;
    QPushButton *cmdFile, *cmdRele, *cmdOpen, *cmdShow, *cmdPrt, *cmdExit;

    // Prepares the shared window (loading it); always 0.
    int initForm();
    // The desk's command: initForm, then shown modeless without owner.
    static void ShowModeless(frmCircMain *desk);

    // The quick search of the cell's term: the number of records found into gvarMarcNoList; -1 after
    // a failed query, already reported.
    int SearchMarcNo();
    // The cell's editor opened with the whole text selected.
    void txtQuickSearch_Click();
    void txtQuickSearch_KeyPress(int keyAscii);
    void spdBook_Click(int col, int row);
    void spdItem_ButtonClicked(int col, int row);
    void cmdFile_Click();
    void cmdRele_Click();
    void cmdOpen_Click();
    void cmdShow_Click();
    void cmdPrt_Click();
    void cmdExit_Click();

    void setQuickText(const QString &text);

protected:
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    friend class basLibCommon::OneInstance<frmDenseOpen>;
    explicit frmDenseOpen(QWidget *parent = nullptr);
    QString kindCode() const;
    QString locationCode() const;  // "" for 所有馆藏地
    void listTitles();
    void addCopyRow(const QueryResult &rows, int row, bool fromFile);
    void saveSettings();

    bool m_saved = false;
};
