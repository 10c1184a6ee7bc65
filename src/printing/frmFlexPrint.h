#pragma once
// The report preview: every list of the system as a printable page. printing::ShowReport
// (printwindows.h) opens it on a Report: it fills the print-data table, sets m_iSimplePrint and
// m_strApp, writes the caption boxes through lblInfo(i) (the first access loads the window and builds
// the grid from the table as it is then) and shows the window modally. Closing resets the three public
// members and unloads the window; the members themselves outlive it.
#include "printing/printpage.h"
#include "runtime/forms.h"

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

    // The caption box i; the first access to any box loads the window.
    QLineEdit *lblInfo(int i);
    bool loaded() const { return m_loaded; }
    void Load();                          // the load step, once

    void initRawGrid(controls::FlexGrid *grd);
    void initRawGridTransPos(controls::FlexGrid *grd);

    // Shows the window modally and answers when it is closed.
    static void ShowReport();

    void done(int r) override;

private:
    friend class basLibCommon::OneInstance<frmFlexPrint>;
    explicit frmFlexPrint(QWidget *parent = nullptr);
    void Form_Unload();
    void addOutputCommands();
    void buildGrid(controls::FlexGrid *grd, bool transposed);

    bool m_loaded = false;
    bool m_closing = false;
};

} // namespace printing
