#pragma once
// 订单输出设置: which columns a report prints, in what order, under which headings, sorted and aligned
// how, with or without the running numbers, and which extra columns come from each row's MARC record.
// The set-up grid grdSetup holds one row per report column: column 1 the content (the source title, or
// the MARC reference pair without its "$"), 2 the heading, 3 the output tick, 4 the sort code, 5 the
// alignment code; the row data the source column number (0 for a MARC column), cell data (r, 1)
// "NewField" for a MARC row and cell data (r, 0) the width in twips. The window exists once, is hidden
// by its buttons and unloaded with the print window that opened it.
#include "controls/flexgrid.h"
#include "runtime/forms.h"

#include <QDialog>
#include <QPointer>

class QCheckBox;
class QGroupBox;
class QPushButton;

namespace printing {

// The CNMARC and USMARC references of a reference pair text "200a;245a.".
void SplitSpecPair(const QString &pair, QString *cn, QString *us);

class frmFlexPrtCustom : public QDialog, public basLibCommon::OneInstance<frmFlexPrtCustom>
{
    Q_OBJECT
public:
    controls::FlexGrid *grdSetup = nullptr;
    QGroupBox *Frame1 = nullptr;
    QCheckBox *chkOrder = nullptr;
    QPushButton *cmdNewMarc = nullptr, *cmdUp = nullptr, *cmdDown = nullptr, *cmdDel = nullptr;
    QPushButton *cmdOK = nullptr, *cmdCancel = nullptr;
    int m_iCurRow = 0;

    // Rebuilds grd from the preview's report as the set-up describes it: ticked rows with a content
    // only, sorted by the columns' sort settings, numbered after sorting as row data 0 says.
    void subDrawGrid(controls::FlexGrid *grd);
    // Fills the set-up from the columns of grd as they are.
    void subReadGrid(controls::FlexGrid *grd);
    // Rebuilds grd with one column for every set-up row; unticked ones hidden, sorts recorded only.
    void subApplyGrid(controls::FlexGrid *grd);

    // The grid 确定(&O) applies to (the report preview's).
    void setTarget(controls::FlexGrid *grd) { m_target = grd; }

    void cmdNewMarc_Click();
    void cmdUp_Click();
    void cmdDown_Click();
    void cmdDel_Click();
    void cmdOK_Click();
    void cmdCancel_Click();
    void grdSetup_MouseDown(int button, int row, int col);
    void grdSetup_DblClick(int row, int col);

private:
    friend class basLibCommon::OneInstance<frmFlexPrtCustom>;
    explicit frmFlexPrtCustom(QWidget *parent = nullptr);
    void Form_Load();
    void setRowButtons(bool upDown, bool del);
    void fillColumn(controls::FlexGrid *grd, int r, int c, bool marc);

    QPointer<controls::FlexGrid> m_target;
};

// 输出项设置(&C) of the report preview: reads its grid and shows the set-up modally; true when 确定
// applied it.
bool ShowColumnSetup(controls::FlexGrid *grdOrder);

}
