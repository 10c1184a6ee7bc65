#pragma once
// The slip window: shows and prints the slips of a slip data table (printing/slips.h) one or two to a
// printed line. printing::ShowSlip (printwindows.h) fills the print-data table from the caller's table,
// takes the instance, sets m_iAddOrder, m_Cols and m_strApp and calls Show() (modal); closing releases
// the window. It lays its own copy of the caller's rows out at load and again from 每行一列 / 每行两列;
// the print-data table and its two counts then hold the slip sheet. Closing empties m_strApp and zeroes
// m_iAddOrder and m_iSimplePrint; m_Cols stays.
#include "printing/printpage.h"
#include "runtime/forms.h"
#include "runtime/printtable.h"

class QLabel;

namespace printing {

class GridCommands;

class frmPrtABF : public PrintPage, public basLibCommon::OneInstance<frmPrtABF>
{
    Q_OBJECT
public:
    static QString m_strApp;       // the slip title, after "打印预览－" in the caption
    static int m_iAddOrder;        // 1: running numbers in (hidden) column 0
    static int m_iSimplePrint;     // never read here; reset on closing
    static bool m_AutoPrt;         // never read
    // m_Cols (slips per line) is the page's own member.

    GridCommands *gridCommands = nullptr;  // grid notifications, caption labels and the inline editor
    QMenu *menuCol = nullptr;
    QAction *menuCol1 = nullptr, *menuCol2 = nullptr;

    QLabel *lblInfo(int i) const;
    bool loaded() const { return m_loaded; }
    void Form_Load();                   // once; Show() runs it
    // The grid from the print-data table and its counts; an empty grid after a failed layout.
    void initRawGrid(controls::FlexGrid *grd);
    void menuCol1_Click();
    void menuCol2_Click();
    bool hasSlips() const { return m_sheetBuilt; }

    // Loads the window and shows it modally; answers when it is closed.
    void Show();

    void done(int r) override;

private:
    friend class basLibCommon::OneInstance<frmPrtABF>;
    explicit frmPrtABF(QWidget *parent = nullptr);
    // Lays the copy out; the table and both counts change together, only on success.
    bool BuildSlips(const basLibCommon::PrtTable &rows);
    void chooseCols(int cols);
    void Form_Unload();

    basLibCommon::PrtTable m_rows;      // the caller's rows, as they were at load
    bool m_sheetBuilt = false;
    bool m_loaded = false;
    bool m_closing = false;
};

} // namespace printing
