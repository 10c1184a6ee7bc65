#pragma once
// The arrived-reservation notice: the copies held for the reader just entered at the desk.
#include "runtime/forms.h"

#include <QDialog>

class QLabel;
class QPushButton;
namespace controls {
class FlexGrid;
}
namespace readerid {
struct ArrivalNotice;
}

class frmPregArri : public QDialog, public basLibCommon::OneInstance<frmPregArri>
{
    Q_OBJECT
public:
    QLabel *lblTitle;
    controls::FlexGrid *vsPregArri;
    QPushButton *cmdOK;
    QLabel *imgTitle, *imgMenu;

    // Rows, colours and heading of the notice, columns sized to their contents.
    void fill(const readerid::ArrivalNotice &notice);

protected:
    void showEvent(QShowEvent *event) override;

private:
    friend class basLibCommon::OneInstance<frmPregArri>;
    explicit frmPregArri(QWidget *parent = nullptr);
};

namespace reservations {
// Fills the notice and shows it modally over the desk.
void ShowPregArri(QWidget *desk, const readerid::ArrivalNotice &notice);
}
