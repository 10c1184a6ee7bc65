#pragma once
// 预约（委托）书架: reservations, arrivals, priority arrivals, fetch requests or fetched copies of a
// date range and a location, listed and printed. Reads only.
#include "runtime/QueryResult.h"
#include "runtime/forms.h"

#include <QDialog>
#include <QStringList>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
namespace controls {
class FlexGrid;
}

class frmPregBrowse : public QDialog, public basLibCommon::OneInstance<frmPregBrowse>
{
    Q_OBJECT
public:
    static constexpr int kMinWidthTw = 9360;

    QComboBox *cboType, *cboLoca;
    QLabel *Label1, *lblLoca, *lblCaption[2];
    QDateEdit *dtStar, *dtEnd;
    QCheckBox *chkOver;
    controls::FlexGrid *vsPregLst;
    QPushButton *cmdSearch, *cmdPrt, *cmdExit, *cmdOK, *cmdFind;
    QLineEdit *txtFind;
    QLabel *imgMenu, *imgTitle;

    // The desk's command: the one instance, modeless beside the desk.

    // The list procedures, one per table.
    void subSelectPreg();
    void subSelectRele();
    void subSelectPregArri();
    void subSelectReleArri();

    void cmdSearch_Click();
    void cmdPrt_Click();
    void cmdExit_Click();

    bool searching() const { return m_blnSearching; }
    void reject() override;

protected:
    bool event(QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    friend class basLibCommon::OneInstance<frmPregBrowse>;
    explicit frmPregBrowse(QWidget *parent = nullptr);
    void Form_Load();
    void subInitGrid();
    void fillList(int kind);
    QString chosenLocation() const;

    bool m_blnSearching = false;
    bool m_stop = false;        // the window is closing: a running fill ends at its next row
    bool m_ownBoxShowing = false;   // the window's own "nothing found" is up
    bool m_backFromOwnBox = false;  // the window lost the activation to that box
    QStringList m_locaCodes;    // the codes behind cboLoca's entries, "" for all
    QueryResult m_varResult;    // the last search's rows
};
