#pragma once
// 密集库回库管理: copies returned in a period, scanned or read from a barcode file go into the
// put-back list, the reservation list or the fetch-request list by their circulation state; the
// put-back list asks the controller to put them back on their shelves.
#include "dialogs/querywindow.h"
#include "runtime/forms.h"

#include <QWidget>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QueryResult;
namespace basBMFunc {
class MarcBriefCopy;
}
namespace controls {
class SpreadSheet;
}

class frmDenseBack : public dialogs::QueryWindow<QWidget>, public basLibCommon::OneInstance<frmDenseBack>
{
    Q_OBJECT
public:
    enum { ColShelfNo = 1, ColPropNo, ColBarcode, ColCallNo, ColTitle, ColAuthor, ColLocation, ColRequest, ColState,
           ColCount = ColState };

    QComboBox *cboLoca;
    QPushButton *cmdSeek, *cmdFile;
    QLineEdit *txtBook;
    QTabWidget *stbDense;
    controls::SpreadSheet *vsDense, *vsError1, *vsError2;
    QLabel *lblNum;
    QPushButton *cmdBack, *cmdShow, *cmdClear, *cmdPrt, *cmdExit;

    // The desk's command: shown modeless, without owner.

    void cmdSeek_Click();
    void txtBook_Enter();
    void cmdFile_Click();
    void stbDense_Click();
    void cmdBack_Click();
    void vsDense_ButtonClicked(int col, int row);
    void cmdClear_Click();
    void cmdPrt_Click();
    void cmdShow_Click();
    void cmdExit_Click();

    bool searching() const { return m_searching; }
    controls::SpreadSheet *shownList() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    friend class basLibCommon::OneInstance<frmDenseBack>;
    explicit frmDenseBack(QWidget *parent = nullptr);
    void Form_Load();
    QString locationCode() const;  // "" for 所有馆藏地
    // Adds the copy row (prop_no, bar_code, shelf_no, call_no, marc_rec_no, dis_location, lend flag)
    // to the list of its state, its title and author from briefs; false when its state has no list.
    bool addCopy(const QueryResult &rows, int row, bool emptyStateIsShelf, const basBMFunc::MarcBriefCopy &briefs);
    // Adds the copies of barcodes (one statement per chunk), in their order; false on a failed query.
    bool addBarcodes(const QStringList &barcodes, QString *failedAt = nullptr);
    void showCount();

    bool m_searching = false;  // the search fills the lists
    bool m_saved = false;
};
