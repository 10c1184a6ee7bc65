/*
 * Lets the desk choose the locations at which a title is reserved. ShowItem fills the title fields
 * and lists one row per location with its copies, its queue and whether the reader on screen could
 * borrow there. Clicking a selected row fetches a verdict from the desk's intPregBook, and
 * cmdOK_Click then places one reservation for each selected row. Both take the call number from
 * the first field and the location code from hidden column 7. m_busy marks a running OK, during
 * which further verdicts and a second OK are held off.
 */
#include "reservations/frmPregSelect.h"

#include "circ/circcheck.h"
#include "circ/circrule.h"
#include "controls/flexgrid.h"
#include "controls/inputhelpers.h"
#include "controls/spreadsheet.h"
#include "desk/deskglobals.h"
#include "desk/frmCircMain.h"
#include "platform/sound.h"
#include "readerid/readerrecord.h"
#include "reservations/frmBookSeek.h"
#include "reservations/seams.h"
#include "runtime/basCodeFunc.h"
#include "runtime/basLibCommon.h"
#include "runtime/db.h"
#include "runtime/raisederror.h"
#include "dialogs/dialogutil.h"
#include "dialogs/searchrows.h"

#include <QTableView>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QVBoxLayout>
#include <QPushButton>

using controls::FlexGrid;
using controls::SpreadSheet;
using namespace basLibCommon;

namespace {
constexpr int kRuleLimtLendQty = 4, kRuleMaxLendQty = 5, kRuleKeepBookQty = 30;  // gvarCircRule

int whole(const QString &text) { return int(text.trimmed().toDouble()); }

// Whether the reader on screen could take a copy of the group from the shelf now.
bool couldBorrow(const QString &location, const QString &lendGrd, const QString &circType, int onShelf)
{
    using namespace readerid;
    // No reader record, or a lending grade below the one the title asks for, already rules out
    // borrowing.
    const QueryResult &cert = frmCircMain::instance()->m_varCert;
    if (cert.recordCount() < 1 || basLTFunc::GradeBelow(cert.text(kRecordRow, ColLendGrd), lendGrd))
        return false;
    // The result is a zero-based rule number, negative when no rule fits; rule 0 stands in row 2
    // of gvarCircRule, hence the rule + 2 below.
    const int rule = basLTFunc::FindCircRule(location, circType, cert.text(kRecordRow, ColRedrType),
                                             cert.text(kRecordRow, ColDepId));
    if (rule < 0)
        return false;
    const QueryResult &rules = basCodeFunc::gvarCircRule;
    // Both lending quantities must be above zero, and the shelf must hold more than the rule's
    // keep quantity: with 2 to keep, two copies on the shelf are not enough and three are.
    return whole(rules.text(rule + 2, kRuleLimtLendQty)) > 0 && whole(rules.text(rule + 2, kRuleMaxLendQty)) > 0
        && onShelf > whole(rules.text(rule + 2, kRuleKeepBookQty));
}
}

frmPregSelect::frmPregSelect() : QDialog(nullptr, Qt::Dialog | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("frmPregSelect"));
    setWindowTitle(QStringLiteral("预约书刊选择"));
    auto *top = new QVBoxLayout(this);
    auto *fields = new QGridLayout;
    const char *captions[] = {"索书号：", "题  名：", "责任者：", "出版社：", "ISBN："};
    // The first four fields are grids and the ISBN is a plain line edit, which is why setField and
    // title() treat index 4 apart.
    for (int i = 0; i < 4; ++i) {
        txtField[i] = new FlexGrid(this);
        txtField[i]->setObjectName(QStringLiteral("txtField%1").arg(i));
        txtField[i]->setFixedSize(controls::twipsToPx(3150), controls::twipsToPx(300) + 2);
        InitInputGrid(txtField[i]);
        // a call number (the first) is a code; titles, names and publishers keep the input method
        basLibCommon::DeclareCells(txtField[i]->view(), i == 0 ? basLibCommon::BoxTakes::Code : basLibCommon::BoxTakes::Text);
        connect(txtField[i], &FlexGrid::clicked, this, [this, i] { EditInputGrid(txtField[i]); });
        dialogs::openCellOnFocus(txtField[i], true);
    }
    // it opens with the call number's editor open: the first Escape must already be 取消
    dialogs::EscapeInCellsCancels(this, {txtField, txtField + 4}, [this] { cmdCancel_Click(); });
    txtField1 = new QLineEdit(this);
    txtField1->setObjectName(QStringLiteral("txtField1"));
    basLibCommon::DeclareBox(txtField1, basLibCommon::BoxTakes::Code);
    for (int i = 0; i < 5; ++i) {
        // Two caption and field pairs share a row: field 3 lands in row 1, columns 2 and 3, and
        // the ISBN stands alone in row 2.
        fields->addWidget(new QLabel(QString::fromUtf8(captions[i]), this), i / 2, (i % 2) * 2);
        fields->addWidget(i < 4 ? static_cast<QWidget *>(txtField[i]) : txtField1, i / 2, (i % 2) * 2 + 1);
    }
    top->addLayout(fields);

    spdPregSelect = new SpreadSheet(this);
    spdPregSelect->setObjectName(QStringLiteral("spdPregSelect"));
    spdPregSelect->setMaxCols(8);
    spdPregSelect->setMaxRows(0);
    const char *heads[] = {"馆藏地", "可借复本", "已借册数", "可借册数", "预约人数", "可借否", "", "说明"};
    for (int c = 1; c <= 8; ++c)
        spdPregSelect->setText(c, 0, QString::fromUtf8(heads[c - 1]));
    spdPregSelect->setColHidden(7, true);
    spdPregSelect->setMinimumSize(controls::twipsToPx(9000), controls::twipsToPx(2400));
    top->addWidget(spdPregSelect, 1);
    auto *buttons = new QHBoxLayout;
    cmdOK = dialogs::plainButton(QStringLiteral("预约(&O)"), this, QStringLiteral("cmdOK"));
    cmdCancel = dialogs::plainButton(QStringLiteral("取消(&C)"), this, QStringLiteral("cmdCancel"));
    buttons->addStretch(1);
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    top->addLayout(buttons);
    connect(spdPregSelect, &SpreadSheet::clicked, this, [this](int col, int row) { spdPregSelect_Click(col, row); });
    connect(cmdOK, &QPushButton::clicked, this, [this] { cmdOK_Click(); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { cmdCancel_Click(); });

    CenterForm(this, 0);
    cmdOK->setEnabled(false);
    SetCtlFont(spdPregSelect);
    spdPregSelect->setOperationMode(basZE1Main::gintPregSelMode == 1 ? SpreadSheet::ModeMultiSelect
                                                                      : SpreadSheet::ModeExtendedSelect);
}

void frmPregSelect::setField(int i, const QString &text)
{
    if (i == 4)
        txtField1->setText(text);
    else
        dialogs::setCellValue(txtField[i], text);
}

reservations::PregTitle frmPregSelect::title() const
{
    // Reads the fields as they stand on screen, not the title once handed to ShowItem.
    auto field = [this](int i) { return dialogs::cellValue(txtField[i]); };
    return {field(0), field(1), field(2), field(3), txtField1->text()};
}

int frmPregSelect::ShowItem()
{
    reservations::PregTitle t;
    if (frmBookSeek::exists()) {
        frmBookSeek *seek = frmBookSeek::instance();
        const SpreadSheet *hits = seek->spdBookLst;
        const int r = seek->chosenHit();
        if (r >= 1)
            t = {hits->text(1, r), hits->text(2, r), hits->text(3, r), hits->text(4, r), hits->text(5, r)};
        // The texts are taken over into t before this, because hits points into the window being
        // unloaded.
        UnloadForm(seek);
    }
    return ShowItem(t);
}

// Returns 0 with the rows filled. On -1, after a database error or when no copy matches, the
// window has already been passed to UnloadForm, so a caller must not go on using it.
int frmPregSelect::ShowItem(const reservations::PregTitle &t)
{
    frmPregSelect *me = this;
    setField(0, t.callNo);
    setField(1, t.title);
    setField(2, t.author);
    setField(3, t.publisher);
    setField(4, t.isbn);

    // Neither statement puts quotes around the value, so SqlStr has to deliver the complete
    // literal.
    const QString call = SqlStr(t.callNo);
    // The grouping loop below relies on ORDER BY: it closes a group as soon as the location
    // changes, so unsorted copies would give one location several rows.
    gstrSql = QStringLiteral("SELECT item.location, item.book_lend_flag, call_no_lst.lend_grd, call_no_lst.circ_type_code "
                             "FROM item, call_no_lst WHERE item.call_no = call_no_lst.call_no AND item.call_no = ")
        + call + QStringLiteral(" AND item.book_stat_code = '41' ORDER BY item.location");
    QueryResult items;
    if (DbSelect(gstrSql, items) < 0) {
        ShowDbError();
        UnloadForm(me);
        return -1;
    }
    if (items.recordCount() == 0) {
        UnloadForm(me);
        return -1;
    }
    gstrSql = QStringLiteral("SELECT location, count(*) FROM preg_lst WHERE call_no = ") + call
        + QStringLiteral(" AND preg_flag = '0' GROUP BY location");
    QueryResult queue;
    if (DbSelect(gstrSql, queue) < 0) {
        ShowDbError();
        UnloadForm(me);
        return -1;
    }
    // Only locations with waiting reservations get an entry; the row loop shows "0" for the
    // others.
    QHash<QString, QString> waiting;
    for (int row = 2; row < queue.recordCount() + 2; ++row)
        waiting.insert(queue.text(row, 0), queue.text(row, 1));

    spdPregSelect->setRedraw(false);
    // Going through zero rows first drops the rows of an earlier title.
    spdPregSelect->setMaxRows(0);
    // One row per copy is the upper bound, since each listed location has at least one copy; the
    // surplus is cut once listRow is known.
    spdPregSelect->setMaxRows(items.recordCount());
    spdPregSelect->setColHidden(7, true);
    int listRow = 0;
    // first and last bracket the copies of one location. With copies at A, A, B in rows 2 to 4,
    // the first pass covers rows 2 and 3, takes the group's data from row 3 and goes on at row 4.
    for (int first = 2; first < items.recordCount() + 2;) {
        const QString loca = items.text(first, 0);
        int out = 0, shelf = 0, last = first;
        // Lend flag "0" counts as on the shelf, any other value as out; the conditional yields the
        // counter itself, so the increment reaches the right one.
        for (; last < items.recordCount() + 2 && items.text(last, 0) == loca; ++last)
            ++(items.text(last, 1) == QLatin1String("0") ? shelf : out);
        const int prev = last - 1;  // the group's data are those of its last copy
        ++listRow;
        spdPregSelect->setText(1, listRow, basCodeFunc::GetLocationName(loca));
        spdPregSelect->setText(2, listRow, QString::number(out + shelf));
        spdPregSelect->setText(3, listRow, QString::number(out));
        spdPregSelect->setText(4, listRow, QString::number(shelf));
        spdPregSelect->setCellType(5, listRow, SpreadSheet::TypeNumber);
        spdPregSelect->setText(5, listRow, waiting.value(loca, QStringLiteral("0")));
        spdPregSelect->setCellType(6, listRow, SpreadSheet::TypeCheckBox);
        spdPregSelect->setChecked(6, listRow,
                                  couldBorrow(loca, items.text(prev, 2), items.text(prev, 3), shelf));
        spdPregSelect->setText(7, listRow, loca);
        first = last;
    }
    spdPregSelect->setMaxRows(listRow);
    // With the cells locked and protected, the tick boxes of column 6 only display what
    // couldBorrow found; the operator chooses by selecting rows.
    spdPregSelect->setLocked(-1, -1, -1, -1, true);
    spdPregSelect->setProtect(true);
    spdPregSelect->setRedraw(true);
    AutoFitSpreadCols(spdPregSelect, 1, 0);
    updateOk();
    return 0;
}

void frmPregSelect::updateOk()
{
    const int selected = spdPregSelect->selectedRowCount();
    // Extended selection can hold several rows, so outside mode 1 OK needs exactly one: two
    // selected rows enable it in mode 1 and disable it otherwise.
    cmdOK->setEnabled(selected > 0 && (basZE1Main::gintPregSelMode == 1 || selected == 1));
}

void frmPregSelect::spdPregSelect_Click(int, int row)
{
    if (row >= 1 && row <= spdPregSelect->maxRows()) {
        spdPregSelect->setActiveCell(1, row);
        // A click that leaves the row unselected asks for nothing, and neither does one made while
        // OK is placing reservations. A click outside the data rows only refreshes the button.
        if (spdPregSelect->rowSelected(row) && !m_busy) {
            QString verdict;
            // Passes 1 and shows the text that comes back in verdict, where place passes 0 and
            // drops that text.
            frmCircMain::instance()->intPregBook(title().callNo, spdPregSelect->text(7, row), 1, verdict);
            spdPregSelect->setText(8, row, verdict);
            AutoFitSpreadCols(spdPregSelect, 8, 8);
        }
    }
    updateOk();
}

int frmPregSelect::place(const QString &callNo, const QString &location)
{
    frmCircMain *desk = frmCircMain::instance();
    // A function set in PlaceFromChoice replaces the desk call entirely, and its result is judged
    // by cmdOK_Click in the same way.
    if (const auto &seam = reservations::Seams().PlaceFromChoice)
        return seam(desk, callNo, location);
    QString unused;
    return desk->intPregBook(callNo, location, 0, unused);
}

void frmPregSelect::cmdOK_Click()
{
    // The keep-days dialog of one location is open while OK runs; a second OK waits its turn.
    if (m_busy) {
        platform::beep();
        return;
    }
    // Asked before m_busy is set, so declining can return without resetting anything.
    if (ShowMsg(QStringLiteral("QLT109")) != 1)
        return;
    m_busy = true;
    // The window can be destroyed while a reservation's dialog is open. The pointer then turns
    // null, and neither the grid nor m_busy may be touched; the loop therefore tests it before
    // reading maxRows.
    QPointer<frmPregSelect> alive(this);
    int last = 0;
    try {
        const QString callNo = title().callNo;
        for (int row = 1; alive && row <= spdPregSelect->maxRows(); ++row) {
            if (!spdPregSelect->rowSelected(row))
                continue;
            // Each result overwrites the one before, so the last selected row decides: 0 there
            // closes the window, another value keeps it open.
            last = place(callNo, spdPregSelect->text(7, row));
        }
    } catch (const RaisedError &e) {
        ReportRuntimeError(e.error());
        // An exception ends the loop, so the remaining rows are not placed; with 0 here the window
        // then closes as it does after a success.
        last = 0;
    } catch (const std::exception &e) {
        ReportRuntimeError({1000, QString::fromUtf8(e.what()), QStringLiteral("frmPregSelect.cmdOK_Click")});
        last = 0;
    }
    if (!alive)
        return;
    m_busy = false;
    // Reservations stored by earlier rows stay; with the last one refused the operator may go on here.
    if (last == 0) {
        // The search window is unloaded along with this one, so the next reservation begins with a
        // new search.
        if (frmBookSeek::exists()) {
            frmBookSeek *seek = frmBookSeek::instance();
            UnloadForm(seek);
        }
        frmPregSelect *me = this;
        UnloadForm(me);
    }
}

void frmPregSelect::cmdCancel_Click()
{
    frmPregSelect *me = this;
    UnloadForm(me);
}

void frmPregSelect::reject()
{
    // unloaded, not hidden: the next title opens a fresh window, not the focus and rows left here
    if (IsUnloading(this)) {
        // An unload already under way only needs the dialog's own reject; cmdCancel_Click would
        // call UnloadForm a second time.
        QDialog::reject();
        return;
    }
    cmdCancel_Click();
}

namespace reservations {
// Gives an empty title when no chooser is open; exists is asked first so that instance() is not
// called for a window that is not there.
PregTitle ChooserTitle()
{
    return frmPregSelect::exists() ? frmPregSelect::instance()->title() : PregTitle{};
}
}
