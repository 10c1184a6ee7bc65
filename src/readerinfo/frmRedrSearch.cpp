/*
 * Finds readers and hands one back to the calling window. ShowBatchSearch presets a kind and text,
 * and Open loads the dialog and runs it modally. BuildQuery turns the checked mode and the
 * condition sheet into one SQL statement, cmdQuery_Click runs it, and subShowResult reduces the
 * cards found to one row per reader. In file mode, keys read from a text file go to the server
 * first, and the query then runs inside a transaction that cmdFile_Click ends. A row confirmed
 * with cmdOK leaves its cert_id and barcode in members that ShowBatchSearch reads once the modal
 * loop ends.
 */
#include "readerinfo/frmRedrSearch.h"
#include "readerinfo/readerkeys.h"

#include "circ/deskconfig.h"
#include "controls/inputhelpers.h"
#include "controls/spreadsheet.h"
#include "platform/busycursor.h"
#include "platform/modal.h"
#include "platform/sound.h"
#include "readerinfo/frmRedrInfo.h"
#include "dialogs/windowkit.h"
#include "readerinfo/readertabs_p.h"
#include "runtime/basCodeFunc.h"
#include "runtime/basLTMoreCodes.h"
#include "runtime/basLibCommon.h"
#include "runtime/db.h"
#include "dialogs/frmDataType.h"
#include "dialogs/gfrmCaller.h"
#include "runtime/likepattern.h"
#include "runtime/sharedsearch.h"
#include "runtime/textutil.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFileDialog>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>

using controls::SpreadSheet;
using namespace basLibCommon;

namespace readerinfo {

int frmRedrSearch::gintRedrSearchLoaded = 0;

namespace {
// The window whose load set gintRedrSearchLoaded. The destructor and closeEvent compare it with
// this before clearing the flag, so an instance that was not the last to load leaves the flag
// alone.
const frmRedrSearch *g_loaded = nullptr;

// The condition rows 1 .. 13: where the caption comes from and the column expression.
enum CapFrom { Reader, Card, Fixed };
// expr opens a parenthesis that BuildQuery closes after the operator and value. cap is an index
// into the caption table that from selects; a Fixed row ignores it.
struct Cond {
    CapFrom from;
    int cap;
    const char *expr;
};
// Sheet row r is entry r - 1. The row numbers are also written out in Load, kPresetRow, buildUi
// and the callers of trimRows, so an entry cannot be moved here alone.
const Cond kConds[13] = {{Reader, 0, "(READER.cert_id "},        {Card, 0, "(READER_CERT.redr_cert_id "},
                         {Reader, 4, "(READER.name "},           {Reader, 3, "(READER.id_card "},
                         {Reader, 1, "(READER.redr_type_code "}, {Reader, 21, "(READER.code01 "},
                         {Reader, 7, "(READER.dept "},           {Reader, 8, "(READER.occupation "},
                         {Reader, 29, "(READER.r_dep_id "},      {Reader, 33, "(READER.code06 "},
                         {Reader, 9, "(READER.duty "},           {Reader, 10, "(READER.position "},
                         {Fixed, 0, "(READER_cert.cert_flag "}};
constexpr int kTypeRow = 5, kDeptRow = 9, kFlagRow = 13;
// The row the caller's quick-search kind presets.
constexpr int kPresetRow[5] = {2, 1, 4, 3, 10};

// Caption c - 1 heads column c, and the order follows the SELECT list of BuildQuery: field f is
// shown in column f + 1, so field 2, the cert_id, stands in column 3.
const char *const kResultCaps[12] = {"已注销", "条码号", "有效证件号", "姓名", "身份证号", "单位",
                                     "职业", "读者类型", "年级组", "办证日期", "经手人", "证件状态"};
const int kResultWidths[12] = {6, 15, 15, 8, 15, 15, 10, 8, 6, 10, 6, 8};

// Joins one field of all records with tabs, the form in which Load hands lists to setCellType.
// Records start at row 2 of a QueryResult, so three records are read from rows 2, 3 and 4; an
// empty result gives an empty string.
QString listOf(const QueryResult &r, int field)
{
    QStringList items;
    for (int i = 0; i < r.recordCount(); ++i)
        items << r.text(i + 2, field);
    return items.join(QLatin1Char('\t'));
}

}

// buildUi has to run first, because the connects below dereference the controls it creates.
frmRedrSearch::frmRedrSearch() : QDialog(nullptr)
{
    buildUi();

    for (int i = 0; i < 6; ++i) {
        // toggled also fires for the button being switched off; testing on keeps the handler to
        // one run per change of mode.
        connect(optSel[i], &QRadioButton::toggled, this, [this, i](bool on) {
            if (on && !m_blnReading)
                optSel_Click(i);
        });
    }
    // While a file is read the window answers none of its controls.
    auto guarded = [this](void (frmRedrSearch::*f)()) {
        // The flag is tested when the signal arrives, not when it is connected, so one wrapper
        // serves both states.
        return [this, f] {
            if (m_blnReading)
                platform::beep();
            else
                (this->*f)();
        };
    };
    connect(cmdQuery, &QPushButton::clicked, this, [this, run = guarded(&frmRedrSearch::cmdQuery_Click)] {
        // its Alt key presses it without the focus: the focus is moved as a click moves it, so a condition
        // still being typed is taken and the boxes left get their lost-focus steps first
        QWidget *was = QApplication::focusWidget();
        cmdQuery->setFocus(Qt::ShortcutFocusReason);
        // an editor open in the sheet had the focus, not the sheet, which then hears no focus loss
        if (was && spdRedrQuery->isAncestorOf(was))
            spdRedrQuery_LostFocus();
        run();
    });
    connect(cmdOK, &QPushButton::clicked, this, guarded(&frmRedrSearch::cmdOK_Click));
    connect(cmdSelectAll, &QPushButton::clicked, this, guarded(&frmRedrSearch::cmdSelectAll_Click));
    connect(cmdResultCancel, &QPushButton::clicked, this, guarded(&frmRedrSearch::cmdResultCancel_Click));
    connect(cmdExit, &QPushButton::clicked, this, guarded(&frmRedrSearch::cmdExit_Click));
    connect(cmdFile, &QPushButton::clicked, this, guarded(&frmRedrSearch::cmdFile_Click));
    connect(optFrontMatch, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            m_intQueryOption = 0;
    });
    connect(optAllMatch, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            m_intQueryOption = 1;
    });
    connect(spdQueryResult, &SpreadSheet::clicked, this, [this](int c, int r) {
        if (!m_blnReading)
            spdQueryResult_Click(c, r);
    });
    // Typing and picking from a list go through the same check, since either can supply the first
    // condition or take away the last.
    connect(spdRedrQuery, &SpreadSheet::changed, this, [this](int, int) { spdRedrQuery_Change(); });
    connect(spdRedrQuery, &SpreadSheet::comboSelChanged, this, [this](int, int) { spdRedrQuery_Change(); });
    connect(spdRedrQuery, &SpreadSheet::enterPressed, this, guarded(&frmRedrSearch::spdRedrQuery_EnterPressed));
    connect(spdRedrQuery, &SpreadSheet::focusLost, this, &frmRedrSearch::spdRedrQuery_LostFocus);
    for (QLineEdit *box : {txtFrom, txtTo})
        connect(box, &QLineEdit::editingFinished, this,
                [box] { box->setText(TrimBlanks(box->text()).toUpper()); });
    // the dates of modes 3 and 4 are typed into the date mask; the other modes take any text
    for (QLineEdit *box : {txtFromDate, txtToDate})
        FilterTypedKeys(box, [this, box](int key) {
            const int mode = selectedMode();
            return mode == 3 || mode == 4 ? FilterMaskKey(box, key, QStringLiteral("####-##-##")) : key;
        });
}

// Covers a window destroyed without a close event, which would otherwise leave the loaded flag at
// 1.
frmRedrSearch::~frmRedrSearch()
{
    if (g_loaded == this) {
        g_loaded = nullptr;
        gintRedrSearchLoaded = 0;
    }
}

// A window that was hidden but not unloaded skips Load, so it comes up again with its earlier
// conditions and results.
void frmRedrSearch::Open()
{
    if (!m_blnLoaded)
        Load();
    platform::runModal(this);
}

// Builds the condition sheet, applies the caller's preset and, when that leaves a condition in the
// sheet, runs the query before the window is first shown. idxCbo and txtCbo must therefore be set
// before Open is called.
void frmRedrSearch::Load()
{
    m_blnLoaded = true;
    CenterForm(this, 0);
    g_loaded = this;
    gintRedrSearchLoaded = 1;
    // Read only: no transaction at load; the file search has its own.

    SpreadSheet *g = spdRedrQuery;
    g->setRedraw(false);
    g->setMaxCols(1);
    g->setMaxRows(13);
    // Sheet calls take the column first and the row second; row 0 and column 0 hold the headings.
    g->setText(1, 0, QStringLiteral("检 索 条 件"));
    g->setColWidth(0, 12);
    g->setColWidth(1, 30);
    for (int r = 1; r <= 13; ++r) {
        const Cond &c = kConds[r - 1];
        g->setText(0, r, c.from == Reader ? basLTFunc::gstrRedrIniFieldCap[c.cap]
                         : c.from == Card ? basLTFunc::gstrCertFieldCap[c.cap]
                                          : QStringLiteral("证件状态"));
    }

    {
        // With the signal blocked, optSel_Click runs once, by the direct call below, whether or
        // not the button was already checked.
        const QSignalBlocker block(optSel[0]);
        optSel[0]->setChecked(true);
    }
    optSel_Click(0);
    optFrontMatch->setChecked(true);
    // Set directly as well, because toggled does not fire when the button is already checked.
    m_intQueryOption = 0;

    using basCodeFunc::gvarDeptInUse;
    using basCodeFunc::gvarReaderType;
    // The "[不定]" entry has to stay last: BuildQuery treats the last item as no condition. With
    // three reader types, items 0 to 2 are types and item 3 is the catch-all; with no types it is
    // the single item 0.
    auto withAny = [](const QString &list) {
        return list.isEmpty() ? QStringLiteral("[不定]") : list + QStringLiteral("\t[不定]");
    };
    // The two TypeComboChoice rows are searched by the position of the chosen item, so their lists
    // must keep the record order of the code tables.
    g->setCellType(1, kTypeRow, SpreadSheet::TypeComboChoice, withAny(listOf(gvarReaderType, 1)));
    g->setCellType(1, 6, SpreadSheet::TypeComboEditable, listOf(basLTMore::gvarItemList11, 0));
    g->setCellType(1, 7, SpreadSheet::TypeComboEditable, listOf(basLTMore::gvarItemList15, 0));
    g->setCellType(1, 8, SpreadSheet::TypeComboEditable, listOf(basLTMore::gvarItemList12, 0));
    g->setCellType(1, kDeptRow, SpreadSheet::TypeComboChoice, withAny(listOf(gvarDeptInUse, 1)));
    g->setCellType(1, 11, SpreadSheet::TypeComboEditable, listOf(basLTMore::gvarItemList13, 0));
    g->setCellType(1, 12, SpreadSheet::TypeComboEditable, listOf(basLTMore::gvarItemList14, 0));
    // The position of each item equals its cert_flag value, which BuildQuery relies on: picking
    // "挂失 2" gives index 2 and the condition '2'.
    g->setCellType(1, kFlagRow, SpreadSheet::TypeComboEditable, QStringLiteral("注销 0\t有效 1\t挂失 2\t停借 3"));
    // List rows start with nothing chosen and no text, so that none of them narrows the search or
    // enables the query button unasked.
    for (int r : {5, 6, 7, 8, 9, 11, 12, 13}) {
        g->setComboIndex(1, r, -1);
        g->setText(1, r, QString());
    }

    // An index outside the table, or an empty text, leaves the sheet blank. Kind 0 fills row 2,
    // the card barcode; kind 3 fills row 3, the name.
    if (!txtCbo.isEmpty() && idxCbo >= 0 && idxCbo < 5)
        g->setText(1, kPresetRow[idxCbo], txtCbo);
    bool any = false;
    // One filled row is enough to enable the query, so the loop stops there and later rows are not
    // trimmed.
    for (int r = 1; r <= 13 && !any; ++r) {
        const QString t = TrimBlanks(g->text(1, r));
        if (g->cellType(1, r) == SpreadSheet::TypeText)
            g->setText(1, r, t);
        any = !t.isEmpty();
    }
    cmdQuery->setEnabled(any);
    g->setRedraw(true);

    // The result sheet is reset before the automatic query; done afterwards, it would wipe the
    // rows just found.
    subInitSpd();
    m_blnIfSelect = false;
    subEnableResult(false);
    if (cmdQuery->isEnabled()) {
        // cmdQuery_Click unloads the window when its result cannot be shown, so the pointer is
        // checked before a member is touched again.
        QPointer<frmRedrSearch> self(this);
        cmdQuery_Click();
        gintAutoQuery = 0;
        if (!self)
            return;
    }
    gintRedrSearchLoaded = 1;
}

// Empties the result sheet and gives it its twelve headed columns; the hit count goes back to 0
// with it.
void frmRedrSearch::subInitSpd()
{
    SpreadSheet *g = spdQueryResult;
    g->setRedraw(false);
    g->setMaxRows(0);
    g->setMaxCols(12);
    for (int c = 1; c <= 12; ++c) {
        g->setText(c, 0, QString::fromUtf8(kResultCaps[c - 1]));
        g->setColWidth(c, kResultWidths[c - 1]);
    }
    g->setOperationMode(SpreadSheet::ModeMultiSelect);
    g->setRedraw(true);
    lblQueryResult->setText(QStringLiteral("0"));
}

void frmRedrSearch::subEnableResult(bool on)
{
    cmdOK->setEnabled(on);
    cmdResultCancel->setEnabled(on);
    cmdSelectAll->setEnabled(on);
}

// The index returned is the mode number used throughout: 0 combined conditions, 1 barcode range, 2
// cert_id range, 3 card end date, 4 registration date, 5 text file. With no button checked it
// falls back to 0.
int frmRedrSearch::selectedMode() const
{
    for (int i = 0; i < 6; ++i)
        if (optSel[i]->isChecked())
            return i;
    return 0;
}

// Fits the controls to the mode. File mode turns off the query button and the condition sheet,
// leaving cmdFile to start the search. Mode 0 does not touch the boxes' visibility or the query
// button, whose state there follows the conditions through spdRedrQuery_Change.
void frmRedrSearch::optSel_Click(int index)
{
    fraSelOut->setVisible(false);
    const bool ranges = index == 1 || index == 2, dates = index == 3 || index == 4, file = index == 5;
    fraSearch->setEnabled(!file);
    spdRedrQuery->setEnabled(!file);
    fraSelOut->setVisible(file);
    lblFrom->setEnabled(index != 0);
    lblTo->setEnabled(index != 0);
    txtFrom->setEnabled(ranges);
    txtTo->setEnabled(ranges);
    txtFromDate->setEnabled(dates || file);
    txtToDate->setEnabled(dates || file);
    if (ranges || dates || file) {
        txtFrom->setVisible(ranges);
        txtTo->setVisible(ranges);
        txtFromDate->setVisible(!ranges);
        txtToDate->setVisible(!ranges);
        cmdQuery->setEnabled(!file);
    }
}

// The percent sign is added after LikeWithWildcards has treated the text and before SqlStr quotes
// it, so it acts as a wildcard inside the literal. An option other than 0 or 1 gives a null
// string; the two match buttons set no other value.
QString frmRedrSearch::strMatchValue(int option, const QString &text)
{
    if (option == 0)
        return SqlStr(LikeWithWildcards(text) + QLatin1Char('%'));
    if (option == 1)
        return text.isEmpty() ? QStringLiteral("''") : SqlStr(text);
    return {};
}

// Also puts the text in upper case, so a code typed in small letters is searched in capitals.
void frmRedrSearch::trimRows(std::initializer_list<int> rows)
{
    for (int r : rows)
        spdRedrQuery->setText(1, r, TrimBlanks(spdRedrQuery->text(1, r)).toUpper());
}

void frmRedrSearch::spdRedrQuery_Change()
{
    // the conditions up to the first one given lose their stray blanks
    bool any = false;
    for (int r = 1; r <= 13 && !any; ++r) {
        const QString t = TrimBlanks(spdRedrQuery->text(1, r));
        // Writing back only a text that differs keeps this handler from setting the cell again if
        // setText reports a change. Choice lists are left out because their text is a list item.
        if (t != spdRedrQuery->text(1, r) && spdRedrQuery->cellType(1, r) != SpreadSheet::TypeComboChoice)
            spdRedrQuery->setText(1, r, t);
        any = !t.isEmpty();
    }
    // Mode 0 needs at least one condition, as without one the statement would select every reader;
    // the other modes bring their own restriction.
    cmdQuery->setEnabled(selectedMode() != 0 || any);
}

// Waits for Load, which fills the rows. Rows 5, 9 and 13 are not in the list because BuildQuery
// searches them by list index, not by text.
void frmRedrSearch::spdRedrQuery_LostFocus()
{
    if (m_blnLoaded)
        trimRows({1, 2, 3, 4, 6, 7, 10});
}

void frmRedrSearch::spdRedrQuery_EnterPressed()
{
    trimRows({1, 2, 3, 4, 10});
    cmdQuery_Click();
}

// The order of the selected fields is a contract with subShowResult, which reads them by number: 0
// decides the check mark, 2 separates the readers and 11 is turned into the state word.
QString frmRedrSearch::BuildQuery()
{
    const QString op = m_intQueryOption == 0 ? QStringLiteral(" LIKE ") : QStringLiteral(" = ");
    QString sql = QStringLiteral("SELECT READER.redr_flag, "
                                 "       READER_CERT.redr_cert_id,"
                                 "       READER.cert_id,"
                                 "       READER.name,"
                                 "       READER.id_card,"
                                 "       READER.dept,"
                                 "       READER.occupation,"
                                 "       READER_type.redr_type_name,"
                                 "       READER.code01,"
                                 "       READER_CERT.oper_date,"
                                 "       READER_CERT.resp_wkr,"
                                 "       READER_CERT.cert_flag"
                                 "  FROM READER, READER_CERT,READER_TYPE"
                                 " WHERE READER.cert_id = READER_CERT.cert_id "
                                 "   AND READER_TYPE.redr_type_code=READER.redr_type_code");
    const int mode = selectedMode();
    if (mode == 1 || mode == 2) {
        const QString from = txtFrom->text(), to = txtTo->text();
        if (TrimBlanks(from).isEmpty() || TrimBlanks(to).isEmpty()) {
            ShowMsg(QStringLiteral("条码号或者证件号区间不许为空!"));
            return {};
        }
        // The bounds are compared as text, so both must have the same length, and the statement
        // also fixes the length of the stored code. Between 0100 and 0200 the text 01500 would
        // sort inside the range, but its length of 5 keeps it out.
        if (from.size() != to.size()) {
            ShowMsg(QStringLiteral("条码号或者证件号起止长度不一致!"));
            return {};
        }
        if (mode == 1)
            sql += QStringLiteral(" AND READER_CERT.redr_cert_id>=") + SqlStr(from)
                + QStringLiteral(" AND READER_CERT.redr_cert_id<=") + SqlStr(to)
                + QStringLiteral(" AND length(READER_CERT.redr_cert_id) = ") + QString::number(from.size());
        else
            sql += QStringLiteral(" AND READER.cert_id>=") + SqlStr(from) + QStringLiteral(" AND READER.cert_id<=")
                + SqlStr(to) + QStringLiteral(" AND length(READER_CERT.cert_id) = ") + QString::number(from.size());
    } else if (mode == 3 || mode == 4) {
        const QDate from = TypedDate(txtFromDate->text()), to = TypedDate(txtToDate->text());
        if (!from.isValid() || !to.isValid()) {
            ShowMsg(QStringLiteral("时间输入错误!"));
            return {};
        }
        // The boxes are rewritten in the form yyyy-MM-dd and the statement takes its bounds from
        // them, so what the operator sees is what is searched. Both end days belong to the range.
        txtFromDate->setText(from.toString(QStringLiteral("yyyy-MM-dd")));
        txtToDate->setText(to.toString(QStringLiteral("yyyy-MM-dd")));
        const QString column = mode == 3 ? QStringLiteral("READER_cert.end_date") : QStringLiteral("reader.redr_reg_day");
        sql += QStringLiteral(" AND ") + column + QStringLiteral(">=") + SqlStr(txtFromDate->text())
            + QStringLiteral(" AND ") + column + QStringLiteral("<=") + SqlStr(txtToDate->text());
    } else if (mode == 5) {
        // Matches the readers against the scratch table, so its rows must still be there when the
        // statement runs.
        sql += QStringLiteral(" AND (exists (") + QStringLiteral("     select text from lt_tmp_table t where READER.cert_id = t.text) )");
    }
    // Range and date modes are narrowed further by the conditions in the sheet; file mode ignores
    // the sheet.
    if (mode != 5) {
        const SpreadSheet *g = spdRedrQuery;
        for (int r = 1; r <= 13; ++r) {
            const QString expr = QString::fromLatin1(kConds[r - 1].expr);
            if (r == kTypeRow || r == kDeptRow) {
                const int at = g->comboIndex(1, r);
                const QueryResult &codes = r == kTypeRow ? basCodeFunc::gvarReaderType : basCodeFunc::gvarDeptInUse;
                // The size less one leaves out the closing "[不定]" item, and -1 means nothing
                // chosen. Item 0 belongs to record row 2, whose field 0 is the code behind the
                // name shown. The code table is read afresh here, so it must still match the list
                // filled in Load.
                if (at >= 0 && at < g->comboItems(1, r).size() - 1 && at < codes.recordCount())
                    sql += QStringLiteral(" AND ") + expr + QStringLiteral(" = ") + SqlStr(codes.text(at + 2, 0))
                        + QLatin1Char(')');
            } else if (r == kFlagRow) {
                const int at = g->comboIndex(1, r);
                if (at >= 0 && at <= 3)
                    sql += QStringLiteral(" AND ") + expr + QStringLiteral(" = '") + QString::number(at)
                        + QStringLiteral("' )");
            } else {
                const QString text = g->text(1, r);
                // A blank row adds no condition, so it does not limit the result.
                if (!TrimBlanks(text).isEmpty())
                    sql += QStringLiteral(" AND ") + expr + op + strMatchValue(m_intQueryOption, text) + QLatin1Char(')');
            }
        }
    }
    // Sorting by cert_id brings a reader's cards together, and the other two keys decide which one
    // subShowResult keeps: the highest cert_flag, then the latest oper_date. Of two cards with
    // flags 1 and 2, the one with 2 is shown.
    return sql + QStringLiteral(" ORDER BY reader.cert_id ASC, ") + QStringLiteral("          reader_cert.cert_flag DESC, ")
        + QStringLiteral("          reader_cert.oper_date DESC ");
}

// An empty statement means BuildQuery has already told the operator why, so nothing is run and the
// earlier result stays on screen.
void frmRedrSearch::cmdQuery_Click()
{
    const QString sql = BuildQuery();
    if (sql.isEmpty())
        return;
    QueryResult r;
    {
        // The inner block takes the busy pointer down before an error message can come up.
        platform::BusyCursor wait;
        gstrSql = sql;
        gintRet = DbSelect(gstrSql, r);
    }
    if (gintRet < 0) {
        ShowDbError();
        return;
    }
    m_varRedrInfo = r;
    // All three buttons go on first because subShowResult only switches off those that do not fit
    // the result.
    subEnableResult(true);
    if (subShowResult() < 0) {
        ShowDbError();
        frmRedrSearch *me = this;
        // The window may be gone after this, so no member may be used below it.
        UnloadForm(me);
    }
}

// Fills the result sheet from m_varRedrInfo. Returns 0 on success, an empty result included, and
// -1 after an exception, with redrawing switched on again in both cases.
int frmRedrSearch::subShowResult()
{
    platform::BusyCursor wait;
    SpreadSheet *g = spdQueryResult;
    const QueryResult &r = m_varRedrInfo;
    try {
        if (r.recordCount() == 0) {
            g->setMaxRows(0);
            g->setEnabled(false);
            subEnableResult(false);
            lblQueryResult->setText(QStringLiteral("0"));
            return 0;
        }
        g->setRedraw(false);
        g->setMaxRows(0);
        g->setEnabled(true);
        // One row per reader: the card that comes first in the statement's order.
        QList<int> firsts;
        QString last;
        // Only neighbouring records are compared, which works because the statement sorts by
        // cert_id. Records in rows 2, 3 and 4 with cert_ids A, A and B give 2 and 4. The test for
        // i == 0 keeps a first record whose cert_id is empty and so equals the still empty last.
        for (int i = 0; i < r.recordCount(); ++i) {
            const QString cert = r.text(i + 2, 2);
            if (i == 0 || cert != last)
                firsts << i + 2;
            last = cert;
        }
        g->setMaxRows(int(firsts.size()));
        for (int k = 0; k < firsts.size(); ++k) {
            const int src = firsts[k], row = k + 1;
            g->setCellType(1, row, SpreadSheet::TypeCheckBox);
            // A redr_flag of 0 ticks the column headed "已注销"; other values leave it clear.
            g->setChecked(1, row, r.text(src, 0) == QLatin1String("0"));
            for (int f = 1; f <= 10; ++f)
                g->setText(f + 1, row, r.text(src, f));
            // cmdOK_Click reads this word back to set m_strCertFlag, so the words there must agree
            // with CardStateText.
            g->setText(12, row, CardStateText(r.text(src, 11)));
        }
        g->setRedraw(true);
        lblQueryResult->setText(QString::number(firsts.size()));
        // The new rows start unconfirmed: these two buttons wait for a selection, while the
        // select-all button stays on.
        cmdOK->setEnabled(false);
        cmdResultCancel->setEnabled(false);
        return 0;
    } catch (const std::exception &) {
        g->setRedraw(true);
        return -1;
    }
}

// Narrows the sheet's multiple selection to the clicked row. The row's state is read before the
// selection is cleared and then put back, so a click on row 3 with rows 1 and 2 selected leaves
// row 3 alone, and a click that deselects its row leaves none. Heading clicks, row 0, are ignored.
void frmRedrSearch::spdQueryResult_Click(int, int row)
{
    SpreadSheet *g = spdQueryResult;
    if (row < 1 || row > g->maxRows())
        return;
    const bool on = g->rowSelected(row);
    g->selectAllRows(false);
    g->setRowSelected(row, on);
    const bool any = g->selectedRowCount() > 0;
    cmdOK->setEnabled(any);
    cmdResultCancel->setEnabled(any);
}

void frmRedrSearch::cmdSelectAll_Click()
{
    spdQueryResult->selectAllRows(true);
    spdQueryResult->update();
    if (!cmdOK->isEnabled() || !cmdResultCancel->isEnabled()) {
        cmdOK->setEnabled(true);
        cmdResultCancel->setEnabled(true);
    }
}

void frmRedrSearch::cmdResultCancel_Click()
{
    spdQueryResult->selectAllRows(false);
    // An empty sheet has no row 1 to make active.
    if (spdQueryResult->maxRows() > 0)
        spdQueryResult->setActiveCell(0, 1);
    cmdOK->setEnabled(false);
    cmdResultCancel->setEnabled(false);
}

// Takes the first selected row from the top, so one reader is returned even after a select-all.
// With no row selected the window stays open.
void frmRedrSearch::cmdOK_Click()
{
    SpreadSheet *g = spdQueryResult;
    for (int r = 1; r <= g->maxRows(); ++r) {
        if (!g->rowSelected(r))
            continue;
        const QString state = g->text(12, r);
        m_strCertFlag = state == QStringLiteral("注销") ? QStringLiteral("0")
                      : state == QStringLiteral("挂失") ? QStringLiteral("2")
                                                        : QStringLiteral("1");
        m_strRedrID = g->text(3, r);
        m_strRedrBarcode = g->text(2, r);
        // Set before accept, since ShowBatchSearch looks at it as soon as the modal loop returns.
        m_blnIfSelect = true;
        accept();
        return;
    }
}

void frmRedrSearch::cmdExit_Click()
{
    m_blnIfSelect = false;
    // The base class is named on purpose: the override of reject calls this method, and an
    // unqualified call would recurse without end.
    QDialog::reject();
}

// Takes in the Escape key, which reaches reject without passing through the guarded exit button;
// during a file read it does nothing.
void frmRedrSearch::reject()
{
    if (m_blnReading)
        return;
    cmdExit_Click();
}

void frmRedrSearch::closeEvent(QCloseEvent *e)
{
    m_blnIfSelect = false;
    // Makes the callback in SearchReadersFromFile return false during a read, and keeps
    // cmdFile_Click from going on to query.
    m_blnStop = true;
    if (g_loaded == this) {
        g_loaded = nullptr;
        gintRedrSearchLoaded = 0;
    }
    UnloadWhenClosedByOperator(this);
    QDialog::closeEvent(e);
}

bool frmRedrSearch::SearchReadersFromFile()
{
    // Cleared first, so that a value left from an earlier use is not taken for an answer when the
    // format dialog is dismissed.
    r_blnOpen = false;
    r_strInput.clear();
    dialogs::runOwned(frmDataType::instance(), this);
    if (!r_blnOpen)
        return false;
    QFileDialog dlgOpen(this, QString(), QString());
    dlgOpen.setObjectName(QStringLiteral("dlgOpen"));
    dlgOpen.setAcceptMode(QFileDialog::AcceptOpen);
    dlgOpen.setFileMode(QFileDialog::ExistingFile);
    dlgOpen.setNameFilters({QStringLiteral("文本文件(*.txt)")});
    dlgOpen.selectFile(QString());
    if (platform::runModal(&dlgOpen) != QDialog::Accepted || dlgOpen.selectedFiles().isEmpty())
        return false;
    const QString path = dlgOpen.selectedFiles().first();
    if (path.isEmpty())
        return false;
    const QString separator = r_strInput;
    r_blnOpen = false;
    QPointer<frmRedrSearch> self(this);
    // Must be set before the read starts handling events, as it is what makes the guarded controls
    // refuse.
    m_blnReading = true;
    // the busy pointer from the read to the end of the server's call, whichever way it ends
    platform::BusyCursor wait;
    QStringList values;
    {
        // a mode chosen meanwhile would run instead of the file's search
        fraSel->setEnabled(false);
        fraSelOut->setEnabled(false);
        // Goes through the pointer because the window can be destroyed while events are handled;
        // the frames are enabled again only if it still exists.
        const auto enable = qScopeGuard([&self] {
            if (self) {
                self->fraSel->setEnabled(true);
                self->fraSelOut->setEnabled(true);
            }
        });
        // Handling events here lets the operator close the window during a long read; the callback
        // then reports false.
        values = ReadReaderKeys(path, separator, [&self] {
            QCoreApplication::processEvents();
            return self && !self->m_blnStop;
        });
    }
    // The pointer is tested before m_blnStop, which belongs to the window and cannot be read once
    // that is gone.
    if (!self || m_blnStop)
        return false;
    m_blnReading = false;
    if (values.isEmpty())
        return false;
    gstrSql = QStringLiteral(" SELECT READER.cert_id ") + QStringLiteral(" FROM READER, READER_CERT ")
        + QStringLiteral(" WHERE READER.cert_id = READER_CERT.cert_id ");
    // Decides which column the file's values are compared with; the text ends in the equals sign,
    // ready for a value.
    const QString key = optOut[1]->isChecked() ? QStringLiteral(" READER_CERT.redr_cert_id = ")
                                                : QStringLiteral(" READER.cert_id = ");
    // The scratch rows live until the commit: the call and the query that reads them share one
    // transaction, begun by the caller.
    DbBeginTrans();
    return SearchReaderData(gstrSql, values, key) == 0;
}

// Runs the file search and then the ordinary query, which builds the mode 5 statement. gfrmCaller
// names this window meanwhile and is put back on both ways out.
void frmRedrSearch::cmdFile_Click()
{
    const QPointer<QWidget> before = gfrmCaller;
    gfrmCaller = this;
    QPointer<frmRedrSearch> self(this);
    m_blnStop = false;
    SearchReadersFromFile();
    if (!self || m_blnStop) {
        // closed during the read: the window is gone or going, and nothing was sent
        gfrmCaller = before;
        return;
    }
    m_blnReading = false;
    DbBeginTrans();
    // The query has to come before the commit below, which ends the life of the scratch rows. It
    // can also unload the window, so the steps after it use only locals and global functions.
    if (!ConnectionLost())
        cmdQuery_Click();
    if (ConnectionLost()) {
        DbRollback();
    } else if (DbCommitTrans() < 0) {
        ShowDbError();
    }
    gfrmCaller = before;
}

// The preset is stored before Open because Load reads it there; a window still loaded from an
// earlier use keeps its own conditions. When false is returned, certId and barcode are left as
// they were.
bool ShowBatchSearch(frmRedrInfo *owner, int kind, const QString &text, QString &certId, QString &barcode)
{
    frmRedrSearch *w = frmRedrSearch::instance();
    dialogs::adopt(w, owner, Qt::Dialog);
    w->idxCbo = kind;
    w->txtCbo = text;
    QPointer<frmRedrSearch> self(w);
    w->Open();
    if (!self || !w->m_blnIfSelect)
        return false;
    certId = w->m_strRedrID;
    barcode = w->m_strRedrBarcode;
    return true;
}

bool BatchSearchLoaded() { return frmRedrSearch::gintRedrSearchLoaded == 1 && frmRedrSearch::exists(); }

void UnloadBatchSearch()
{
    // Leaves before instance() is called when there is no window to unload.
    if (!frmRedrSearch::exists())
        return;
    frmRedrSearch *w = frmRedrSearch::instance();
    UnloadForm(w);
}
}
