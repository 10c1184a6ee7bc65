#pragma once
// The report preview: every list of the system as a printable page. printing::LoadReport
// (printwindows.h) loads it on a Report, which the window keeps: its grid, the rebuilds of the 数据
// commands and the column set-up read that report, whatever is written into the print-data table
// afterwards. printing::ShowReport loads it and shows it modally. Closing resets the three public
// members and unloads the window; the members themselves outlive it.
#include "printing/printpage.h"
#include "runtime/forms.h"
#include "runtime/printtable.h"

#include <memory>

class QLineEdit;

namespace controls {
class SpreadSheet;
}

namespace printing {

class GridCommands;

class frmFlexPrint : public PrintPage, public basLibCommon::OneInstance<frmFlexPrint>
{
    Q_OBJECT
public:
    // m_strApp and m_iSimplePrint: the name and the simple flag of the report loaded, for readers
    // outside (the window reads its report); m_iAddOrder: the running numbers shown (1) or not.
    static QString m_strApp;
    static int m_iAddOrder;
    static int m_iSimplePrint;

    QMenu *menuTemplate = nullptr;        // 模板(&M)
    QAction *menuAddMarc = nullptr;       // 新增Marc子字段 of 插入列

    int m_iDelColItem = 0;
    GridCommands *gridCommands = nullptr;  // the grid, caption-box and 数据 commands

    // 输出项设置(&C), 导出(&E) and the two commands of 模板(&M) (flexprint_output.cpp)
    QAction *menuChan = nullptr;
    QMenu *menuExport = nullptr;
    QAction *menuSave = nullptr, *menuExp01 = nullptr, *menuExp02 = nullptr, *menuExp03 = nullptr,
            *menuExp04 = nullptr, *menuExp05 = nullptr;
    QAction *menuCustom1 = nullptr, *menuCustom2 = nullptr;
    controls::SpreadSheet *spdOrder = nullptr;   // the XML export's work sheet, never shown

    // The caption box i; the first access to any box loads the window (on an empty report when
    // LoadReport did not load it).
    QLineEdit *lblInfo(int i);
    bool loaded() const { return m_loaded; }
    // The report the window was loaded on; a transposed grid makes it simple.
    const Report &report() const { return m_report; }

    void initRawGrid(controls::FlexGrid *grd);
    void initRawGridTransPos(controls::FlexGrid *grd);

    // 输出项设置(&C): the column set-up over the report, upright also when the grid is transposed.
    void menuChan_Click();
    // A layout drew grdOrder anew, upright.
    void gridRedrawn();
    // The report grid upright: grdOrder, or over a transposed grid the report upright off the page.
    controls::FlexGrid *uprightGrid();

    // Shows the window modally and answers when it is closed.
    static void ShowReport();

    void done(int r) override;

private:
    friend class basLibCommon::OneInstance<frmFlexPrint>;
    friend frmFlexPrint *LoadReport(const Report &report);
    explicit frmFlexPrint(QWidget *parent = nullptr);
    ~frmFlexPrint() override;
    void Load();                          // the load step, once, on m_report
    void Form_Unload();
    void addOutputCommands();
    void buildGrid(controls::FlexGrid *grd, bool transposed);
    void shapeGrid(controls::FlexGrid *grd, int rows, int cols, bool rowsFirst);
    void finishGrid(controls::FlexGrid *grd, bool transposed);
    void showTransposed(const controls::FlexGrid &upright);
    void dropUpright();

    Report m_report;
    bool m_transposed = false;                   // grdOrder shows the table transposed
    // the transposed report upright, for the set-up; no child of the window, whose grids are its page's
    std::unique_ptr<controls::FlexGrid> m_upright;
    bool m_loaded = false;
    bool m_closing = false;
};

} // namespace printing
