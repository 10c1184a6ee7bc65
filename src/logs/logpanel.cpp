/*
 * Builds the panel of search conditions for the operation log, fills its lists from the database
 * and turns its state into an OpLogFilter. Load starts a chain that runs through the combo box
 * signals: selecting a business type reloads the operation types, and selecting an operation type
 * decides which data boxes are open. The first entry of a list stands for no restriction, and
 * filter() reads it that way. Toolbar keys are passed on through buttonClicked, so the search
 * itself is left to the receiver, while PrintResult prints a sheet handed to it.
 */
#include "logs/logpanel.h"

#include "controls/inputhelpers.h"
#include "controls/spreadsheet.h"
#include "dialogs/dialogutil.h"
#include "dialogs/keyedtoolbar.h"
#include "printing/printwindows.h"
#include "runtime/basLibCommon.h"
#include "runtime/printtable.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QToolBar>

using namespace basLibCommon;

namespace logs {

namespace {
const char *const kDataCaptions[3] = {"事务内容一", "事务内容二", "事务内容三"};

QLabel *label(QWidget *parent, const char *name, const QString &text)
{
    auto *l = new QLabel(text, parent);
    l->setObjectName(QString::fromLatin1(name));
    return l;
}

// The width is set by the minimum of 12 characters, so long entries from the database do not widen
// the panel.
QComboBox *list(QWidget *parent, const char *name)
{
    auto *c = new QComboBox(parent);
    c->setObjectName(QString::fromLatin1(name));
    c->setEditable(false);
    c->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    c->setMinimumContentsLength(12);
    return c;
}

QLineEdit *box(QWidget *parent, const char *name)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    return e;
}
}

// The panel comes in two forms: withDataBoxes adds a third row and a right-hand pair of columns.
// Other methods tell the forms apart by testing txtMarc or txtData for null.
LogPanel::LogPanel(QWidget *parent, bool withDataBoxes, const char *typeLabel) : QGroupBox(QStringLiteral("查询条件"), parent)
{
    setObjectName(QStringLiteral("Frame1"));
    auto *grid = new QGridLayout(this);
    for (int i = 0; i < 2; ++i) {
        DTPicker1[i] = new QDateEdit(this);
        DTPicker1[i]->setObjectName(QStringLiteral("DTPicker1"));
        // Both date boxes share one object name; the index property tells them apart.
        DTPicker1[i]->setProperty("index", i);
        DTPicker1[i]->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        DTPicker1[i]->setCalendarPopup(true);
        dialogs::tabLeavesBox(DTPicker1[i]);
    }
    cboType = list(this, "cboType");
    cboTypeDetail = list(this, "cboTypeDetail");
    cboWkr = list(this, "cboWkr");
    cboCpt = list(this, "cboCpt");
    grid->addWidget(label(this, "Label2", QStringLiteral("起始日期")), 0, 0);
    grid->addWidget(DTPicker1[0], 0, 1);
    grid->addWidget(label(this, "Label6", QStringLiteral("截止日期")), 1, 0);
    grid->addWidget(DTPicker1[1], 1, 1);
    grid->addWidget(label(this, typeLabel, QStringLiteral("业务类型")), 0, 2);
    grid->addWidget(cboType, 0, 3);
    grid->addWidget(label(this, "Label7", QStringLiteral("操作类型")), 1, 2);
    grid->addWidget(cboTypeDetail, 1, 3);
    grid->addWidget(label(this, "Label10", QStringLiteral("工作人员")), 0, 4);
    grid->addWidget(cboWkr, 0, 5);
    grid->addWidget(label(this, "Label11", QStringLiteral("计算机名")), 1, 4);
    grid->addWidget(cboCpt, 1, 5);
    if (withDataBoxes) {
        txtMarc = box(this, "txtMarc");
        txtPropNo = box(this, "txtPropNo");
        txtCertId = box(this, "txtCertId");
        basLibCommon::DeclareBox(txtMarc, basLibCommon::BoxTakes::Number);
        for (QLineEdit *code : {txtPropNo, txtCertId})
            basLibCommon::DeclareBox(code, basLibCommon::BoxTakes::Code);
        grid->addWidget(label(this, "Label5", QStringLiteral("MARC记录号")), 0, 6);
        grid->addWidget(txtMarc, 0, 7);
        grid->addWidget(label(this, "Label3", QStringLiteral("财产号")), 1, 6);
        grid->addWidget(txtPropNo, 1, 7);
        grid->addWidget(label(this, "Label4", QStringLiteral("读者证件号")), 2, 6);
        grid->addWidget(txtCertId, 2, 7);
        for (int i = 0; i < 3; ++i) {
            lblData[i] = label(this, "lblData", QString::fromUtf8(kDataCaptions[i]));
            lblData[i]->setProperty("index", i);
            txtData[i] = box(this, "txtData");
            txtData[i]->setProperty("index", i);
            basLibCommon::DeclareBox(txtData[i], basLibCommon::BoxTakes::Text);
            // Caption and box i take columns 2i and 2i + 1, so the last pair stands in columns 4
            // and 5, just left of the reader card number in 6 and 7.
            grid->addWidget(lblData[i], 2, 2 * i);
            grid->addWidget(txtData[i], 2, 2 * i + 1);
        }
        connect(cboTypeDetail, &QComboBox::currentIndexChanged, this, &LogPanel::cboTypeDetail_Click);
    }
    // Tab row by row as the boxes stand, not down each column as they were made
    QList<QWidget *> rows{DTPicker1[0], cboType, cboWkr};
    if (withDataBoxes)
        rows << txtMarc;
    rows << DTPicker1[1] << cboTypeDetail << cboCpt;
    if (withDataBoxes)
        rows << txtPropNo << txtData[0] << txtData[1] << txtData[2] << txtCertId;
    dialogs::tabChain(rows);
    connect(cboType, &QComboBox::currentIndexChanged, this, &LogPanel::cboType_Click);
}

QToolBar *LogPanel::makeToolbar(QWidget *parent)
{
    // The window is activated before the signal goes out, so a directly connected receiver runs
    // after that request.
    Toolbar1 = dialogs::keyedToolBar(parent, {{"go", "查询(&S) ", "统计"}, {"print", "打印(&P) ", "打印"}, {"exit", "退出(&E) ", "退出"}},
                                     [this](const QString &key) {
                                         if (QWidget *w = window())
                                             w->activateWindow();
                                         emit buttonClicked(key);
                                     });
    Toolbar1->setObjectName(QStringLiteral("Toolbar1"));
    return Toolbar1;
}

void LogPanel::Load(const QString &head)
{
    // Has to be set before the lists are loaded: LoadAreas takes the starting area from it, and
    // LoadWorkers decides by it whether a worker can be chosen.
    m_head = head;
    const QDate today = ClientNow().date();
    DTPicker1[0]->setDate(today);
    DTPicker1[1]->setDate(today);
    LoadAreas();
    LoadWorkers();
    LoadComputers();
}

// ---- the lists -------------------------------------------------------------------------------

void LogPanel::LoadAreas()
{
    {
        const QSignalBlocker quiet(cboType);
        cboType->clear();
        cboType->addItems(AreaCaptions());
        // Adding items to an empty list selects the first one by itself. Going back to -1 makes
        // the selection below a real change even for position 0; otherwise currentIndexChanged
        // would not fire and the operation types would not be loaded.
        cboType->setCurrentIndex(-1);
    }
    // the selection fills the types, as a click would
    cboType->setCurrentIndex(AreaPosition(m_head));
}

void LogPanel::cboType_Click()
{
    const int i = cboType->currentIndex();
    if (i < 0)
        return;
    // Position 0 covers all areas and is passed as an empty code.
    LoadLogTypes(i == 0 ? QString() : AreaCodeOfName(cboType->currentText()));
}

// An area is recognised by the first character of log_type; an empty area lists all types. If the
// query fails, the error is shown and the old entries stay.
void LogPanel::LoadLogTypes(const QString &area)
{
    if (area.isEmpty())
        gstrSql = QStringLiteral(" SELECT distinct log_type,log_name   FROM log_type   ORDER BY log_type ");
    else
        gstrSql = QStringLiteral(" SELECT distinct log_type,log_name    FROM log_type    WHERE substr(log_type,1,1) = ")
            + SqlStr(area) + QStringLiteral("   ORDER BY log_type ");
    QueryResult rows;
    if (DbSelect(gstrSql, rows) < 0) {
        ShowDbError();
        return;
    }
    {
        const QSignalBlocker quiet(cboTypeDetail);
        cboTypeDetail->clear();
        // The entries after this one start with the trimmed code, which cboTypeDetail_Click and
        // filter() take back with EntryCode.
        cboTypeDetail->addItem(QStringLiteral("[不限]"));
        for (int r = 2; r < rows.recordCount() + 2; ++r)
            cboTypeDetail->addItem(rows.text(r, 0).trimmed() + u' ' + rows.text(r, 1).trimmed());
        cboTypeDetail->setCurrentIndex(-1);
    }
    // Done after the blocker has ended and starting from -1, so the change is signalled once for
    // the whole new list, and the data boxes are reset even if position 0 was selected before.
    cboTypeDetail->setCurrentIndex(0);
}

void LogPanel::LoadWorkers()
{
    // With a preset area the query is limited to gstrWkrNo, and the box is then fixed on entry 1,
    // the place of the first worker record after [不限]. Without one, the workers and the pseudo
    // workers are free to choose.
    gstrSql = QStringLiteral(" SELECT distinct wkr_no, wkr_name  FROM lib_worker ");
    if (!m_head.isEmpty())
        gstrSql += QStringLiteral(" WHERE wkr_no = ") + SqlStr(gstrWkrNo);
    gstrSql += QStringLiteral(" ORDER BY wkr_no ");
    QueryResult rows;
    if (DbSelect(gstrSql, rows) < 0) {
        ShowDbError();
        return;
    }
    cboWkr->clear();
    cboWkr->addItem(QStringLiteral("[不限]"));
    for (int r = 2; r < rows.recordCount() + 2; ++r)
        cboWkr->addItem(WorkerEntry(rows.text(r, 0), rows.text(r, 1)));
    for (const PseudoWorker &p : PseudoWorkers())
        cboWkr->addItem(QString::fromLatin1(p.code) + QStringLiteral("    ") + QString::fromUtf8(p.caption));
    cboWkr->setCurrentIndex(0);
    if (!m_head.isEmpty()) {
        cboWkr->setCurrentIndex(1);
        cboWkr->setEnabled(false);
    }
}

void LogPanel::LoadComputers()
{
    gstrSql = QStringLiteral(" SELECT distinct comp_name   FROM loca_comp_lst   ORDER BY comp_name ");
    QueryResult rows;
    if (DbSelect(gstrSql, rows) < 0) {
        ShowDbError();
        return;
    }
    cboCpt->clear();
    cboCpt->addItem(QStringLiteral("[不限]"));
    // Names are added as read, without trimming, because filter() passes the chosen text on
    // unchanged.
    for (int r = 2; r < rows.recordCount() + 2; ++r)
        cboCpt->addItem(rows.text(r, 0));
    cboCpt->setCurrentIndex(0);
}

// ---- the data boxes of the search --------------------------------------------------------------

void LogPanel::paintDataBox(int i, bool open)
{
    // A closed box is read-only, not disabled. The property holds the state that dataBoxColor
    // answers; the style sheet shows it.
    txtData[i]->setReadOnly(!open);
    txtData[i]->setProperty("backColor", open ? kOpen : kLocked);
    txtData[i]->setStyleSheet(open ? QStringLiteral("background: white;") : QStringLiteral("background: rgb(192, 192, 192);"));
}

// Answers 0 when the panel was built without data boxes.
int LogPanel::dataBoxColor(int i) const { return txtData[i] ? txtData[i]->property("backColor").toInt() : 0; }

void LogPanel::cboTypeDetail_Click()
{
    if (!txtData[0] || cboTypeDetail->currentIndex() < 0)
        return;
    // Closing, emptying and renaming all three comes first, so text typed for the previous
    // operation type cannot reach filter() under the new one.
    for (int i = 0; i < 3; ++i) {
        paintDataBox(i, false);
        txtData[i]->clear();
        lblData[i]->setText(QString::fromUtf8(kDataCaptions[i]));
    }
    if (cboTypeDetail->currentIndex() > 0)
        LoadDataCaptions(EntryCode(cboTypeDetail->currentText()));
    else
        for (int i = 0; i < 3; ++i)
            paintDataBox(i, true);
}

// Opens the boxes for which the operation type has a caption. If the first and third names are
// filled and the second is blank, boxes 0 and 2 open under those names and box 1 stays closed with
// its default caption. After a failed query or for an unknown type, all three stay closed, as the
// caller left them.
void LogPanel::LoadDataCaptions(const QString &logType)
{
    gstrSql = QStringLiteral(" SELECT distinct data_name1,data_name2,data_name3    FROM log_type    WHERE log_type = ")
        + SqlStr(logType);
    QueryResult rows;
    if (DbSelect(gstrSql, rows) < 0) {
        ShowDbError();
        return;
    }
    if (rows.recordCount() == 0)
        return;
    for (int i = 0; i < 3; ++i) {
        // Row 2 is the first record; further ones are not looked at.
        const QString name = rows.text(2, i).trimmed();
        if (name.isEmpty())
            continue;
        lblData[i]->setText(name);
        paintDataBox(i, true);
    }
}

// ---- what the queries read ---------------------------------------------------------------------

OpLogFilter LogPanel::filter() const
{
    OpLogFilter f;
    f.from = DTPicker1[0]->date().toString(QStringLiteral("yyyy-MM-dd"));
    f.to = DTPicker1[1]->date().toString(QStringLiteral("yyyy-MM-dd"));
    // Here and for the lists below, position 0 means no restriction and -1 no selection; both
    // leave the field at its default.
    if (cboType->currentIndex() > 0)
        f.area = AreaCodeOfName(cboType->currentText());
    if (cboTypeDetail->currentIndex() > 0)
        f.logType = EntryCode(cboTypeDetail->currentText());
    if (cboWkr->currentIndex() > 0)
        f.worker = EntryCode(cboWkr->currentText());
    if (cboCpt->currentIndex() > 0)
        f.computer = cboCpt->currentText();
    if (txtMarc) {
        f.marcRecNo = txtMarc->text();
        f.propNo = txtPropNo->text();
        f.certId = txtCertId->text();
        // Closed boxes were emptied in cboTypeDetail_Click, so all three can be read without
        // asking which are open.
        for (int i = 0; i < 3; ++i)
            f.data[i] = txtData[i]->text();
    }
    return f;
}

// ---- printing ----------------------------------------------------------------------------------

void LogPanel::PrintResult(controls::SpreadSheet *sheet, const QString &caption)
{
    const QString period = DTPicker1[0]->date().toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral("到")
        + DTPicker1[1]->date().toString(QStringLiteral("yyyy-MM-dd"));
    // The callback receives row before column, while the sheet takes column before row, so the two
    // are swapped.
    basLibCommon::PrtTable table = printing::GridTable(
        {.lastRow = sheet->maxRows(), .cols = sheet->maxCols(), .text = [sheet](int r, int c) { return sheet->text(c, r); }});
    // an empty result opens nothing, so it asks the server nothing either
    if (table.rowBound() < 1)
        return;
    // The table is moved into the report, so its row count has to be checked before this call.
    printing::ShowReport(
        {.table = std::move(table),
         .captions = {caption, QStringLiteral("统计时期: ") + period, QStringLiteral("工作人员：") + cboWkr->currentText(),
                      QStringLiteral("业务类型：") + cboType->currentText(),
                      QStringLiteral("操作类型：") + cboTypeDetail->currentText(), printing::WorkerLine(),
                      printing::DateLine()},
         .centred = true});
}
}
