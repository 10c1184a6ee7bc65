#pragma once
// The MARC-number search dialog of the item window: up to five criteria (a kind, a match operator and
// a value each) combined into one search for record numbers, whose result the window lists.
#include "runtime/QueryResult.h"
#include "runtime/forms.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QPushButton;
namespace controls {
class FlexGrid;
class SpreadSheet;
}

namespace iteminfo {

class frmBookInfo;

class frmMarcNoSeek : public QDialog, public basLibCommon::OneInstance<frmMarcNoSeek>
{
    Q_OBJECT
public:
    frmMarcNoSeek();
    ~frmMarcNoSeek() override;

    // 1 from the dialog's load to its unload.
    static int gintMarcNoSeekLoaded;

    QueryResult varBookLst;  // the record numbers of the last search
    QComboBox *cboIndex[5];
    QComboBox *cboOperator[5];
    controls::FlexGrid *txtValue[5];
    QPushButton *cmdSearch;
    QPushButton *cmdOK;
    QPushButton *cmdCancel;
    QLabel *lblTitle;
    QLabel *lblRecNum;
    controls::SpreadSheet *spdBookLst;

    // Loads the dialog on its first use for the window, then shows it modally.
    void Open(frmBookInfo *window);
    // 0 when the statement ran, -1 otherwise.
    int intBookSeek();
    void cmdSearch_Click();
    void cmdOK_Click();
    void cmdCancel_Click();
    void cboIndex_Click(int row);
    void txtValue_Change(int row);
    void txtValue_KeyPress(int row, int keyAscii);
    void subShowPage(int intStartLine);
    QString value(int row) const;
    void setValue(int row, const QString &text);
    bool closedByOk() const { return m_blnOk; }

protected:
    void closeEvent(QCloseEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    // Escape is 取消, as the close box is: an earlier search's hits are not handed over again.
    void reject() override;

private:
    void Load();
    QString kindCode(int row) const;
    int lastRowShown() const;  // the last hit row the list has room for

    frmBookInfo *m_window = nullptr;
    bool m_blnLoaded = false;
    bool m_blnOk = false;
};
}
