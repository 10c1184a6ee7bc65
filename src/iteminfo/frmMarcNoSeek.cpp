/*
 * Lets the user build a search from up to five criteria rows, runs it as one SELECT, and hands the
 * outcome to the item window. Load fills the combo boxes and may take over the window's
 * quick-search text; intBookSeek runs the statement, keeps the result in varBookLst and sizes the
 * hit list. The titles are read later, by subShowPage, for the rows that come into view, with
 * hidden column 6 marking which rows are done. List row r stands for row r + 1 of varBookLst, so
 * the two must be replaced together. The window learns the outcome through yesSel and m_strMarcNo.
 */
#include "iteminfo/frmMarcNoSeek.h"

#include "controls/legacycontrol.h"
#include "controls/flexgrid.h"
#include "controls/inputhelpers.h"
#include "runtime/marc/searchterm.h"
#include "controls/spreadsheet.h"
#include "iteminfo/frmBookInfo.h"
#include "iteminfo/quicksearch.h"
#include "platform/busycursor.h"
#include "platform/sound.h"
#include "runtime/basLibCommon.h"
#include "runtime/db.h"
#include "dialogs/dialogutil.h"
#include "dialogs/searchrows.h"
#include "dialogs/windowkit.h"
#include "runtime/marc/MarcRecord.h"
#include "runtime/marc/marcdisplay.h"
#include "runtime/marc/marcidxpara.h"
#include "runtime/marc/searchresult.h"
#include "runtime/raisederror.h"
#include "runtime/sharedsearch.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

using controls::FlexGrid;
using namespace basLibCommon;

namespace iteminfo {

int frmMarcNoSeek::gintMarcNoSeekLoaded = 0;

namespace {
// The loaded dialog: an unloaded one deleted later must not clear the flag of its successor.
const frmMarcNoSeek *g_loaded = nullptr;
}

// Builds and wires the controls only. The combo boxes stay empty until Load fills them, so no row
// has a kind or an operator before that.
frmMarcNoSeek::frmMarcNoSeek() : QDialog(nullptr)
{
    setObjectName(QStringLiteral("frmMarcNoSeek"));
    setWindowTitle(QStringLiteral("图书检索"));
    auto *top = new QVBoxLayout(this);
    auto *grid = new QGridLayout;
    for (int i = 0; i < 5; ++i) {
        cboIndex[i] = new QComboBox(this);
        cboOperator[i] = new QComboBox(this);
        txtValue[i] = new FlexGrid(this);
        controls::nameControls({{cboIndex[i], "cboIndex"}, {cboOperator[i], "cboOperator"}, {txtValue[i], "txtValue"}}, i);
        txtValue[i]->setFixedSize(controls::twipsToPx(5280), controls::twipsToPx(285) + 2);
        grid->addWidget(cboIndex[i], i, 0);
        grid->addWidget(cboOperator[i], i, 1);
        grid->addWidget(txtValue[i], i, 2);
        // The activated signal comes from a choice by the user, not from setCurrentIndex, which is
        // why Load calls cboIndex_Click itself after setting an index.
        connect(cboIndex[i], &QComboBox::activated, this, [this, i](int) { cboIndex_Click(i); });
        connect(cboOperator[i], &QComboBox::activated, this, [this](int) { cmdSearch->setEnabled(true); });
        connect(txtValue[i], &FlexGrid::editorTextChanged, this, [this, i] { txtValue_Change(i); });
        // Return in a value cell arrives as key 13, the one code txtValue_KeyPress acts on.
        dialogs::wireValueCell(txtValue[i], this, true, [this, i] { txtValue_KeyPress(i, 13); });
        // reached by Tab, the cell is open for typing and Return there searches
        dialogs::openCellOnFocus(txtValue[i], true);
        // a row of the copy's own numbers takes a scanned code as it is; names go into the others
        DeclareCodeOrNameCells(txtValue[i]->view(), [this, i] { return !basBMFunc::IsCopyNumberKind(kindCode(i)); }, cboIndex[i]);
    }
    dialogs::EscapeInCellsCancels(this, {txtValue, txtValue + 5}, [this] { cmdCancel_Click(); });
    top->addLayout(grid);
    auto *buttons = new QHBoxLayout;
    lblTitle = new QLabel(QStringLiteral("命中记录 "), this);
    lblTitle->setObjectName(QStringLiteral("lblTitle"));
    lblRecNum = new QLabel(this);
    lblRecNum->setObjectName(QStringLiteral("lblRecNum"));
    cmdSearch = dialogs::plainButton(QStringLiteral("检索(&S)"), this, QStringLiteral("cmdSearch"));
    cmdOK = dialogs::plainButton(QStringLiteral("确定(&O)"), this, QStringLiteral("cmdOK"));
    cmdCancel = dialogs::plainButton(QStringLiteral("取消(&C)"), this, QStringLiteral("cmdCancel"));
    buttons->addWidget(lblTitle);
    buttons->addWidget(lblRecNum);
    buttons->addStretch(1);
    buttons->addWidget(cmdSearch);
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    top->addLayout(buttons);
    spdBookLst = new controls::SpreadSheet(this);
    spdBookLst->setObjectName(QStringLiteral("spdBookLst"));
    // Columns 1 to 5 carry the captions below; column 6 holds the fill mark that subShowPage
    // tests.
    spdBookLst->setMaxCols(6);
    spdBookLst->setMaxRows(0);
    const char *captions[] = {"索书号", "题名", "作者", "出版社", "ISBN"};
    for (int c = 1; c <= 5; ++c)
        spdBookLst->setText(c, 0, QString::fromUtf8(captions[c - 1]));
    spdBookLst->setColHidden(6, true);
    spdBookLst->setUserEditing(false);   // hits to pick from, not to type over; Tab leaves the list
    // the hit OK takes is the one the list shows chosen
    spdBookLst->setOperationMode(controls::SpreadSheet::ModeSingleSelect);
    spdBookLst->setMinimumHeight(controls::twipsToPx(3000));
    top->addWidget(spdBookLst, 1);
    connect(cmdSearch, &QPushButton::clicked, this, &frmMarcNoSeek::cmdSearch_Click);
    connect(cmdOK, &QPushButton::clicked, this, &frmMarcNoSeek::cmdOK_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmMarcNoSeek::cmdCancel_Click);
    // Scrolling fills the rows that come into sight, starting at the new top row.
    connect(spdBookLst, &controls::SpreadSheet::topLeftChanged, this,
            [this](int, int, int, int newTop) { subShowPage(newTop); });
    // The rows are drawn in the view's viewport, so its resize, not the dialog's, tells how many
    // fit.
    spdBookLst->view()->viewport()->installEventFilter(this);
}

bool frmMarcNoSeek::eventFilter(QObject *watched, QEvent *event)
{
    // an enlarged dialog has room for rows that were not filled yet
    if (event->type() == QEvent::Resize && watched == spdBookLst->view()->viewport())
        subShowPage(spdBookLst->topRow());
    // The event is only watched here; the viewport still has to receive it.
    return QDialog::eventFilter(watched, event);
}

// Takes the row under the bottom pixel of the list. rowAt counts from 0 and the sheet from 1, so
// an answer of 11 means row 12. A negative answer means the rows end above the bottom edge, and
// then the last row of the sheet is the one wanted.
int frmMarcNoSeek::lastRowShown() const
{
    const QTableView *view = spdBookLst->view();
    const int row = view->rowAt(view->viewport()->height() - 1);
    return row < 0 ? spdBookLst->maxRows() : row + 1;
}

// Covers a dialog destroyed without a completed close. After a normal unload g_loaded no longer
// points here and the flag is left alone.
frmMarcNoSeek::~frmMarcNoSeek()
{
    if (g_loaded == this) {
        g_loaded = nullptr;
        gintMarcNoSeekLoaded = 0;
    }
}

void frmMarcNoSeek::reject() { cmdCancel_Click(); }

void frmMarcNoSeek::closeEvent(QCloseEvent *e)
{
    // the close box is Cancel: the dialog goes, with its criteria and results
    if (!IsUnloading(this)) {
        // The close is refused first and then turned into Cancel, so yesSel is cleared before the
        // dialog goes. Only a close that comes while the form is unloading reaches the code below.
        e->ignore();
        cmdCancel_Click();
        return;
    }
    if (g_loaded == this) {
        g_loaded = nullptr;
        gintMarcNoSeekLoaded = 0;
    }
    QDialog::closeEvent(e);
}

// Prepares one showing of the dialog. m_window has to be set before Load, which reads the
// quick-search text from it, and m_blnOk is cleared so that an OK from an earlier showing does not
// count again.
void frmMarcNoSeek::Open(frmBookInfo *window)
{
    m_window = window;
    m_blnOk = false;
    if (!m_blnLoaded)
        Load();
    // Load leaves the button enabled through cboIndex_Click. It starts disabled here and comes
    // back when a kind, an operator or a value is changed.
    cmdSearch->setEnabled(false);
    dialogs::runOwned(this, window);
}

void frmMarcNoSeek::Load()
{
    m_blnLoaded = true;
    CenterForm(this, 0);
    SetMatchOperators();
    const int kinds = dialogs::indexKindCount();
    for (int i = 0; i < 5; ++i) {
        cboOperator[i]->clear();
        for (int k = 0; k < 3; ++k)
            cboOperator[i]->addItem(basBMFunc::gudtMatchOperator[k].Caption);
        cboIndex[i]->clear();
        for (int k = 0; k < kinds; ++k)
            cboIndex[i]->addItem(basBMFunc::gudtIndexField[k].Caption);
        // The entry for no kind must stay the last one, at index kinds, because cboIndex_Click
        // recognises it by that position.
        cboIndex[i]->addItem(QStringLiteral("<不定>"));
        cboOperator[i]->setEnabled(false);
        InitInputGrid(txtValue[i]);
    }
    // Row i starts on kind i; rows past the kinds start without one.
    for (int i = 0; i < 5; ++i) {
        cboOperator[i]->setCurrentIndex(0);
        // With three kinds, rows 0 to 2 take indexes 0 to 2, and rows 3 and 4 both take index 3,
        // the <不定> entry.
        cboIndex[i]->setCurrentIndex(std::min(i, kinds));
        cboIndex_Click(i);
    }
    cmdOK->setEnabled(false);

    frmBookInfo *w = m_window ? m_window : frmBookInfo::instance();
    bool tookOver = false;
    if (w->txtQuickSearch->rows() > 1 && w->txtQuickSearch->cols() > 1) {
        // Text still in the open editor has not reached the cell yet, so it is stored before the
        // cell is read.
        if (w->txtQuickSearch->isEditing())
            w->txtQuickSearch->setText(1, 1, w->txtQuickSearch->editText());
        const QString text = w->txtQuickSearch->text(1, 1);
        if (!text.trimmed().isEmpty()) {
            const int kind = w->cboQuickSearch->currentIndex();
            if (kind >= 0 && kind < cboIndex[0]->count())
                cboIndex[0]->setCurrentIndex(kind);
            // This call empties the value of row 0, so it has to come before setValue.
            cboIndex_Click(0);
            cboOperator[0]->setCurrentIndex(0);
            setValue(0, text);
            cmdSearch->setEnabled(true);
            tookOver = true;
        }
    }
    // Only a search prepared from the window's text runs at once; the flag is left alone otherwise.
    if (tookOver && cmdSearch->isEnabled() && gintAutoQuery == 1) {
        const int ret = intBookSeek();
        w->yesSel = ret == 0 && varBookLst.recordCount() > 0;
        // The request is used up by this one run, whether or not the search succeeded, so a later
        // load does not search by itself.
        gintAutoQuery = 0;
    } else {
        w->yesSel = false;
    }
    gintMarcNoSeekLoaded = 1;
    g_loaded = this;
}

QString frmMarcNoSeek::kindCode(int row) const
{
    return dialogs::indexKindCode(cboIndex[row]);
}

QString frmMarcNoSeek::value(int row) const
{
    return dialogs::cellValue(txtValue[row]);
}

void frmMarcNoSeek::setValue(int row, const QString &text)
{
    dialogs::setCellValue(txtValue[row], text);
}

// Brings a row into line with its newly chosen kind. The last entry takes the operator away (index
// -1, disabled); any other kind starts on the first operator. The typed value is dropped in both
// cases, since it belonged to the former kind.
void frmMarcNoSeek::cboIndex_Click(int row)
{
    const int k = cboIndex[row]->currentIndex();
    if (k < 0)
        return;
    if (k == cboIndex[row]->count() - 1) {
        cboOperator[row]->setCurrentIndex(-1);
        cboOperator[row]->setEnabled(false);
    } else {
        cboOperator[row]->setCurrentIndex(0);
        cboOperator[row]->setEnabled(true);
    }
    setValue(row, QString());
    cmdSearch->setEnabled(true);
}

// Looks at all five values, not just the changed one: emptying one row keeps the button enabled
// while another row still has text. Values of blanks alone count as empty.
void frmMarcNoSeek::txtValue_Change(int)
{
    QString all;
    for (int i = 0; i < 5; ++i)
        all += value(i);
    cmdSearch->setEnabled(!all.trimmed().isEmpty());
}

void frmMarcNoSeek::txtValue_KeyPress(int row, int keyAscii)
{
    if (keyAscii != 13)
        return;
    FlexGrid *g = txtValue[row];
    if (g->isEditing() && !g->editText().isEmpty())
        setValue(row, g->editText());
    QString text = value(row);
    if (text.isEmpty())
        return;
    // A value of kind 93 goes through ApplyBarcodeRules first. If that raises an error, it is
    // reported, the cell keeps the text as typed and no search is started.
    if (kindCode(row) == QLatin1String("93")) {
        try {
            setValue(row, ApplyBarcodeRules(text));
        } catch (const RaisedError &e) {
            ReportRuntimeError(e.error());
            return;
        }
    }
    cmdSearch_Click();
}

// Turns the five rows into one statement, runs it and resets the hit list. A result of 0 means
// that the statement ran, even with no hits, so callers also test recordCount.
int frmMarcNoSeek::intBookSeek()
{
    QVector<SeekCriterion> rows;
    for (int i = 0; i < 5; ++i)
        rows.append({kindCode(i), cboOperator[i]->currentIndex(), value(i)});
    const QString sql = MarcNoSeekSql(rows);
    if (sql.isEmpty()) {
        ShowMsg(QStringLiteral("EBM003"));
        return -1;
    }
    gstrSql = sql;
    {
        platform::BusyCursor wait;
        // The answer goes into a local result first. After a failed statement varBookLst and the
        // list still belong to the same earlier search.
        QueryResult found;
        if (DbSelect(sql, found) < 0) {
            ShowDbError();
            return -1;
        }
        varBookLst = found;
    }
    cmdSearch->setEnabled(false);
    const int count = varBookLst.recordCount();
    lblRecNum->setText(QString::number(count));
    SetCtlFont(spdBookLst);
    spdBookLst->setRedraw(false);
    spdBookLst->setMaxRows(0);
    spdBookLst->setMaxRows(count);
    // "0" marks a row whose texts have not been read. The marks must be in place before
    // subShowPage runs, because it skips rows with anything else in column 6.
    for (int r = 1; r <= count; ++r)
        spdBookLst->setText(6, r, QStringLiteral("0"));
    spdBookLst->setColHidden(6, true);
    spdBookLst->setRedraw(true);
    if (count == 0) {
        cmdOK->setEnabled(false);
        return 0;
    }
    cmdOK->setEnabled(true);
    // The first hit is selected at once, so that cmdOK_Click finds a row even if the user picks
    // none.
    spdBookLst->setRowSelected(1, true);
    spdBookLst->setActiveCell(1, 1);
    basBMFunc::GetBriefMarcInfo(sql, 0);
    subShowPage(1);
    return 0;
}

// Fills the rows in sight that are still marked "0". From row 21 with room down to row 35 and 32
// hits, last is min(max(30, 35), 32) = 32. Rows done before are skipped, so scrolling back reads
// no record twice.
void frmMarcNoSeek::subShowPage(int intStartLine)
{
    // ten rows from the top, or as many as the list shows: a row in sight is never left blank
    const int last = std::min(std::max(intStartLine + 9, lastRowShown()), spdBookLst->maxRows());
    // An empty list has 0 rows, so last is 0 and nothing is read.
    if (intStartLine < 1 || last < intStartLine)
        return;
    spdBookLst->setRedraw(false);
    for (int r = intStartLine; r <= last; ++r) {
        if (spdBookLst->text(6, r) != QLatin1String("0"))
            continue;
        // Records in a QueryResult begin at row 2, so list row 1 reads result row 2.
        const QString recNo = varBookLst.text(r + 1, 0);
        const basBMFunc::MarcRecord rec = basBMFunc::ReadMarcRecord(recNo);
        spdBookLst->setText(1, r, basBMFunc::GetMarcTitle(rec, 4));
        spdBookLst->setText(2, r, basBMFunc::GetMarcTitle(rec, 0));
        spdBookLst->setText(3, r, basBMFunc::GetMarcTitle(rec, 1));
        spdBookLst->setText(4, r, basBMFunc::GetMarcTitle(rec, 3));
        const basBMFunc::MarcBrief &b = basBMFunc::gudtMarcBrief.value(basBMFunc::FindMarcBrief(recNo));
        // The brief entry is used only if it carries this record's number; otherwise the ISBN
        // stays blank instead of showing another record's.
        spdBookLst->setText(5, r, b.MarcRecNo == recNo ? b.ISBN : QString());
        spdBookLst->setText(6, r, QStringLiteral("1"));
    }
    spdBookLst->setRedraw(true);
}

// Runs the search, leaves its return value in gintRet and hides the dialog whatever the outcome.
// yesSel tells the window whether there are hits to list, and closedByOk stays false, which sets
// this ending apart from OK.
void frmMarcNoSeek::cmdSearch_Click()
{
    const int ret = intBookSeek();
    gintRet = ret;
    if (m_window)
        m_window->yesSel = ret == 0 && varBookLst.recordCount() > 0;
    hide();
}

void frmMarcNoSeek::cmdOK_Click()
{
    int r = 1;
    while (r <= spdBookLst->maxRows() && !spdBookLst->rowSelected(r))
        ++r;
    // r has run past the last row, so no hit is selected; the dialog stays open for another
    // choice.
    if (r > spdBookLst->maxRows()) {
        platform::beep();
        return;
    }
    hide();
    m_blnOk = true;
    // The test on recordCount keeps r + 1 inside the result before the number is handed over.
    if (m_window && r <= varBookLst.recordCount())
        m_window->m_strMarcNo = varBookLst.text(r + 1, 0);
}

// yesSel is cleared while the window pointer is still at hand. Unloading comes last, and no member
// is used after it.
void frmMarcNoSeek::cmdCancel_Click()
{
    if (m_window)
        m_window->yesSel = false;
    frmMarcNoSeek *me = this;
    UnloadForm(me);
}
}
