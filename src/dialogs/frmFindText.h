#pragma once
// Finds a text in the cells of the flexible grids and spreadsheets of a window: the list that has the
// focus, every list of the window, or every list of every enabled child of a multi-document parent.
// Modeless; each press of cmdFind selects the next matching cell until the range is exhausted.
#include "runtime/forms.h"

#include <QDialog>
#include <QList>
#include <QPointer>

namespace controls {
class FlexGrid;
}
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;

class frmFindText : public QDialog, public basLibCommon::OneInstance<frmFindText>
{
    Q_OBJECT
public:
    QLabel *lblCaption;
    QComboBox *cmbValue;
    QGroupBox *Frame1;
    QRadioButton *optSearch[3];
    QGroupBox *Frame2;
    QRadioButton *optWay[2];
    QCheckBox *chkWhole;
    QCheckBox *chkCase;
    QPushButton *cmdFind;
    QPushButton *cmdCancel;
    QPushButton *cmdHelp;

    // Sets the window to search and collects its grids; a null window changes nothing.
    void SetSource(QWidget *source);
    void cmdFind_Click();
    void cmdCancel_Click();
    // The operator moved to another window: the grid list follows the range option again.
    void Form_Deactivate();

    // For the record: the grids collected, the current position and whether a search is under way.
    QList<QWidget *> grids() const;
    bool searching() const { return m_searching; }
    QWidget *currentGrid() const { return m_curGrid; }

    ~frmFindText() override;

protected:
    void changeEvent(QEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    // Escape and the close box leave as 取消 does: the search under way ends, so the next opening
    // starts from the first cell
    void reject() override { cmdCancel_Click(); }

private:
    friend class basLibCommon::OneInstance<frmFindText>;
    explicit frmFindText(QWidget *parent = nullptr);
    void collectGrids();
    void updateControls();
    void addHistory(const QString &text);
    void restoreMode();
    void showEndBox(const QString &text);
    // The grid's match is drawn chosen while the dialog searches, since the desk's lists draw no chosen
    // cell of their own; a null grid gives every list its own look back.
    void showFound(controls::FlexGrid *grid, int row, int col);
    bool searchGrid(QWidget *grid, const QString &text, bool fresh, bool backward, bool whole, bool matchCase);

    QPointer<QWidget> m_source;
    bool m_mdi = false;
    QList<QPointer<QWidget>> m_children;
    QPointer<QWidget> m_searchForm;
    QList<QPointer<QWidget>> m_grids;
    int m_gridPos = 0;  // 1-based, 0 = none
    QPointer<QWidget> m_curGrid;
    QPointer<controls::FlexGrid> m_shownGrid;
    int m_savedMode = -1;
    int m_row = 0, m_col = 0;
    QString m_lastText;
    bool m_searching = false;
    bool m_inOwnBox = false;
};

namespace mCommonPlus3 {
// Shows the find dialog without waiting, over the window, and hands it that window.
void ShowFindText(QWidget *window);
}
