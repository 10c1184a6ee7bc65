/*
 * Lets the user pick or create the table of gstrExpFile that takes the exported rows and, in
 * frmExp2Table, copies them there. Load, called once mode is set and before the dialog shows,
 * lists the tables and sets the starting choice. optTable_Click switches between typing a new name
 * and picking a listed one, and ChooseTable checks the name, creates the table if asked and leaves
 * it in gstrExpTable. The copy then opens the file again and writes the rows in one transaction,
 * pausing for window events, so the grid may vanish midway and closing is held off. SQLite's
 * result codes become Chinese messages on the way.
 */
#include "exports/frmExpTable.h"
#include "controls/inputhelpers.h"

#include "controls/flexgrid.h"
#include "controls/legacycontrol.h"
#include "exports/basExport.h"
#include "exports/expdb.h"
#include "exports/rowpump.h"
#include "platform/busycursor.h"
#include "platform/modal.h"
#include "platform/sound.h"
#include "runtime/basLibCommon.h"
#include "dialogs/dialogutil.h"
#include "runtime/forms.h"

#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSet>
#include <sqlite3.h>

namespace basExport {

using controls::twipsToPx;

namespace {
// Dialog height in twips while the table list shows. The list starts at pixel 106 and is this
// height less 116 pixels, so it ends 10 pixels above the lower edge.
constexpr int kTallTw = 3015;

// What the file itself refused, whatever was asked of it; empty for a refusal of the statement.
QString FileFault(int code)
{
    // The low byte of an SQLite result code is its primary code; the higher bits only refine it. A
    // failed write, SQLITE_IOERR_WRITE, is 778, and 778 & 0xff is 10, which is SQLITE_IOERR.
    switch (code & 0xff) {
    case SQLITE_PERM:
    case SQLITE_AUTH:
    case SQLITE_READONLY:
        return QStringLiteral("文件是只读的，不能写入");
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return QStringLiteral("文件正被其他程序使用");
    case SQLITE_FULL:
        return QStringLiteral("磁盘空间已满");
    case SQLITE_IOERR:
        return QStringLiteral("读写文件出错");
    case SQLITE_CANTOPEN:
        return QStringLiteral("无法打开文件");
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
        return QStringLiteral("文件已损坏或不是SQLite数据库文件");
    default:
        return QString();
    }
}

// Why the file took no new table, in words staff read; the library's own text is English.
QString NewTableFault(const ExpDb &db)
{
    switch (db.errorCode() & 0xff) {
    case SQLITE_OK:
        return db.error();  // a text of our own
    case SQLITE_ERROR:
        // SQLite gives the same general SQLITE_ERROR for a name already in use and for too many
        // columns, so only its English text tells them apart.
        if (db.error().contains(QLatin1String("already")))
            return QStringLiteral("文件中已有同名的表或索引");
        if (db.error().contains(QLatin1String("too many columns")))
            return QStringLiteral("列数超过文件允许的数目");
        return QStringLiteral("文件不接受这个表的定义");
    default: {
        // The code goes on unmasked: FileFault masks it itself, and the fallback message then
        // shows the number whole.
        const QString file = FileFault(db.errorCode());
        return file.isEmpty() ? QStringLiteral("数据库文件出错（错误码%1）").arg(db.errorCode()) : file;
    }
    }
}

// Why a row went no further, in the same words.
QString CopyFault(int code, const QString &error)
{
    switch (code & 0xff) {
    case SQLITE_OK:
        return error;  // a text of our own
    case SQLITE_ERROR: {
        // The column is what follows this phrase: from "table T has no column named AGE" the user
        // is shown AGE alone.
        static const QLatin1String noColumn("has no column named ");
        const qsizetype at = error.indexOf(noColumn);
        if (at >= 0)
            return QStringLiteral("表中没有“%1”列").arg(error.mid(at + noColumn.size()).trimmed());
        if (error.contains(QLatin1String("no such table")))
            return QStringLiteral("文件中没有这个表");
        return QStringLiteral("表不接受这一行数据");
    }
    // Refused NOT NULL and UNIQUE values both land here: their extended codes 1299 and 2067 each
    // have 19, SQLITE_CONSTRAINT, in the low byte.
    case SQLITE_CONSTRAINT:
        return QStringLiteral("这一行数据不符合表的约束（不能为空或不能重复的列）");
    case SQLITE_MISMATCH:
        return QStringLiteral("这一行数据的类型与表的列不符");
    case SQLITE_TOOBIG:
        return QStringLiteral("这一行数据过大");
    default: {
        const QString file = FileFault(code);
        return file.isEmpty() ? QStringLiteral("数据库文件出错（错误码%1）").arg(code) : file;
    }
    }
}
}

ExpTableDialog::ExpTableDialog(QWidget *parent, int shortHeightTw, const char *name)
    : QDialog(parent), m_shortHeightTw(shortHeightTw)
{
    setObjectName(QLatin1String(name));
    setWindowTitle(QStringLiteral("导出到"));
    setModal(true);
    setFixedWidth(twipsToPx(4800));
    Frame1 = new QGroupBox(this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    Frame1->setGeometry(8, 4, twipsToPx(4800) - 16, 36);
    optTable[0] = new QRadioButton(QStringLiteral("新建表"), Frame1);
    optTable[1] = new QRadioButton(QStringLiteral("现有表"), Frame1);
    for (int i = 0; i < 2; ++i) {
        optTable[i]->setObjectName(QStringLiteral("optTable_%1").arg(i));
        optTable[i]->setGeometry(12 + i * 120, 10, 110, 20);
        connect(optTable[i], &QRadioButton::clicked, this, [this, i] { optTable_Click(i); });
    }
    lblTable = new QLabel(QStringLiteral("表名"), this);
    lblTable->setGeometry(8, 50, 40, 22);
    txtTable = new QLineEdit(this);
    txtTable->setObjectName(QStringLiteral("txtTable"));
    basLibCommon::DeclareBox(txtTable, basLibCommon::BoxTakes::Text);
    txtTable->setGeometry(52, 50, twipsToPx(4800) - 60, 22);
    // cmdOK is looked up when the text changes, not when this is connected, so it may be created
    // just below. Nothing may write into txtTable before then. A name of blanks alone keeps the
    // button off.
    connect(txtTable, &QLineEdit::textChanged, this,
            [this](const QString &t) { cmdOK->setEnabled(!t.trimmed().isEmpty()); });
    cmdOK = dialogs::plainButton(QStringLiteral("确定(&O)"), this, QStringLiteral("cmdOK"));
    cmdOK->setGeometry(twipsToPx(4800) - 180, 76, 80, 24);
    cmdCancel = dialogs::plainButton(QStringLiteral("取消(&C)"), this, QStringLiteral("cmdCancel"));
    cmdCancel->setGeometry(twipsToPx(4800) - 92, 76, 80, 24);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    lstTable = new QListWidget(this);
    lstTable->setObjectName(QStringLiteral("lstTable"));
    lstTable->setGeometry(8, 106, twipsToPx(4800) - 16, twipsToPx(kTallTw) - 116);
    auto take = [this](QListWidgetItem *item) {
        if (!item)
            return;
        txtTable->setText(item->text());
        // Needed besides the textChanged handler, because setText with the text already in the box
        // emits no signal.
        cmdOK->setEnabled(true);
    };
    // A name is taken only where the worker chose a row (a click, an arrow key): Tab into the list
    // makes its first row current without choosing it, and 确定 must not write into that table.
    connect(lstTable, &QListWidget::itemSelectionChanged, this, [this, take] {
        // The selection is empty when optTable_Click clears it; the name is then left to that
        // method.
        const QList<QListWidgetItem *> chosen = lstTable->selectedItems();
        if (!chosen.isEmpty())
            take(chosen.first());
    });
    // A click on the row already selected changes no selection, so the click is listened to as
    // well. A click on another row may take the same name twice, which changes nothing.
    connect(lstTable, &QListWidget::itemClicked, this, take);
    setHeightTw(m_shortHeightTw);
}

void ExpTableDialog::setHeightTw(int tw) { setFixedHeight(twipsToPx(tw)); }

bool ExpTableDialog::Load()
{
    basLibCommon::CenterForm(this, 0);
    if (mode != 0) {
        ExpDb db;
        QStringList names;
        if (!db.OpenExclusive(gstrExpFile) || !db.Tables(&names)) {
            basLibCommon::LIB_WriteLogFile(objectName() + QStringLiteral(".Form_Load"), db.error(), 0);
            return false;
        }
        // The file is held only while it is listed; ChooseTable opens it afresh.
        db.Close();
        lstTable->addItems(names);
        optTable[1]->setEnabled(true);
        optTable[1]->setChecked(true);
        // setChecked does not emit clicked, so the handler is called by hand to set the height,
        // the list and the name box. With no tables listed it falls back to the new table choice.
        optTable_Click(1);
    } else {
        optTable[0]->setChecked(true);
        optTable[1]->setEnabled(false);
        optTable_Click(0);
    }
    // Clearing a box that is already empty emits no textChanged, so the button has to be switched
    // off here for the dialog to start without a usable OK.
    cmdOK->setEnabled(false);
    return true;
}

void ExpTableDialog::optTable_Click(int index)
{
    if (index == 1) {
        // A file without tables leaves only a new one to make. The nested call has index 0, so it
        // cannot come back into this branch.
        if (lstTable->count() == 0) {
            optTable[1]->setEnabled(false);
            optTable[0]->setChecked(true);
            optTable_Click(0);
            return;
        }
        // Read-only, so that an existing table can only be named by choosing it in the list.
        // Selection and name are both cleared, and the user must choose again after every switch.
        txtTable->setReadOnly(true);
        lstTable->setCurrentRow(-1);
        txtTable->clear();
        setHeightTw(kTallTw);
        lstTable->show();
    } else {
        txtTable->setReadOnly(false);
        txtTable->clear();
        setHeightTw(m_shortHeightTw);
        // below the short dialog's edge: Tab must not reach it and take its first name
        lstTable->hide();
    }
}

// Blanks around the name are dropped and letters raised: " orders " becomes "ORDERS". SQLite
// ignores the case of ASCII letters in names, so a listed table "orders" is still found.
QString ExpTableDialog::TableName() const { return txtTable->text().trimmed().toUpper(); }

// Name and columns are checked before the file is opened, so a Refused choice has changed nothing
// in it. For an existing table the file is not touched at all; its name is just passed on.
// gstrExpTable is set only on Ok.
ExpTableDialog::Choice ExpTableDialog::ChooseTable()
{
    const QString table = TableName();
    if (optTable[0]->isChecked()) {
        if (const QString fault = NameFault(table); !fault.isEmpty()) {
            ShowWholeError(QStringLiteral("表名“%1”不能使用: %2").arg(table, fault));
            return Choice::Refused;
        }
        QStringList titles, names;
        for (long i = 0; i < glngExpColCount; ++i) {
            titles << gudtExpCols[i].Name;
            names << ColumnName(gudtExpCols[i].Name);
        }
        if (const QString fault = ColumnsFault(names, titles); !fault.isEmpty()) {
            ShowWholeError(fault);
            return Choice::Refused;
        }
        ExpDb db;
        bool ok;
        {
            // The inner block ends the life of the wait cursor object before an error box can
            // appear.
            platform::BusyCursor wait;
            ok = db.Open(gstrExpFile) && db.CreateTextTable(table, names);
        }
        if (!ok) {
            basLibCommon::LIB_WriteLogFile(objectName() + QStringLiteral(".cmdOK_Click"), db.error(), 0);
            ShowWholeError(QStringLiteral("新建表“%1”失败：%2").arg(table, NewTableFault(db)));
            return Choice::Failed;
        }
    }
    gstrExpTable = table;
    return Choice::Ok;
}

frmExpTable::frmExpTable(QWidget *parent) : ExpTableDialog(parent, 1600, "frmExpTable")
{
    connect(cmdOK, &QPushButton::clicked, this, &frmExpTable::cmdOK_Click);
}

void frmExpTable::cmdOK_Click()
{
    if (TableName().isEmpty())
        return;
    // Refused does nothing here, so the dialog stays open with the typed name for the user to
    // correct.
    switch (ChooseTable()) {
    case Choice::Ok: accept(); break;
    case Choice::Failed: reject(); break;
    case Choice::Refused: break;
    }
}

frmExp2Table::frmExp2Table(QWidget *parent) : ExpTableDialog(parent, 1500, "frmExp2Table")
{
    prgExp = new QProgressBar(this);
    prgExp->setObjectName(QStringLiteral("prgExp"));
    prgExp->setTextVisible(false);
    prgExp->hide();
    connect(cmdOK, &QPushButton::clicked, this, &frmExp2Table::cmdOK_Click);
}

// QDialog sends Escape and the window's close button through here as well. Whoever ends a copy
// must therefore clear m_copying before calling reject, or the dialog would stay.
void frmExp2Table::reject()
{
    // No way out while rows are written: every control is off meanwhile.
    if (m_copying)
        return;
    QDialog::reject();
}

void frmExp2Table::CopyFailed(int code, const QString &description)
{
    QApplication::restoreOverrideCursor();
    // the library's own words go to the log, for whoever looks into the file
    basLibCommon::LIB_WriteLogFile(QStringLiteral("frmExp2Table.cmdOK_Click"), description, 0);
    ShowWholeError(basLibCommon::GetMsgText(QStringLiteral("ECM206")) + u'\n' + CopyFault(code, description));
    // Cleared only now, after the message, and before reject, which would otherwise return without
    // closing.
    m_copying = false;
    reject();
}

void frmExp2Table::cmdOK_Click()
{
    if (TableName().isEmpty())
        return;
    switch (ChooseTable()) {
    case Choice::Ok: break;
    case Choice::Failed: reject(); return;
    case Choice::Refused: return;
    }
    ExpDb db;
    if (!db.Open(gstrExpFile)) {
        CopyFailed(db.errorCode(), db.error());
        return;
    }
    // Set before the first pause for events, so that no close request can slip in between the
    // rows.
    m_copying = true;
    Frame1->setEnabled(false);
    cmdOK->setEnabled(false);
    cmdCancel->setEnabled(false);
    lstTable->setEnabled(false);
    txtTable->setEnabled(false);
    // The dialog grows by 300 twips first, and the bar is then laid into that new strip, measured
    // from the new height.
    setFixedHeight(height() + twipsToPx(300));
    prgExp->setGeometry(0, height() - twipsToPx(300), width(), twipsToPx(300));
    const int rows = vsfExp ? vsfExp->rows() : 0;
    // With 101 rows and iRowStart 1 the bar runs from 0 to 100, and row 51 stands at 50. qMax
    // keeps the range valid when the grid has fewer rows than iRowStart. Without a grid rows is 0
    // and the loop below is skipped.
    prgExp->setRange(0, qMax(0, rows - iRowStart));
    prgExp->setValue(0);
    prgExp->show();

    QStringList titles;
    for (long i = 0; i < glngExpColCount; ++i)
        titles << gudtExpCols[i].Name;
    // One transaction, committed at the end or after a failed row: the rows before it stay.
    if (!db.Begin()) {
        CopyFailed(db.errorCode(), db.error());
        return;
    }
    RowPump pump;
    QStringList cells;
    cells.reserve(glngExpColCount);
    for (int r = iRowStart; r < rows; ++r) {
        if (pump.due()) {
            // the bar moves when the window may paint it
            prgExp->setValue(r - iRowStart);
            pump.run();
            // vsfExp is a QPointer and turns null when the grid is destroyed, which can happen
            // while events run. It must be tested before the next use; the break leads to the
            // commit, so the rows already written are kept.
            if (!vsfExp)
                break;  // the report was closed meanwhile
        }
        if (vsfExp->rowHidden(r))
            continue;  // what the report leaves out is not written, as in the other exports
        cells.clear();
        for (long i = 0; i < glngExpColCount; ++i)
            cells << vsfExp->text(r, gudtExpCols[i].Col);
        if (!db.InsertRow(gstrExpTable, titles, cells)) {
            // Text and code are copied out before CommitIfOpen and Close work on the same object.
            // The file is closed before CopyFailed shows its box, so it is not held open while the
            // user reads.
            const QString error = db.error();
            const int code = db.errorCode();
            db.CommitIfOpen();
            db.Close();
            CopyFailed(code, error);
            return;
        }
    }
    // The loop moves the bar only at pauses, so it usually stops short of the end and is filled
    // here.
    if (vsfExp)
        prgExp->setValue(prgExp->maximum());
    if (!db.Commit()) {
        const QString error = db.error();
        const int code = db.errorCode();
        db.Close();
        CopyFailed(code, error);
        return;
    }
    db.Close();
    // Must come before the reject below, which does nothing while this is set.
    m_copying = false;
    if (!vsfExp) {
        reject();  // the report went away: what was copied stays, nothing to announce
        return;
    }
    basLibCommon::ShowMsg(QStringLiteral("I数据导出完毕!"));
    accept();
}
}
