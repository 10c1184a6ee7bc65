#pragma once
// The copy and location choice of a reservation: for the call number chosen in the search dialog, one
// row per location that holds lendable copies, with its counts, its queue and whether the reader on
// screen could borrow a copy there now. A click shows the reservation check's verdict for the row; OK
// reserves at each selected location.
#include "runtime/forms.h"
#include "reservations/pregplace.h"

#include <QDialog>

class QLineEdit;
class QPushButton;
namespace controls {
class FlexGrid;
class SpreadSheet;
}

class frmPregSelect : public QDialog, public basLibCommon::OneInstance<frmPregSelect>
{
    Q_OBJECT
public:
    controls::FlexGrid *txtField[4];  // call number, title, author, publisher
    QLineEdit *txtField1;             // ISBN
    // 1 location name, 2 lendable copies, 3 out, 4 on the shelf, 5 waiting readers, 6 could borrow now,
    // 7 hidden location code, 8 the verdict of a click
    controls::SpreadSheet *spdPregSelect;
    QPushButton *cmdOK, *cmdCancel;

    // Fills the window for the hit chosen in frmBookSeek (which is unloaded): 0 when the list is ready
    // to be shown, -1 when the window has closed again (no lendable copy, or a failed query).
    int ShowItem();
    int ShowItem(const reservations::PregTitle &title);
    void spdPregSelect_Click(int col, int row);
    void cmdOK_Click();
    void cmdCancel_Click();

    reservations::PregTitle title() const;

protected:
    // Escape and the close box end the choice as Cancel does.
    void reject() override;

private:
    friend class basLibCommon::OneInstance<frmPregSelect>;
    frmPregSelect();
    void setField(int i, const QString &text);
    void updateOk();
    // Places the reservation at one selected location: 0 or -1.
    int place(const QString &callNo, const QString &location);
    bool m_busy = false;  // OK is placing: a second OK meanwhile is ignored
};

namespace reservations {
// The title fields of the choice on screen; empty when there is none.
PregTitle ChooserTitle();
}
