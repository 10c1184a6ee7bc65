#include "printing/frmPrtABF.h"

#include "controls/flexgrid.h"
#include "controls/legacycontrol.h"
#include "controls/printcontrol.h"
#include "platform/busycursor.h"
#include "platform/modal.h"
#include "printing/frmFlexPrtStyle.h"
#include "printing/gridcommands.h"
#include "printing/slips.h"
#include "runtime/basLibCommon.h"

#include <QActionGroup>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QScrollBar>

namespace printing {

using basLibCommon::glngPrtCols;
using basLibCommon::glngPrtRows;
using basLibCommon::gvarPrtData;
using basLibCommon::PrtTable;
using controls::FlexGrid;

QString frmPrtABF::m_strApp;
int frmPrtABF::m_iAddOrder = 0;
int frmPrtABF::m_iSimplePrint = 0;
bool frmPrtABF::m_AutoPrt = false;

namespace {
const QString kCaption = QStringLiteral("打印预览");
const QString kLayoutFailed = QStringLiteral("E单据生成失败，请检查单据模板和打印数据");

// Designed sizes of the seven caption boxes, twips.
const TwRect kBoxes[7] = {{0, 0, 2115, 285}, {0, 0, 1785, 195}, {0, 0, 1785, 195}, {0, 0, 1575, 195},
                          {0, 0, 1785, 195}, {0, 0, 1470, 195}, {0, 0, 1470, 195}};
constexpr int kGridBelowV = 200;   // the slip layout puts the grid's top this far below V
}

frmPrtABF::frmPrtABF(QWidget *parent) : PrintPage(true, parent)
{
    setObjectName(QStringLiteral("frmPrtABF"));
    setWindowTitle(kCaption);
    resize(12000 / 15, 9000 / 15);

    // A failed layout leaves nothing to print.
    addPrintCommands([this] {
        if (m_sheetBuilt)
            menuPrint_Click();
    });
    menuCol = menuBar->addMenu(QStringLiteral("每行列数选择"));
    menuCol->setObjectName(QStringLiteral("menuCol"));
    menuCol1 = menuCol->addAction(QStringLiteral("每行一列"));
    menuCol1->setObjectName(QStringLiteral("menuCol1"));
    menuCol2 = menuCol->addAction(QStringLiteral("每行两列"));
    menuCol2->setObjectName(QStringLiteral("menuCol2"));
    menuCol1->setCheckable(true);
    menuCol2->setCheckable(true);

    connect(menuCol1, &QAction::triggered, this, guarded([this] { menuCol1_Click(); }));
    connect(menuCol2, &QAction::triggered, this, guarded([this] { menuCol2_Click(); }));

    for (int i = 0; i < 7; ++i) {
        auto *box = new QLabel(Frame1);
        box->setObjectName(QStringLiteral("lblInfo%1").arg(i));
        controls::setControlIndex(box, i);
        setTwGeometry(box, kBoxes[i]);
        boxes.append(box);
    }
    // The slips start 100 twips below the line of labels under the title (its top 300 + h0 + 225),
    // not under the empty labels, where a press on the first slip opened the caption editor.
    int line = 0;
    for (int i = 1; i <= 4; ++i)
        line = qMax(line, kBoxes[i].height);
    const int captionsEnd = 300 + kBoxes[0].height + 225 + line;
    vpOrder->setVerticalLengthV(captionsEnd + 100 - kGridBelowV);
    setTwGeometry(grdOrder, {50, captionsEnd + 100, 9675, 6000});
    setTwGeometry(Frame1, {0, 0, vpOrder->pageWidth(), 9000});
    gridCommands = new GridCommands(this, nullptr, &m_iAddOrder);
}

QLabel *frmPrtABF::lblInfo(int i) const
{
    return i >= 0 && i < boxes.size() ? qobject_cast<QLabel *>(boxes[i]) : nullptr;
}

void frmPrtABF::Form_Load()
{
    if (m_loaded)
        return;
    m_loaded = true;
    m_blnPageView = true;
    m_iLabelSel = -1;
    m_iLabelCount = 7;
    m_iLabelMax = 0;
    m_fntPage = font();
    m_Cols = SlipsPerLine(m_Cols);
    menuCol1->setChecked(m_Cols == 1);
    menuCol2->setChecked(m_Cols != 1);
    if (!m_strApp.isEmpty())
        setWindowTitle(kCaption + QStringLiteral("－") + m_strApp);
    vsb->hide();
    hsb->hide();

    grdOrder->setRows(1);
    grdOrder->setCols(m_Cols);
    grdOrder->setRowHidden(0, true);
    grdOrder->setColHidden(0, true);
    grdOrder->setWordWrap(true);
    grdOrder->setAutoSizeMode(FlexGrid::SizeRowHeights);
    grdOrder->setEditable(0);
    grdOrder->setGridColor(0);
    {
        platform::BusyCursor wait;
        m_rows = gvarPrtData;
        BuildSlips(m_rows);
        initRawGrid(grdOrder);
    }
    vpOrder->setMarginLeft(50);
    vpOrder->setMarginTop(50);
    vpOrder->setMarginRight(50);
    vpOrder->setMarginBottom(50);
}

bool frmPrtABF::BuildSlips(const PrtTable &rows)
{
    try {
        SlipSheet sheet = LaySlips(rows, m_Cols);
        gvarPrtData = sheet.cells;
        glngPrtRows = gvarPrtData.rowBound();
        glngPrtCols = gvarPrtData.colBound();
        m_sheetBuilt = true;
    } catch (const std::exception &) {
        m_sheetBuilt = false;
        const platform::BusyCursorLifted idle;
        basLibCommon::ShowMsg(kLayoutFailed);
    }
    return m_sheetBuilt;
}

void frmPrtABF::initRawGrid(FlexGrid *grd)
{
    try {
        // After a failed layout the table still holds what it held before: show none of it.
        const int lines = m_sheetBuilt ? gvarPrtData.rowBound() : 0;
        const int cols = m_sheetBuilt ? gvarPrtData.colBound() : m_Cols;
        grd->setRedraw(FlexGrid::RedrawOff);
        grd->setCols(1);
        grd->setRedraw(FlexGrid::RedrawOn);
        grd->setRedraw(FlexGrid::RedrawOff);
        grd->setCols(cols + 1);
        grd->setRows(lines + 2);
        grd->setFixedRows(2);
        grd->setFixedCols(1);
        grd->setCell(FlexGrid::CellBackColor, 0, 0, 0, grd->cols() - 1, 0xE0E0E0);
        if (m_sheetBuilt) {
            for (int r = 0; r <= lines; ++r) {
                for (int k = 1; k <= cols; ++k)
                    grd->setText(r + 1, k, gvarPrtData.text(r, k));
                grd->setRowData(r + 1, gvarPrtData.at(r, 0));
            }
        }
        for (int k = 1; k < grd->cols(); ++k) {
            grd->setText(0, k, grd->text(1, k));
            grd->setCell(FlexGrid::CellAlignment, 0, k, 0, k, int(FlexGrid::CenterCenter));
        }
        if (m_iAddOrder == 1) {
            for (int r = grd->fixedRows(); r < grd->rows(); ++r)
                grd->setText(r, 0, QString::number(r - 1));
        } else {
            grd->setColHidden(0, true);
            grd->setColData(0, QStringLiteral("Hide"));
        }
        grd->setRowHidden(1, true);
        grd->setRedraw(FlexGrid::RedrawBuffered);
        grd->setHighLight(0);
        if (grd->cols() > 12) {
            grd->setAutoSizeMode(FlexGrid::SizeRowHeights);
            grd->autoSize(1, grd->cols() - 1);
        } else {
            ProperSize();
        }
    } catch (const std::exception &) {
        grd->setRedraw(FlexGrid::RedrawBuffered);
        basLibCommon::ShowMsg(QStringLiteral("E页面调整出错,请检查默认打印机纸张等参数"));
    }
}

void frmPrtABF::chooseCols(int cols)
{
    menuCol1->setChecked(cols == 1);
    menuCol2->setChecked(cols == 2);
    m_Cols = cols;
    platform::BusyCursor wait;
    BuildSlips(m_rows);
    initRawGrid(grdOrder);
}

void frmPrtABF::menuCol1_Click() { chooseCols(1); }
void frmPrtABF::menuCol2_Click() { chooseCols(2); }

void frmPrtABF::Show()
{
    Form_Load();
    platform::runModal(this);
}

void frmPrtABF::Form_Unload()
{
    m_strApp.clear();
    m_iAddOrder = 0;
    m_iSimplePrint = 0;
    if (vpOrder->pageCount() > 0)
        vpOrder->killDoc();
    if (frmFlexPrtStyle::exists()) {
        QWidget *style = frmFlexPrtStyle::instance();
        basLibCommon::UnloadForm(style);
    }
}

void frmPrtABF::done(int r)
{
    if (m_closing) {
        QDialog::done(r);
        return;
    }
    m_closing = true;
    Form_Unload();
    QDialog::done(r);
    QWidget *self = this;
    basLibCommon::UnloadForm(self);
}

} // namespace printing
