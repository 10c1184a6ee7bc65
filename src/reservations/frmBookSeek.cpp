/*
 * Runs a title search from five condition rows and lists the hits with their bibliographic
 * details. The rows' values go into one SQL statement; its result stays in varBookLst, and the
 * list rows are then filled from it and from a private copy of the brief records. Filling lets
 * window events run, so m_busy keeps a second search or an OK out until the outermost fill has
 * ended. Form_Load has to run once the controls exist, and a search has to load the brief records
 * before copying them. OK hides the dialog and opens frmPregSelect.
 */
#include "reservations/frmBookSeek.h"

#include "circ/barcoderules.h"
#include "controls/flexgrid.h"
#include "controls/inputhelpers.h"
#include "runtime/marc/searchterm.h"
#include "controls/spreadsheet.h"
#include "desk/deskglobals.h"
#include "platform/busycursor.h"
#include "platform/modal.h"
#include "platform/sound.h"
#include "reservations/frmPregSelect.h"
#include "reservations/pregsearch.h"
#include "runtime/basLibCommon.h"
#include "runtime/db.h"
#include "dialogs/dialogutil.h"
#include "dialogs/inputguard.h"
#include "dialogs/searchrows.h"
#include "runtime/marc/marcdisplay.h"
#include "runtime/marc/marcidxpara.h"
#include "runtime/raisederror.h"

#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QTableView>
#include <QVBoxLayout>

using controls::FlexGrid;
using namespace basLibCommon;

namespace {
const char *const kOperators[] = {"前方匹配", "任意匹配", "完全匹配"};
}

frmBookSeek::frmBookSeek() : QDialog(nullptr, Qt::Dialog | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("frmBookSeek"));
    setWindowTitle(QStringLiteral("图书检索"));
    auto *top = new QVBoxLayout(this);
    auto *rows = new QGridLayout;
    for (int i = 0; i < 5; ++i) {
        cboIndex[i] = new QComboBox(this);
        cboIndex[i]->setObjectName(QStringLiteral("cboIndex%1").arg(i));
        cboOperator[i] = new QComboBox(this);
        cboOperator[i]->setObjectName(QStringLiteral("cboOperator%1").arg(i));
        txtValue[i] = new FlexGrid(this);
        txtValue[i]->setObjectName(QStringLiteral("txtValue%1").arg(i));
        txtValue[i]->setFixedSize(controls::twipsToPx(5325), controls::twipsToPx(300) + 2);
        rows->addWidget(cboIndex[i], i, 0);
        rows->addWidget(cboOperator[i], i, 1);
        rows->addWidget(txtValue[i], i, 2);
        // activated comes from the operator's choice and not from setCurrentIndex, so Form_Load
        // has to call cboIndex_Click itself.
        connect(cboIndex[i], &QComboBox::activated, this, [this, i](int) { cboIndex_Click(i); });
        connect(cboOperator[i], &QComboBox::activated, this, [this](int) { cmdSearch->setEnabled(true); });
        connect(txtValue[i], &FlexGrid::editorTextChanged, this, [this] { txtValue_Change(); });
        dialogs::wireValueCell(txtValue[i], this, false, [this, i] { txtValue_KeyPress(i); });
        dialogs::openCellOnFocus(txtValue[i], false);
        // a code scanned while the hits are listed would be added to the value and searched for by its
        // tail: refused whole, the cell left as it was
        dialogs::refuseInputWhileBusyInside(txtValue[i], m_busy);
        // a row of the copy's own numbers takes a scanned code as it is; names go into the others
        DeclareCodeOrNameCells(txtValue[i]->view(), [this, i] { return !basBMFunc::IsCopyNumberKind(kindCode(i)); }, cboIndex[i]);
    }
    dialogs::EscapeInCellsCancels(this, {txtValue, txtValue + 5}, [this] { cmdCancel_Click(); });
    top->addLayout(rows);
    auto *bar = new QHBoxLayout;
    cboHistory = new QComboBox(this);
    cboHistory->setObjectName(QStringLiteral("cboHistory"));
    lblTitle = new QLabel(QStringLiteral("命中记录 "), this);
    lblTitle->setObjectName(QStringLiteral("lblTitle"));
    lblRecNum = new QLabel(this);
    lblRecNum->setObjectName(QStringLiteral("lblRecNum"));
    cmdSearch = dialogs::plainButton(QStringLiteral("检索(&S)"), this, QStringLiteral("cmdSearch"));
    cmdOK = dialogs::plainButton(QStringLiteral("确定(&O)"), this, QStringLiteral("cmdOK"));
    cmdCancel = dialogs::plainButton(QStringLiteral("取消(&C)"), this, QStringLiteral("cmdCancel"));
    bar->addWidget(cboHistory);
    bar->addWidget(lblTitle);
    bar->addWidget(lblRecNum);
    bar->addStretch(1);
    bar->addWidget(cmdSearch);
    bar->addWidget(cmdOK);
    bar->addWidget(cmdCancel);
    top->addLayout(bar);
    spdBookLst = new controls::SpreadSheet(this);
    spdBookLst->setObjectName(QStringLiteral("spdBookLst"));
    spdBookLst->setMaxCols(6);
    spdBookLst->setMaxRows(0);
    const char *captions[] = {"索书号", "题名", "作者", "出版社", "ISBN"};
    for (int c = 1; c <= 5; ++c)
        spdBookLst->setText(c, 0, QString::fromUtf8(captions[c - 1]));
    spdBookLst->setColHidden(6, true);
    spdBookLst->setOperationMode(controls::SpreadSheet::ModeSingleSelect);
    spdBookLst->setMinimumHeight(controls::twipsToPx(3000));
    top->addWidget(spdBookLst, 1);
    connect(cmdSearch, &QPushButton::clicked, this, [this] { cmdSearch_Click(); });
    connect(cmdOK, &QPushButton::clicked, this, [this] { cmdOK_Click(); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { cmdCancel_Click(); });
    connect(spdBookLst, &controls::SpreadSheet::topLeftChanged, this, [this](int, int oldTop, int, int newTop) {
        if (oldTop != newTop)
            subShowPage(newTop);
    });
    Form_Load();
}

void frmBookSeek::Form_Load()
{
    CenterForm(this, 0);
    gblnDlgOK = false;
    basBMFunc::LoadMarcIdxIni();
    const int kinds = dialogs::indexKindCount();
    for (int n = 0; n < 5; ++n) {
        cboOperator[n]->clear();
        for (const char *op : kOperators)
            cboOperator[n]->addItem(QString::fromUtf8(op));
        cboIndex[n]->clear();
        for (int k = 0; k < kinds; ++k)
            cboIndex[n]->addItem(basBMFunc::gudtIndexField[k].Caption);
        // cboIndex_Click knows this entry by its place at the end of the list, so it has to be
        // added after the kinds.
        cboIndex[n]->addItem(QStringLiteral("<不定>"));
        cboOperator[n]->setEnabled(false);
        InitInputGrid(txtValue[n]);
    }
    // Row n starts on kind n; a row past the end of the kinds starts without one.
    for (int n = 0; n < 5; ++n) {
        // With three kinds the entries are 0 to 2 and <不定> is 3: row 1 starts on 1, while rows 3
        // and 4 get 3, which cboIndex_Click turns into no kind.
        cboIndex[n]->setCurrentIndex(std::min(n, kinds));
        cboIndex_Click(n);
        if (n < kinds)
            cboOperator[n]->setCurrentIndex(0);
    }
    cmdOK->setEnabled(false);
    // The cboIndex_Click calls above enabled it; with no value entered yet there is nothing to
    // search for.
    cmdSearch->setEnabled(false);
    SetCtlFont(spdBookLst);
}

QString frmBookSeek::kindCode(int row) const
{
    return dialogs::indexKindCode(cboIndex[row]);
}

QString frmBookSeek::value(int row) const
{
    return dialogs::cellValue(txtValue[row]);
}

void frmBookSeek::setValue(int row, const QString &text)
{
    dialogs::setCellValue(txtValue[row], text);
}

// Resets a row after its kind was picked: the match goes back to the first operator and the value
// is emptied, as a value belongs to the kind it was entered for. The last entry takes the kind
// away, leaving both boxes at -1 and the operator disabled.
void frmBookSeek::cboIndex_Click(int row)
{
    const int k = cboIndex[row]->currentIndex();
    if (k < 0)
        return;
    if (k == cboIndex[row]->count() - 1) {
        cboIndex[row]->setCurrentIndex(-1);
        cboOperator[row]->setCurrentIndex(-1);
        cboOperator[row]->setEnabled(false);
    } else {
        cboOperator[row]->setCurrentIndex(0);
        cboOperator[row]->setEnabled(true);
    }
    setValue(row, QString());
    cmdSearch->setEnabled(true);
}

// The five values are joined before the blank test, so one filled row is enough to enable the
// button and blanks alone are not.
void frmBookSeek::txtValue_Change()
{
    QString all;
    for (int n = 0; n < 5; ++n)
        all += value(n);
    cmdSearch->setEnabled(!all.trimmed().isEmpty());
}

void frmBookSeek::txtValue_KeyPress(int row)
{
    FlexGrid *g = txtValue[row];
    // The search reads the cell, so text still in the open editor is stored first; an empty editor
    // leaves the cell's value in place.
    if (g->isEditing() && !g->editText().isEmpty())
        setValue(row, g->editText());
    const QString text = value(row);
    if (text.isEmpty())
        return;
    // The barcode rules apply to a scanned barcode, so only on Enter in its row.
    if (kindCode(row) == QLatin1String("93")) {
        try {
            // The converted code replaces the typed one in the cell, where the search picks it up.
            // If the rules raise an error, the cell keeps its text and no search runs.
            setValue(row, basLTMore::ApplyItemBarcodeRules(text, basZE1Main::gintBookBar));
        } catch (const RaisedError &e) {
            ReportRuntimeError(e.error());
            return;
        }
    }
    cmdSearch_Click();
}

void frmBookSeek::cmdSearch_Click() { intBookSeek(); }

// Searches with the five rows and refills the list. Both buttons go off first: OK returns with the
// first hit, 检索 with the next change of a row. After an empty statement or a database error,
// varBookLst and the list still hold the previous hits.
void frmBookSeek::intBookSeek()
{
    if (m_busy) {
        platform::beep();
        return;
    }
    cmdSearch->setEnabled(false);
    cmdOK->setEnabled(false);
    QVector<reservations::SeekRow> rows;
    for (int n = 0; n < 5; ++n) {
        const QString code = kindCode(n);
        if (code == QLatin1String("05") && !value(n).trimmed().isEmpty()) {
            QString shown;
            // The prepared form is written back to the cell, and the append below reads the cell
            // again, so what is shown is also what is searched for.
            reservations::PrepareSeekValue(code, value(n), &shown);
            setValue(n, shown);
        }
        rows.append({code, std::max(0, cboOperator[n]->currentIndex()), value(n)});
    }
    QString briefSql;
    const QString sql = reservations::BookSeekSql(rows, &briefSql);
    if (sql.isEmpty()) {
        ShowMsg(QStringLiteral("EBM003"));
        return;
    }
    gstrSql = sql;
    QueryResult found;
    {
        platform::BusyCursor wait;
        if (DbSelect(sql, found) < 0) {
            ShowDbError();
            return;
        }
    }
    varBookLst = found;
    const int count = varBookLst.recordCount();
    lblRecNum->setText(QString::number(count));
    spdBookLst->setRedraw(false);
    spdBookLst->setMaxRows(0);
    spdBookLst->setMaxRows(count);
    // subShowPage fills a row's details just while its marker is 0, so each new row needs it.
    for (int r = 1; r <= count; ++r)
        spdBookLst->setText(6, r, QStringLiteral("0"));
    spdBookLst->setColHidden(6, true);
    spdBookLst->setRedraw(true);
    if (count > 0) {
        // the first hit is chosen and current, so OK at once takes the hit it shows chosen
        spdBookLst->setRowSelected(1, true);
        spdBookLst->setActiveCell(1, 1);
        cmdOK->setEnabled(true);
        // The loader fills a shared store, so the copy has to be taken after it and before events
        // run again. Without hits the older copy stays, but there is no row to look it up.
        basBMFunc::GetBriefMarcInfo(briefSql, 0);
        m_briefs.emplace();
    }
    subShowPage(1);
}

// Walks the whole list whatever start line it is given. The pass that finds m_busy unset owns it:
// a nested pass sees it set, fills what is left and does not reset it, so the outer one stays
// protected after the nested one returns.
void frmBookSeek::subShowPage(int)
{
    // Events run between rows, so a scroll can start a nested pass; the marker fills each row once. A
    // search or OK meanwhile is ignored; Cancel hides the dialog at once and the pass fills the rest of
    // the hidden list; a window gone meanwhile ends the pass.
    const bool outer = !m_busy;
    m_busy = true;
    QPointer<frmBookSeek> alive(this);
    auto done = qScopeGuard([&] {
        if (alive && outer)
            m_busy = false;
    });
    spdBookLst->setRedraw(false);
    for (int r = 1; r <= spdBookLst->maxRows(); ++r) {
        DoEvents();
        if (!alive)
            return;
        // The row count is read again because events have run since the loop tested it.
        if (r > spdBookLst->maxRows())
            break;
        // Records start at row 2 of the result, so list row 1 shows result row 2; column 0 is the
        // call number, column 1 the record number that keys the briefs.
        spdBookLst->setText(1, r, varBookLst.text(r + 1, 0));
        if (spdBookLst->text(6, r) != QLatin1String("0"))
            continue;
        static const basBMFunc::MarcBrief none;
        const basBMFunc::MarcBrief &b = m_briefs ? m_briefs->value(varBookLst.text(r + 1, 1)) : none;
        spdBookLst->setText(2, r, b.Title);
        spdBookLst->setText(3, r, b.Author);
        spdBookLst->setText(4, r, b.Publisher);
        spdBookLst->setText(5, r, b.ISBN);
        spdBookLst->setText(6, r, QStringLiteral("1"));
    }
    spdBookLst->setRedraw(true);
    AutoFitSpreadCols(spdBookLst, 1, 5);
}

int frmBookSeek::chosenHit() const
{
    for (int r = 1; r <= spdBookLst->maxRows(); ++r)
        if (spdBookLst->rowSelected(r))
            return r;
    return -1;
}

void frmBookSeek::cmdOK_Click()
{
    if (m_busy || chosenHit() < 1) {
        platform::beep();
        return;
    }
    // The choice window runs its own events, so this dialog may be gone when an exception comes
    // back; if not, it is shown again with its hits for another try.
    QPointer<frmBookSeek> alive(this);
    try {
        hide();
        gblnDlgOK = true;
        frmPregSelect *choice = frmPregSelect::instance();
        if (choice->ShowItem() == 0)
            platform::runModal(choice);
    } catch (const std::exception &) {
        if (alive)
            show();
    }
}

void frmBookSeek::cmdCancel_Click() { hide(); }

void frmBookSeek::Open()
{
    platform::runModal(this);
}
