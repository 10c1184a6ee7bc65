/*
 * Asks where an export goes and leaves the answer in gstrExpFile and gstrExpTable, which are set
 * just before a dialog is accepted. The two file dialogs share takeDatabaseFile, which creates a
 * new database or takes the path of an existing one. frmExpAccessTable works on the file already
 * in gstrExpFile, so a file must have been chosen before it is used. Input that can be corrected
 * leaves a dialog open, while a failure to create the file or table closes it through Failed.
 */
#include "exports/frmExpTargets.h"
#include "controls/inputhelpers.h"

#include "exports/basExport.h"
#include "exports/expdb.h"
#include "platform/busycursor.h"
#include "runtime/basLibCommon.h"
#include "runtime/forms.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

namespace basExport {

namespace {

const QString kDbFilter = QStringLiteral("SQLite数据库文件(*.db)|*.db");

// Cancel is connected here, but OK is returned unconnected: each dialog ties it to its own
// cmdOK_Click. The row must lie below the options, which take rows from 0 up.
QPushButton *addButtons(QDialog *d, QGridLayout *grid, int row, QPushButton **cancel)
{
    auto *ok = new QPushButton(QStringLiteral("确定(&O)"), d);
    ok->setObjectName(QStringLiteral("cmdOK"));
    // Makes Enter press OK.
    ok->setDefault(true);
    *cancel = new QPushButton(QStringLiteral("取消(&C)"), d);
    (*cancel)->setObjectName(QStringLiteral("cmdCancel"));
    grid->addWidget(ok, row, 0);
    grid->addWidget(*cancel, row, 1);
    QObject::connect(*cancel, &QPushButton::clicked, d, &QDialog::reject);
    return ok;
}

// The index is both the grid row and the end of the object name: "optFile" with 1 gives optFile_1
// in row 1. Radio buttons with the same parent exclude each other in Qt, so no button group is
// needed.
QRadioButton *option(QDialog *d, QGridLayout *grid, const char *name, int index, const QString &caption)
{
    auto *b = new QRadioButton(caption, d);
    b->setObjectName(QStringLiteral("%1_%2").arg(QLatin1String(name)).arg(index));
    grid->addWidget(b, index, 0, 1, 2);
    return b;
}

// A failure of OK: its description whole, the pointer back, the dialog closed without a choice.
void Failed(QDialog *d, const QString &description)
{
    QApplication::restoreOverrideCursor();
    ShowWholeError(description);
    d->reject();
}

// Asks for the database file (a new one is created); the path goes to gstrExpFile and the dialog
// closes. Cancelled or failed, the dialog stays open.
void takeDatabaseFile(QDialog *d, bool createNew)
{
    // The same save dialog serves for a new and an existing file. An existing one is not opened
    // here, so a file that is no database shows up only when a later step opens it.
    const QString path = AskSaveFile(d, {QStringLiteral("保存结果集"), QString(), kDbFilter, QStringLiteral("db")}).trimmed();
    if (path.isEmpty())
        return;
    if (createNew) {
        QString error;
        bool ok;
        {
            // The inner block ends the life of the wait cursor object before Failed can show its
            // message.
            platform::BusyCursor wait;
            ok = ExpDb::Create(path, &error);
        }
        if (!ok)
            return Failed(d, error);
    }
    gstrExpFile = path;
    d->accept();
}
}

frmExpAccessFile::frmExpAccessFile(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmExpAccessFile"));
    setWindowTitle(QStringLiteral("保存到"));
    auto *grid = new QGridLayout(this);
    optFile[0] = option(this, grid, "optFile", 0, QStringLiteral("新建SQLite数据库文件"));
    optFile[1] = option(this, grid, "optFile", 1, QStringLiteral("现存SQLite数据库文件"));
    optFile[0]->setChecked(true);
    cmdOK = addButtons(this, grid, 2, &cmdCancel);
    connect(cmdOK, &QPushButton::clicked, this, &frmExpAccessFile::cmdOK_Click);
    basLibCommon::CenterForm(this, 0);
}

void frmExpAccessFile::cmdOK_Click()
{
    // Only two options exist, so the first one unchecked means an existing file.
    takeDatabaseFile(this, optFile[0]->isChecked());
}

frmExp2File::frmExp2File(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmExp2File"));
    setWindowTitle(QStringLiteral("保存到"));
    auto *grid = new QGridLayout(this);
    optFile[0] = option(this, grid, "optFile", 0, QStringLiteral("新建SQLite数据库文件"));
    optFile[1] = option(this, grid, "optFile", 1, QStringLiteral("现存SQLite数据库文件"));
    optFile[2] = option(this, grid, "optFile", 2, QStringLiteral("文本文件"));
    optFile[0]->setChecked(true);
    cmdOK = addButtons(this, grid, 3, &cmdCancel);
    connect(cmdOK, &QPushButton::clicked, this, &frmExp2File::cmdOK_Click);
    basLibCommon::CenterForm(this, 0);
}

void frmExp2File::cmdOK_Click()
{
    if (optFile[2]->isChecked()) {
        const QString path = AskSaveFile(
            this, {QStringLiteral("保存结果集到文本文件"), QString(), QStringLiteral("文本文件(*.txt)|*.txt"), QStringLiteral("txt")});
        if (path.isEmpty())
            return;
        // Only the answer 1 goes on with a file that exists; any other returns to the open dialog.
        // Nothing is written here, the path is just handed over.
        if (QFile::exists(path) && basLibCommon::ShowMsg(QStringLiteral("WCF011")) != 1)
            return;
        gstrExpFile = path;
        accept();
        return;
    }
    // The text option has returned above, so the first option alone now tells a new database from
    // an existing one.
    takeDatabaseFile(this, optFile[0]->isChecked());
}

frmExpAccessTable::frmExpAccessTable(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmExpAccessTable"));
    setWindowTitle(QStringLiteral("导出到"));
    auto *grid = new QGridLayout(this);
    optTable[0] = option(this, grid, "optTable", 0, QStringLiteral("新建表"));
    optTable[1] = option(this, grid, "optTable", 1, QStringLiteral("现存表"));
    optTable[0]->setChecked(true);
    Label1 = new QLabel(QStringLiteral("表名"), this);
    grid->addWidget(Label1, 2, 0);
    txtTable = new QLineEdit(this);
    txtTable->setObjectName(QStringLiteral("txtTable"));
    basLibCommon::DeclareBox(txtTable, basLibCommon::BoxTakes::Text);
    grid->addWidget(txtTable, 2, 1);
    cboTable = new QComboBox(this);
    cboTable->setObjectName(QStringLiteral("cboTable"));
    grid->addWidget(cboTable, 3, 1);
    // setChecked above emits no clicked signal and so does not run optTable_Click. Hiding the list
    // here makes the starting state match the first option, with only the name box showing.
    cboTable->hide();
    cmdOK = addButtons(this, grid, 4, &cmdCancel);
    for (int i = 0; i < 2; ++i)
        connect(optTable[i], &QRadioButton::clicked, this, [this, i] { optTable_Click(i); });
    connect(cmdOK, &QPushButton::clicked, this, &frmExpAccessTable::cmdOK_Click);
    basLibCommon::CenterForm(this, 0);
}

// Shows either the name box or the list of tables, never both. The list is read from the file only
// when the second option is clicked.
void frmExpAccessTable::optTable_Click(int index)
{
    if (index == 0) {
        cboTable->hide();
        txtTable->show();
        return;
    }
    cboTable->show();
    txtTable->hide();
    // Filled anew at every click, so a table made meanwhile shows and none shows twice.
    cboTable->clear();
    ExpDb db;
    QStringList names;
    // After a failure the list stays empty, its current index is -1, and cmdOK_Click then does
    // nothing until the user chooses otherwise.
    if (!db.Open(gstrExpFile) || !db.Tables(&names)) {
        ShowWholeError(db.error());
        return;
    }
    cboTable->addItems(names);
    cboTable->setCurrentIndex(names.isEmpty() ? -1 : 0);
}

void frmExpAccessTable::cmdOK_Click()
{
    if (optTable[1]->isChecked()) {
        if (cboTable->currentIndex() < 0)
            return;
        // An existing name is passed on as the file spells it, unlike a new one, which is raised
        // to capitals below.
        gstrExpTable = cboTable->currentText();
        accept();
        return;
    }
    // " stock " becomes "STOCK"; a name of blanks alone becomes empty and leaves the dialog open
    // without a message.
    const QString table = txtTable->text().trimmed().toUpper();
    if (table.isEmpty())
        return;
    if (const QString fault = NameFault(table); !fault.isEmpty()) {
        ShowWholeError(QStringLiteral("表名“%1”不能使用: %2").arg(table, fault));
        return;
    }
    QStringList names;
    for (long i = 0; i < glngExpColCount; ++i)
        names << gudtExpCols[i].Name;
    // Both checks come before the file is opened, so a refused name or column leaves the file as
    // it was and the dialog open.
    if (const QString fault = ColumnsFault(names); !fault.isEmpty()) {
        ShowWholeError(fault);
        return;
    }
    ExpDb db;
    bool ok;
    {
        platform::BusyCursor wait;
        // CreateTextTable runs only if Open succeeded, so db.error() describes whichever step
        // failed.
        ok = db.Open(gstrExpFile) && db.CreateTextTable(table, names);
    }
    if (!ok)
        return Failed(this, db.error());
    // Set only once the table exists, so a failed attempt leaves the former name in place.
    gstrExpTable = table;
    accept();
}
}
