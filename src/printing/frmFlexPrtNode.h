#pragma once
// The subfield pop-up: the operator types a CNMARC and a USMARC subfield reference for a MARC column. Each
// opener makes a fresh pop-up, fills txtCN and txtUS and calls ShowNote, which returns when the pop-up
// has closed. Enter with a sound pair writes it into the target (a set-up cell marked "NewField" takes
// the pair text, a report grid's content row "$" and the pair text) and closes; the owner window then
// refills a report column. Esc, Cancel in the error box and the loss of activation close it unwritten.
#include <QDialog>

class QFrame;
class QLineEdit;

namespace controls {
class FlexGrid;
}

namespace printing {

class PrintPage;

class frmFlexPrtNode : public QDialog
{
    Q_OBJECT
public:
    explicit frmFlexPrtNode(QWidget *parent = nullptr);

    QFrame *frmCnt = nullptr;
    QLineEdit *txtCN = nullptr;
    QLineEdit *txtUS = nullptr;

    // 0 empty, 1 a 3-digit tag and a lower-case code (more characters are not examined), -1 otherwise.
    // The caller trims.
    static int CheckMarcSpec(const QString &ref);

    // Places the pop-up at cell (row, col) of grid and runs it modally. owner, when given, is the
    // print window whose subShowMarc refills an accepted report column.
    void ShowNote(controls::FlexGrid *grid, int row, int col, PrintPage *owner = nullptr);
    bool accepted() const { return m_accepted; }

    void txtCN_KeyPress(int keyAscii);
    void txtUS_KeyPress(int keyAscii);
    void Form_Deactivate();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    bool event(QEvent *e) override;

private:
    void keyPress(QLineEdit *box, int keyAscii);
    void Form_Unload();

    controls::FlexGrid *m_grid = nullptr;
    PrintPage *m_owner = nullptr;
    int m_row = 0, m_col = 0;
    bool m_accepted = false;
    bool m_inBox = false;
};

}
