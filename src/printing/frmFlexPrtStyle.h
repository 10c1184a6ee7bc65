#pragma once
// The grid style dialog: the report grid's colours (iMode 0: background, text, grid lines, outer
// border) or its grid lines (iMode 1: style and width). Each showing reads the grid anew; OK writes
// the values back (the selected range only while the grid shows its selection), Cancel writes nothing.
// One instance, hidden by its buttons; the print windows release it when they close.
#include "runtime/forms.h"

#include <QDialog>

class QLabel;
class QPushButton;

namespace controls {
class FlexGrid;
}

namespace printing {

class frmFlexPrtStyle : public QDialog, public basLibCommon::OneInstance<frmFlexPrtStyle>
{
    Q_OBJECT
public:
    int iMode = 0;                     // 0 colours, 1 grid lines

    QLabel *lblHelp = nullptr;
    controls::FlexGrid *grdColor = nullptr;
    QPushButton *cmdOK = nullptr, *cmdCancel = nullptr;

    // Shows the dialog modally over the report grid target.
    void Show(controls::FlexGrid *target);
    void Form_Activate();
    void cmdOK_Click();
    void cmdCancel_Click();
    // The ellipsis of a colour row: the colour dialog, a confirmed colour into the cell.
    void grdColor_CellButtonClick(int row, int col);

private:
    friend class basLibCommon::OneInstance<frmFlexPrtStyle>;
    explicit frmFlexPrtStyle(QWidget *parent = nullptr);
    void grdColor_BeforeEdit(int row, int col, bool &cancel);

    static bool colourRow(int row) { return row >= 0 && row <= 3; }

    controls::FlexGrid *m_target = nullptr;
    QString m_squareText;   // the text of the colour square being edited, which stays
};

}
