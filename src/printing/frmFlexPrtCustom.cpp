/*
 * Turns the columns of a report grid into rows the user can edit, then rebuilds the grid from
 * those rows. ShowColumnSetup runs the round: subReadGrid fills the set-up, the modal window
 * changes it, and cmdOK_Click hands the target to subApplyGrid. subDrawGrid is the other rebuild;
 * it leaves unticked rows out and sorts. Both take record values from the report held by
 * frmFlexPrint, so ResetReportGrid can cut the grid down first, and it must run before fillColumn,
 * which relies on its rows and keys. A built grid has headings in row 0, source titles or MARC
 * references in row 1 and records from row 2.
 */
#include "printing/frmFlexPrtCustom.h"
#include "controls/inputhelpers.h"

#include "controls/flexgrid.h"
#include "platform/busycursor.h"
#include "platform/modal.h"
#include "printing/frmFlexPrint.h"
#include "printing/frmFlexPrtNode.h"
#include "printing/marccolumn.h"
#include "printing/printpage.h"
#include "printing/seams.h"
#include "runtime/basLibCommon.h"
#include "dialogs/dialogutil.h"
#include "runtime/printtable.h"
#include "runtime/textutil.h"

#include <QTableView>
#include <QCheckBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace printing {

using basLibCommon::PrtTable;
using controls::FlexGrid;

namespace {
// Marks a set-up row as a MARC row. frmFlexPrtNode.cpp compares cell data with its own constant of
// the same text, so the two must stay equal.
const QString kNewField = QStringLiteral("NewField");

// The report of the preview the set-up serves: its columns come from that report's table, whatever
// the print-data table holds by now.
const Report &shownReport()
{
    // A static, because the function returns a reference that has to outlive the call. exists() is
    // asked first, so instance() is reached only when there is a preview.
    static const Report none;
    return frmFlexPrint::exists() ? frmFlexPrint::instance()->report() : none;
}

constexpr int kMarked = 0xFF0000;   // blue
constexpr int kHeadingBack = 0xE0E0E0;

// The codes are those of the combo list of column 4, and SortOf reads them back. Any other sort
// setting gives an empty text, which SortOf answers with -1, so a rebuild then sets no sort on
// that column.
QString SortCode(int sort)
{
    switch (sort) {
    case FlexGrid::SortNone: return QStringLiteral("0");
    case FlexGrid::SortAscending: return QStringLiteral("1");
    case FlexGrid::SortDescending: return QStringLiteral("2");
    default: return {};
    }
}

// Only three alignments survive the round trip: whatever is neither CenterCenter nor RightCenter
// becomes "0" and comes back from AlignOf as LeftCenter.
QString AlignCode(int align)
{
    switch (align) {
    case FlexGrid::CenterCenter: return QStringLiteral("1");
    case FlexGrid::RightCenter: return QStringLiteral("2");
    default: return QStringLiteral("0");
    }
}

// -1 for a code that changes nothing.
int SortOf(const QString &code)
{
    if (code == QLatin1String("0"))
        return FlexGrid::SortNone;
    if (code == QLatin1String("1"))
        return FlexGrid::SortAscending;
    if (code == QLatin1String("2"))
        return FlexGrid::SortDescending;
    return -1;
}

// The subfield pop-up over the content cell of MARC row row; it writes an accepted pair into that cell.
void showMarcNote(FlexGrid *g, int row, const QString &cn, const QString &us)
{
    // An installed seam takes the place of the pop-up and gets the same cell, always in column 1.
    if (const auto &seam = Seams().ShowMarcNote) {
        seam(g, row, 1, cn, us);
        return;
    }
    // The pop-up can live on the stack because ShowNote runs it modally. Its boxes are filled
    // beforehand, so an existing pair opens with its present references.
    frmFlexPrtNode node(g->window());
    node.txtCN->setText(cn);
    node.txtUS->setText(us);
    node.ShowNote(g, row, 1);
}

// The two rebuilds treat -1 differently: subApplyGrid falls back to left, subDrawGrid leaves the
// column alignment untouched.
int AlignOf(const QString &code)
{
    if (code == QLatin1String("1"))
        return FlexGrid::CenterCenter;
    if (code == QLatin1String("2"))
        return FlexGrid::RightCenter;
    if (code == QLatin1String("0"))
        return FlexGrid::LeftCenter;
    return -1;
}

// The source column a report column was built from: the number every grid build leaves in the cell
// data of its title cell, else the first table column of that title (0: none, a MARC column).
int SourceOf(const PrtTable &table, const FlexGrid *grd, int k)
{
    // The kept number tells columns with equal titles apart. If a title stands in table columns 2
    // and 5, a kept 5 answers 5, while the title search alone would answer 2. A number outside 1
    // to colBound() is ignored and the title decides.
    bool ok = false;
    const int kept = grd->cell(FlexGrid::CellData, 1, k).toInt(&ok);
    if (ok && kept >= 1 && kept <= table.colBound())
        return kept;
    const QString title = grd->text(1, k);
    for (int c = 1; c <= table.colBound(); ++c)
        if (table.text(0, c) == title)
            return c;
    return 0;
}
}

void SplitSpecPair(const QString &pair, QString *cn, QString *us)
{
    // "200a;245a." gives 200a and 245a. Without a semicolon the whole text is the first reference
    // and the second is emptied, so no old value stays in us.
    const qsizetype semi = pair.indexOf(u';');
    if (semi < 0) {
        *cn = pair;
        us->clear();
        return;
    }
    *cn = pair.left(semi);
    // The dot is looked for only after the semicolon; if there is none, the second reference runs
    // to the end of the text.
    const qsizetype dot = pair.indexOf(u'.', semi + 1);
    *us = dot < 0 ? pair.mid(semi + 1) : pair.mid(semi + 1, dot - semi - 1);
}

frmFlexPrtCustom::frmFlexPrtCustom(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmFlexPrtCustom"));
    setWindowTitle(QStringLiteral("订单输出设置"));
    auto *outer = new QVBoxLayout(this);
    Frame1 = new QGroupBox(QStringLiteral("输出内容"), this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    auto *inner = new QVBoxLayout(Frame1);
    grdSetup = new FlexGrid(Frame1);
    grdSetup->setObjectName(QStringLiteral("grdSetup"));
    inner->addWidget(grdSetup);
    outer->addWidget(Frame1, 1);
    auto *row = new QHBoxLayout;
    auto button = [&](const QString &caption, const char *name) {
        QPushButton *b = dialogs::plainButton(caption, this, QLatin1String(name));
        row->addWidget(b);
        return b;
    };
    chkOrder = new QCheckBox(QStringLiteral("是否打印行序号"), this);
    chkOrder->setObjectName(QStringLiteral("chkOrder"));
    row->addWidget(chkOrder);
    cmdNewMarc = button(QStringLiteral("自定义Marc子字段"), "cmdNewMarc");
    cmdUp = button(QStringLiteral("↑"), "cmdUp");
    cmdDown = button(QStringLiteral("↓"), "cmdDown");
    cmdDel = button(QStringLiteral("×"), "cmdDel");
    row->addStretch(1);
    cmdOK = button(QStringLiteral("确定(&O)"), "cmdOK");
    cmdCancel = button(QStringLiteral("取消(&C)"), "cmdCancel");
    outer->addLayout(row);
    // The size is given in twips at 15 to the pixel, which makes 520 by 360 pixels.
    resize(7800 / 15, 5400 / 15);

    // a grid or MARC failure ends the command with a message, the window staying usable
    const auto guarded = &PrintPage::guarded;
    connect(cmdNewMarc, &QPushButton::clicked, this, guarded([this] { cmdNewMarc_Click(); }));
    connect(cmdUp, &QPushButton::clicked, this, guarded([this] { cmdUp_Click(); }));
    connect(cmdDown, &QPushButton::clicked, this, guarded([this] { cmdDown_Click(); }));
    connect(cmdDel, &QPushButton::clicked, this, guarded([this] { cmdDel_Click(); }));
    connect(cmdOK, &QPushButton::clicked, this, guarded([this] { cmdOK_Click(); }));
    connect(cmdCancel, &QPushButton::clicked, this, [this] { cmdCancel_Click(); });
    // The content column takes no typing: for a data row it names the source column, and for a
    // MARC row it is written through the subfield pop-up.
    connect(grdSetup, &FlexGrid::beforeEdit, this, [](int, int c, bool &cancel) {
        if (c == 1)
            cancel = true;
    });
    connect(grdSetup, &FlexGrid::mousePressed, this, [this, guarded](int button, int, int, int) {
        guarded([&] { grdSetup_MouseDown(button, grdSetup->mouseRow(), grdSetup->mouseCol()); })();
    });
    connect(grdSetup, &FlexGrid::doubleClicked, this,
            guarded([this] { grdSetup_DblClick(grdSetup->mouseRow(), grdSetup->mouseCol()); }));
    // Comes last, since it fills the grid, the check box and the buttons created above.
    Form_Load();
}

void frmFlexPrtCustom::Form_Load()
{
    FlexGrid *g = grdSetup;
    g->setRows(1);
    g->setCols(6);
    g->setFixedRows(1);
    g->setFixedCols(1);
    g->setColDataType(3, FlexGrid::TypeBoolean);
    // The numbers after # are the codes that SortCode and AlignCode write and that SortOf and
    // AlignOf read; a changed list needs the same change there.
    g->setColComboList(4, QStringLiteral("#0;不排序|#1;升序|#2;降序"));
    g->setColComboList(5, QStringLiteral("#0;左对齐|#1;居中对齐|#2;右对齐"));
    const char *const headings[] = {"", "列内容", "列名", "是否输出", "是否排序", "对齐方式"};
    const int widths[] = {225, 1560, 1545, 825, 900, 900};
    for (int c = 0; c < 6; ++c) {
        g->setText(0, c, QString::fromUtf8(headings[c]));
        g->setColWidth(c, widths[c]);
    }
    g->setEditable(2);
    basLibCommon::DeclareCells(g->view(), basLibCommon::BoxTakes::Text);
    g->setHighLight(0);
    // A simple report is offered no MARC columns. This is settled once per window, because
    // Form_Load runs only from the constructor.
    cmdNewMarc->setVisible(!shownReport().simple);
    chkOrder->setChecked(true);
    setRowButtons(false, false);
}

void frmFlexPrtCustom::setRowButtons(bool upDown, bool del)
{
    cmdUp->setEnabled(upDown);
    cmdDown->setEnabled(upDown);
    cmdDel->setEnabled(del);
}

// Grid column k becomes set-up row k, so a grid of 5 columns gives the heading row and rows 1 to
// 4. Column 0, the running numbers, gets no row of its own.
void frmFlexPrtCustom::subReadGrid(FlexGrid *grd)
{
    FlexGrid *g = grdSetup;
    const int cols = grd->cols();
    g->setRedraw(FlexGrid::RedrawOff);
    g->setRows(1);
    // the styles column an earlier layout save added goes with the old rows
    g->setCols(6);
    g->setRows(qMax(1, cols));
    for (int k = 1; k < cols; ++k) {
        g->setText(k, 1, grd->text(1, k));
        g->setText(k, 2, grd->text(0, k));
        g->setChecked(k, 3, !grd->colHidden(k));
        g->setText(k, 4, SortCode(grd->colSort(k)));
        if (grd->rows() > 1) {
            // subApplyGrid stores alignment in the cells and subDrawGrid on the column. Reading
            // the cell first and the column when the cell says General covers grids built either
            // way.
            int align = grd->cell(FlexGrid::CellAlignment, 1, k).toInt();
            if (align == FlexGrid::General)
                align = grd->colAlignment(k);
            g->setText(k, 5, AlignCode(align));
        }
        // The source number goes into the row data, where it moves with the row; 0 makes it a MARC
        // row, which is what cmdDel_Click and fillColumn test.
        const int source = SourceOf(shownReport().table, grd, k);
        g->setRowData(k, source);
        if (source > 0) {
            g->setCell(FlexGrid::CellData, k, 1, k, 1, QVariant());
        } else {
            // Drops the "$" that fillColumn puts before a reference pair: "$200a;245a." is edited
            // as "200a;245a.".
            g->setText(k, 1, grd->text(1, k).mid(1));
            g->setCell(FlexGrid::CellData, k, 1, k, 1, kNewField);
        }
        // The set-up shows no width, so it is carried in the cell data of column 0 for the rebuild
        // to restore.
        g->setCell(FlexGrid::CellData, k, 0, k, 0, grd->colWidth(k));
        g->setRowHidden(k, false);
    }
    g->setRedraw(FlexGrid::RedrawBuffered);
    // The rows are new, so a row marked earlier no longer means anything; 0 stands for no marked
    // row.
    m_iCurRow = 0;
    setRowButtons(false, false);
}

// Column c of grd from set-up row r: its heading, content, source number and cells.
void frmFlexPrtCustom::fillColumn(FlexGrid *grd, int r, int c, bool marcDollarAlways)
{
    FlexGrid *g = grdSetup;
    const QString content = g->text(r, 1);
    grd->setText(0, c, g->text(r, 2));
    grd->setText(1, c, content);
    const int source = g->rowData(r).toInt();
    // Leaves the source number in the title cell, where SourceOf finds it at the next subReadGrid.
    grd->setCell(FlexGrid::CellData, 1, c, 1, c, source);
    if (source > 0) {
        const PrtTable &table = shownReport().table;
        // Table record i belongs in grid row i + 1, below the heading and title rows. The second
        // bound stops the copy at the grid's last row.
        for (int i = 1; i <= table.rowBound() && i + 1 < grd->rows(); ++i)
            grd->setText(i + 1, c, table.text(i, source));
        return;
    }
    QString cn, us;
    SplitSpecPair(content, &cn, &us);
    // The keys are collected in grid order from the row data set by ResetReportGrid, so result n
    // belongs to grid row n + 2.
    QStringList keys;
    for (int row = 2; row < grd->rows(); ++row)
        keys << grd->rowData(row).toString();
    const auto &seam = Seams().MarcValues;
    const QStringList found = seam ? seam(keys, cn, us) : MarcValuesOfRows(keys, MarcRefPair{cn, us});
    // value() answers an empty text past the end of the list, so a short result leaves the
    // remaining cells blank.
    for (int row = 2; row < grd->rows(); ++row)
        grd->setText(row, c, found.value(row - 2));
    // Puts back the "$" that subReadGrid strips. With marcDollarAlways false, blank content stays
    // without it.
    if (marcDollarAlways || !content.trimmed().isEmpty())
        grd->setText(1, c, u'$' + content);
}

namespace {
// Steps 1 and 2 of a rebuild: grd cut to column 0 and reshaped for the report's table, row keys set.
void ResetReportGrid(FlexGrid *grd, int cols)
{
    // Redraw is switched off here and stays off; each rebuild turns it on again when it has
    // finished.
    const PrtTable &table = shownReport().table;
    grd->setRedraw(FlexGrid::RedrawOff);
    grd->setCols(1);
    // Two rows go to heading and title, so 3 records need 5 rows; an empty table still keeps those
    // two, which the fixed rows require.
    grd->setRows(qMax(2, table.rowBound() + 2));
    grd->setCols(qMax(1, cols));
    grd->setFixedRows(2);
    grd->setFixedCols(1);
    // rows the grid hid before (a transposed report's columns not output) are this report's headings
    // and records now: it hides only what its own set-up hides
    for (int r = 0; r < grd->rows(); ++r)
        if (r != 1 && grd->rowHidden(r))
            grd->setRowHidden(r, false);
    grd->setCell(FlexGrid::CellBackColor, 0, 0, 0, grd->cols() - 1, kHeadingBack);
    // Column 0 of the table is the record's key. Being row data, it is available to fillColumn for
    // the MARC lookup.
    for (int i = 1; i <= table.rowBound(); ++i)
        grd->setRowData(i + 1, table.at(i, 0));
}

// Record rows start at 2, so row 2 gets number 1. The choice is also recorded in m_iAddOrder and
// in the data of column 0, where "Hide" stands for no numbers. Switching off clears the texts as
// well as hiding the column.
void Numbering(FlexGrid *grd, bool on)
{
    frmFlexPrint::m_iAddOrder = on ? 1 : 0;
    for (int i = 1; i + 1 < grd->rows(); ++i)
        grd->setText(i + 1, 0, on ? QString::number(i) : QString());
    grd->setColHidden(0, !on);
    grd->setColData(0, on ? QString() : QStringLiteral("Hide"));
}

void FitRows(FlexGrid *grd)
{
    // With column 0 alone, the range from 1 to cols() - 1 would run backwards.
    if (grd->cols() < 2)
        return;
    grd->select(1, 1, 1, grd->cols() - 1);
    grd->setAutoSizeMode(FlexGrid::SizeRowHeights);
    grd->autoSize(1, grd->cols() - 1);
}
}

// Every set-up row keeps its place as column r, also when unticked, so a later subReadGrid finds
// the hidden columns again and they can be switched back on.
void frmFlexPrtCustom::subApplyGrid(FlexGrid *grd)
{
    FlexGrid *g = grdSetup;
    const int setupRows = g->rows();
    ResetReportGrid(grd, setupRows);
    for (int r = 1; r < setupRows; ++r) {
        const int c = r;
        fillColumn(grd, r, c, false);
        grd->setColHidden(c, !g->checked(r, 3));
        const int sort = SortOf(g->text(r, 4));
        if (sort >= 0)
            grd->setColSort(c, FlexGrid::SortOrder(sort));
        const int align = AlignOf(g->text(r, 5));
        // Starts at row 1 because subReadGrid reads the alignment from that row's cell. An unknown
        // code becomes left here.
        grd->setCell(FlexGrid::CellAlignment, 1, c, grd->rows() - 1, c, align < 0 ? int(FlexGrid::LeftCenter) : align);
        grd->setColWidth(c, g->cell(FlexGrid::CellData, r, 0).toInt());
    }
    FitRows(grd);
    Numbering(grd, chkOrder->isChecked());
    // Row 1 is hidden from the reader but must keep its texts and source numbers, which the next
    // subReadGrid depends on.
    grd->setRowHidden(1, true);
    grd->setRedraw(FlexGrid::RedrawBuffered);
    grd->setHighLight(0);
}

void frmFlexPrtCustom::subDrawGrid(FlexGrid *grd)
{
    FlexGrid *g = grdSetup;
    // The set-up rows that become columns, in order. With rows 1 to 4 and row 2 unticked this
    // holds 1, 3, 4, which fill columns 1, 2, 3.
    QList<int> taken;
    for (int r = 1; r < g->rows(); ++r)
        if (g->checked(r, 3) && !g->text(r, 1).trimmed().isEmpty())
            taken << r;
    ResetReportGrid(grd, int(taken.size()) + 1);
    for (int n = 1; n <= taken.size(); ++n) {
        const int r = taken[n - 1], c = n;
        fillColumn(grd, r, c, true);
        const int sort = SortOf(g->text(r, 4));
        if (sort >= 0)
            grd->setColSort(c, FlexGrid::SortOrder(sort));
        const int align = AlignOf(g->text(r, 5));
        if (align >= 0)
            grd->setColAlignment(c, FlexGrid::Align(align));
        grd->setColWidth(c, g->cell(FlexGrid::CellData, r, 0).toInt());
    }
    for (int c = 0; c < grd->cols(); ++c)
        grd->setCell(FlexGrid::CellAlignment, 0, c, 0, c, int(FlexGrid::CenterCenter));
    // The sort follows the columns' sort settings over the selected columns, so it has to come
    // after the loop that sets them.
    if (grd->cols() > 1) {
        grd->select(1, 1, 1, grd->cols() - 1);
        grd->sort();
    }
    FitRows(grd);
    grd->setRowHidden(1, true);
    // Numbers are written after the sort, so they run from top to bottom in the sorted order. Row
    // data 0 of the set-up decides, and the check box is brought into line with it.
    const bool numbered = g->rowData(0).toInt() == 1;
    chkOrder->setChecked(numbered);
    Numbering(grd, numbered);
    grd->setRedraw(FlexGrid::RedrawBuffered);
    grd->setHighLight(0);
}

void frmFlexPrtCustom::grdSetup_MouseDown(int button, int row, int col)
{
    FlexGrid *g = grdSetup;
    // Takes the mark off the previous row first; the range test covers a row number that the grid
    // no longer has.
    if (m_iCurRow > 0 && m_iCurRow < g->rows() && g->cols() > 1)
        g->clearCellFormat(m_iCurRow, 1, m_iCurRow, g->cols() - 1);
    setRowButtons(false, false);
    // the right button marks nothing
    if (col != 0 || row < g->fixedRows() || row >= g->rows() || button != 1)
        return;
    g->setCell(FlexGrid::CellBackColor, row, 1, row, g->cols() - 1, kMarked);
    m_iCurRow = row;
    // Only a press on column 0 marks a row. Deleting is enabled for source number 0 alone, that is
    // for a MARC row.
    setRowButtons(true, g->rowData(row).toInt() == 0);
}

// Row 1 is the first movable row, as row 0 is the heading. m_iCurRow follows the moved row, so
// repeated clicks carry the same row on: from 4 to 3, then to 2.
void frmFlexPrtCustom::cmdUp_Click()
{
    if (m_iCurRow <= 1 || m_iCurRow >= grdSetup->rows())
        return;
    grdSetup->moveRow(m_iCurRow, m_iCurRow - 1);
    --m_iCurRow;
    grdSetup->select(m_iCurRow, 1);
}

void frmFlexPrtCustom::cmdDown_Click()
{
    if (m_iCurRow < 1 || m_iCurRow >= grdSetup->rows() - 1)
        return;
    grdSetup->moveRow(m_iCurRow, m_iCurRow + 1);
    ++m_iCurRow;
    grdSetup->select(m_iCurRow, 1);
}

void frmFlexPrtCustom::cmdDel_Click()
{
    // only a MARC row can go: a data column is hidden, never removed
    if (m_iCurRow < 1 || m_iCurRow >= grdSetup->rows() || grdSetup->rowData(m_iCurRow).toInt() != 0)
        return;
    grdSetup->removeItem(m_iCurRow);
    // The number would now point at the row that moved up, so the mark is dropped and the buttons
    // are disabled until another row is pressed.
    m_iCurRow = 0;
    setRowButtons(false, false);
}

void frmFlexPrtCustom::cmdNewMarc_Click()
{
    FlexGrid *g = grdSetup;
    g->addItem(QString());
    const int n = g->rows() - 1;
    g->setChecked(n, 3, true);
    g->setText(n, 4, QStringLiteral("0"));
    g->select(n, 1);
    g->setRowData(n, 0);
    // Has to be set before the pop-up opens: the pop-up looks for this mark to decide that the
    // pair goes into this very cell.
    g->setCell(FlexGrid::CellData, n, 1, n, 1, kNewField);
    g->setCell(FlexGrid::CellData, n, 0, n, 0, 900);
    showMarcNote(g, n, QString(), QString());
    // Content still empty means that no pair was accepted, and the row added above is taken away
    // again.
    if (n < g->rows() && g->text(n, 1).isEmpty())
        g->removeItem(n);
}

void frmFlexPrtCustom::grdSetup_DblClick(int row, int col)
{
    FlexGrid *g = grdSetup;
    if (col != 1 || row < g->fixedRows() || row >= g->rows())
        return;
    // Data rows do not carry the mark, so a double click opens the pop-up for MARC rows only.
    if (g->cell(FlexGrid::CellData, row, 1).toString() != kNewField)
        return;
    QString cn, us;
    SplitSpecPair(g->text(row, 1), &cn, &us);
    showMarcNote(g, row, cn, us);
}

void frmFlexPrtCustom::cmdOK_Click()
{
    // m_target is a QPointer and turns null when the grid is destroyed; the window then closes
    // without applying anything. accept() comes after the rebuild, so a failure there keeps the
    // window open.
    if (m_target) {
        platform::BusyCursor wait;
        subApplyGrid(m_target);
    }
    accept();
}

void frmFlexPrtCustom::cmdCancel_Click() { reject(); }

bool ShowColumnSetup(FlexGrid *grdOrder)
{
    // The visibility of column 0 is what tells whether the grid shows running numbers now.
    frmFlexPrint::m_iAddOrder = grdOrder->colHidden(0) ? 0 : 1;
    frmFlexPrtCustom *w = frmFlexPrtCustom::instance();
    // The window instance is reused, so its rows are read afresh from the grid before it is shown.
    w->subReadGrid(grdOrder);
    w->setTarget(grdOrder);
    return platform::runModal(w) == QDialog::Accepted;
}

}
