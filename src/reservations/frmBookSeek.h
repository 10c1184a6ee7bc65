#pragma once
// The call-number search of a reservation: up to five conditions (kind, match, value) find the call
// numbers of matching titles; OK hands the selected one to the copy and location choice. Cancel only
// hides the dialog, so its conditions and hits are there when it is opened again.
#include "runtime/QueryResult.h"
#include "runtime/forms.h"
#include "runtime/marc/marcdisplay.h"

#include <QDialog>
#include <optional>

class QComboBox;
class QLabel;
class QPushButton;
namespace controls {
class FlexGrid;
class SpreadSheet;
}

class frmBookSeek : public QDialog, public basLibCommon::OneInstance<frmBookSeek>
{
    Q_OBJECT
public:
    QComboBox *cboIndex[5];
    QComboBox *cboOperator[5];
    controls::FlexGrid *txtValue[5];
    controls::SpreadSheet *spdBookLst;  // 1 call number, 2 title, 3 author, 4 publisher, 5 ISBN, 6 hidden fill marker
    QLabel *lblTitle, *lblRecNum;
    QPushButton *cmdSearch, *cmdOK, *cmdCancel;
    QComboBox *cboHistory;  // nothing records past searches: stays empty

    QueryResult varBookLst;  // the last search: call_no, marc_rec_no

    // Shows the dialog modally as it was left (the desk's 图书检索 button).
    void Open();
    // Runs the search of the five rows; the hits are the grid's rows.
    void intBookSeek();
    // Fills the detail columns of every hit not yet filled, letting window events run between rows.
    void subShowPage(int intStartLine);
    void cmdSearch_Click();
    void cmdOK_Click();
    void cmdCancel_Click();
    void cboIndex_Click(int row);
    void txtValue_Change();
    void txtValue_KeyPress(int row);

    QString value(int row) const;
    void setValue(int row, const QString &text);
    QString kindCode(int row) const;  // "" when the row shows no kind
    // The hit row the list shows chosen, -1 for none: what OK hands on (the arrow keys move only the
    // list's frame; a click or Space chooses).
    int chosenHit() const;
    bool busy() const { return m_busy; }

private:
    friend class basLibCommon::OneInstance<frmBookSeek>;
    frmBookSeek();
    void Form_Load();
    // the found titles' brief records, copied once loaded: the events of a fill may load others
    std::optional<basBMFunc::MarcBriefCopy> m_briefs;
    bool m_busy = false;  // a search or a fill runs: a second search or OK meanwhile is ignored
};
