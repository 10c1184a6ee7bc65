#include "printing/frmFlexPrint.h"
#include "controls/inputhelpers.h"

#include "controls/flexgrid.h"
#include "controls/printcontrol.h"
#include "platform/busycursor.h"
#include "platform/modal.h"
#include "printing/frmFlexPrtCustom.h"
#include "printing/frmFlexPrtStyle.h"
#include "printing/gridcommands.h"
#include "printing/previewfit.h"
#include "runtime/basLibCommon.h"
#include "runtime/printtable.h"

#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QScrollBar>

namespace printing {

using controls::FlexGrid;

QString frmFlexPrint::m_strApp;
int frmFlexPrint::m_iAddOrder = 0;
int frmFlexPrint::m_iSimplePrint = 0;

namespace {
const QString kCaption = QStringLiteral("打印预览");

// Designed places and sizes of the seven caption boxes, twips: box 1 stands where the layout puts it,
// under the title, since the first layout pass hangs the grid below it.
const TwRect kBoxes[7] = {{0, 300, 9645, 825}, {680, 1350, 4920, 495}, {0, 0, 4410, 525}, {0, 0, 4110, 540},
                          {0, 0, 5370, 555},   {0, 0, 4890, 660}, {0, 0, 9960, 660}};

// A table cell's text as the grid takes it. Lists hand in texts: those go into the grid as they are,
// without the copy a conversion makes of each of a long list's cells; anything else is converted.
const QString &cellText(const QVariant &v, QString &converted)
{
    if (v.metaType() == QMetaType::fromType<QString>())
        return *static_cast<const QString *>(v.constData());
    converted = v.toString();
    return converted;
}
}

frmFlexPrint::frmFlexPrint(QWidget *parent) : PrintPage(false, parent)
{
    setObjectName(QStringLiteral("frmFlexPrint"));
    setWindowTitle(kCaption);
    QFont f = font();
    f.setPointSize(10);
    setFont(f);
    resize(12000 / 15, 9000 / 15);

    addPrintCommands();
    menuTemplate = menuBar->addMenu(QStringLiteral("模板(&M)"));
    menuTemplate->setObjectName(QStringLiteral("menuTemplate"));
    // The insert-column submenu's MARC item; the grid commands that offer it come with grid editing.
    menuAddMarc = new QAction(QStringLiteral("新增Marc子字段"), this);
    menuAddMarc->setObjectName(QStringLiteral("menuAddMarc"));
    addOutputCommands();

    for (int i = 0; i < 7; ++i) {
        auto *box = new QLineEdit(Frame1);
        box->setObjectName(QStringLiteral("lblInfo%1").arg(i));
        basLibCommon::DeclareBox(box, basLibCommon::BoxTakes::Text);
        controls::setControlIndex(box, i);
        box->setFrame(false);
        if (i == 0) {
            QFont title = font();
            title.setPointSize(16);
            title.setBold(true);
            box->setFont(title);
            box->setAlignment(Qt::AlignCenter);
        }
        setTwGeometry(box, kBoxes[i]);
        boxes.append(box);
    }
    // the boxes were made after the grid; Tab goes the way the page reads: three boxes above it, four under.
    // The grid keeps its place in the chain (moving its view alone leaves the grid behind, handing Tab
    // from the last box back to the view); the three upper boxes go to the end, the ring runs on into it.
    setTabOrder(boxes[6], boxes[0]);
    setTabOrder(boxes[0], boxes[1]);
    setTabOrder(boxes[1], boxes[2]);
    setTwGeometry(grdOrder, {680, 1500, 9675, 6000});
    setTwGeometry(Frame1, {0, 0, vpOrder->pageWidth(), 9000});
    gridCommands = new GridCommands(this, this, &m_iAddOrder);
    rowFit = new RowFit(grdOrder, this);
}

QLineEdit *frmFlexPrint::lblInfo(int i)
{
    Load();
    return i >= 0 && i < boxes.size() ? qobject_cast<QLineEdit *>(boxes[i]) : nullptr;
}

void frmFlexPrint::Load()
{
    if (m_loaded)
        return;
    m_loaded = true;
    m_iLabelSel = -1;
    m_iLabelCount = 7;
    m_iLabelMax = 0;
    m_iDelColItem = 0;
    m_fntPage = font();
    m_blnPageView = true;
    // page background: Frame1 is white from its construction
    menuAddMarc->setVisible(!m_report.simple);
    if (!m_report.name.isEmpty())
        setWindowTitle(kCaption + QStringLiteral("－") + m_report.name);
    else
        menuTemplate->menuAction()->setVisible(false);
    vsb->hide();
    hsb->hide();
    m_iAddOrder = 1;
    {
        platform::BusyCursor wait;
        initRawGrid(grdOrder);
    }
    grdOrder->setMergeCells(1);
    // Automatic sizing makes no column wider than 4000 twips. A wide grid's numbers column was fitted by
    // the build just now and, unlike a narrow grid's, not scaled since: only the limit is left to apply,
    // without measuring every row's number again.
    grdOrder->setAutoSizeMaxWidth(4000);
    grdOrder->setAutoSizeMode(FlexGrid::SizeColWidths);
    if (grdOrder->cols() > 12)
        grdOrder->setColWidth(0, qMin(grdOrder->colWidth(0), 4000));
    else
        FitNumbersColumn(*grdOrder);
    grdOrder->setAutoSizeMode(FlexGrid::SizeRowHeights);
    grdOrder->setRowHeightMin(300);
    grdOrder->setScrollBars(3);
    vpOrder->setMarginLeft(680);
    vpOrder->setMarginRight(680);
    const int rows = m_report.table.rowBound(), cols = m_report.table.colBound();
    if (cols > rows && cols > 45)
        basLibCommon::ShowMsg(QStringLiteral("I表格中的列数过多，建议在“数据”菜单中选择转置后再打印"));
}

void frmFlexPrint::initRawGrid(FlexGrid *grd) { buildGrid(grd, false); }

void frmFlexPrint::initRawGridTransPos(FlexGrid *grd)
{
    m_report.simple = true;
    m_iSimplePrint = 1;
    buildGrid(grd, true);
}

void frmFlexPrint::shapeGrid(FlexGrid *grd, int rows, int cols, bool rowsFirst)
{
    // the rows of the grid being replaced need no fitting
    if (grd == grdOrder)
        rowFit->cancel();
    grd->setRedraw(FlexGrid::RedrawOff);
    grd->setFixedCols(0);
    grd->setFixedRows(0);
    grd->setCols(1);
    grd->setRedraw(FlexGrid::RedrawOn);
    grd->setRedraw(FlexGrid::RedrawOff);
    if (rowsFirst) {
        grd->setRows(rows);
        grd->setCols(cols);
    } else {
        grd->setCols(cols);
        grd->setRows(rows);
    }
    grd->setFixedRows(2);
    grd->setFixedCols(1);
    // rows a transposed set-up hid are rows of another report now
    for (int r = 0; r < grd->rows(); ++r)
        if (r != 1 && grd->rowHidden(r))
            grd->setRowHidden(r, false);
    grd->setCell(FlexGrid::CellBackColor, 0, 0, 0, grd->cols() - 1, 0xE0E0E0);
}

void frmFlexPrint::buildGrid(FlexGrid *grd, bool transposed)
{
    if (grd == grdOrder) {
        m_transposed = transposed;
        dropUpright();
    }
    const basLibCommon::PrtTable &table = m_report.table;
    const int R = table.rowBound(), C = table.colBound();
    if (transposed)
        shapeGrid(grd, qMax(C + 1, 2), qMax(R + 2, 1), true);
    else
        shapeGrid(grd, qMax(R + 2, 2), qMax(C + 1, 1), false);
    QString converted;
    for (int i = 0; i <= R; ++i) {
        for (int j = 1; j <= C; ++j) {
            const QString &text = cellText(table.cell(i, j), converted);
            if (transposed)
                grd->setText(j, i + 1, text);
            else
                grd->setText(i + 1, j, text);
        }
        if (!transposed)
            grd->setRowData(i + 1, table.cell(i, 0));
    }
    // every column knows the table column it came from, whatever its title becomes
    if (!transposed)
        for (int j = 1; j <= C; ++j)
            grd->setCell(FlexGrid::CellData, 1, j, 1, j, j);
    finishGrid(grd, transposed);
}

void frmFlexPrint::finishGrid(FlexGrid *grd, bool transposed)
{
    const int rows = grd->rows(), cols = grd->cols();
    if (!transposed && grd->text(0, 0).isEmpty())
        grd->setText(0, 0, QStringLiteral("序号"));
    static const QString amountMarks = QStringLiteral("数套价洋");
    QVector<int> amounts;
    for (int j = 1; j < cols; ++j) {
        grd->setText(0, j, grd->text(1, j));
        grd->setCell(FlexGrid::CellAlignment, 0, j, 0, j, int(FlexGrid::CenterCenter));
        bool amount = false;
        if (j > 1)
            for (const QChar ch : amountMarks)
                amount = amount || grd->text(0, j).contains(ch);
        if (amount)
            amounts << j;
    }
    // the body left-aligned in one pass along the rows, then the amount columns turned right: a column at
    // a time would cross every row of a long report once per column
    if (cols > 1) {
        grd->setCell(FlexGrid::CellAlignment, 1, 1, rows - 1, cols - 1, int(FlexGrid::LeftCenter));
        for (const int j : std::as_const(amounts))
            grd->setCell(FlexGrid::CellAlignment, 1, j, rows - 1, j, int(FlexGrid::RightCenter));
    }
    if (m_iAddOrder == 1) {
        for (int r = grd->fixedRows(); r < rows; ++r)
            grd->setText(r, 0, QString::number(r - 1));
        grd->setColHidden(0, false);
        grd->setColData(0, QString());
    } else {
        for (int r = grd->fixedRows(); r < rows; ++r)
            grd->setText(r, 0, QString());
        grd->setColHidden(0, true);
        grd->setColData(0, QStringLiteral("Hide"));
    }
    grd->setRowHidden(1, true);
    grd->setRedraw(FlexGrid::RedrawBuffered);
    grd->setHighLight(0);
    if (!transposed) {
        grd->setAutoSizeMode(FlexGrid::SizeColWidths);
        FitNumbersColumn(*grd);
        grd->setAutoSizeMode(FlexGrid::SizeRowHeights);
    }
    // a grid off the page has no page to fit
    if (grd != grdOrder)
        return;
    if (cols > 12) {
        grd->setAutoSizeMode(FlexGrid::SizeRowHeights);
        fitRowHeights(1, cols - 1);
    } else {
        ProperSize();
    }
}

frmFlexPrint::~frmFlexPrint() = default;

void frmFlexPrint::dropUpright() { m_upright.reset(); }

void frmFlexPrint::gridRedrawn()
{
    m_transposed = false;
    dropUpright();
}

// A transposed grid holds the table's columns as rows, which the set-up cannot read: it works on the
// report upright, kept off the page, and the page shows the outcome transposed again.
FlexGrid *frmFlexPrint::uprightGrid()
{
    if (!m_transposed)
        return grdOrder;
    if (!m_upright) {
        m_upright = std::make_unique<FlexGrid>();
        m_upright->setObjectName(QStringLiteral("grdUpright"));
        platform::BusyCursor wait;
        buildGrid(m_upright.get(), false);
    }
    m_upright->setColHidden(0, grdOrder->colHidden(0));
    return m_upright.get();
}

void frmFlexPrint::menuChan_Click()
{
    if (!m_transposed) {
        ShowColumnSetup(grdOrder);
        return;
    }
    if (!ShowColumnSetup(uprightGrid()))
        return;
    platform::BusyCursor wait;
    showTransposed(*m_upright);
}

// grdOrder as the transposed build lays it out, from an upright report grid: its headings run down
// column 1, each of its rows across a column, and a hidden column is a hidden row.
void frmFlexPrint::showTransposed(const FlexGrid &upright)
{
    const int R = upright.rows() - 2, C = upright.cols() - 1;
    shapeGrid(grdOrder, qMax(C + 1, 2), qMax(R + 2, 1), true);
    for (int j = 1; j <= C; ++j) {
        grdOrder->setText(j, 1, upright.text(0, j));
        for (int i = 1; i <= R; ++i)
            grdOrder->setText(j, i + 1, upright.text(i + 1, j));
        if (j > 1)
            grdOrder->setRowHidden(j, upright.colHidden(j));
    }
    finishGrid(grdOrder, true);
    // the headings are the first column's cells: a first column not output gives none
    grdOrder->setRowHidden(0, C >= 1 && upright.colHidden(1));
}

void frmFlexPrint::ShowReport()
{
    frmFlexPrint *w = instance();
    w->Load();
    platform::runModal(w);
}

void frmFlexPrint::Form_Unload()
{
    m_strApp.clear();
    m_iAddOrder = 0;
    m_iSimplePrint = 0;
    rowFit->cancel();
    if (vpOrder->pageCount() > 0)
        vpOrder->killDoc();
    if (frmFlexPrtStyle::exists()) {
        QWidget *style = frmFlexPrtStyle::instance();
        basLibCommon::UnloadForm(style);
    }
    if (frmFlexPrtCustom::exists())
        frmFlexPrtCustom::unload();
    m_iAddOrder = 0;
}

void frmFlexPrint::done(int r)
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
