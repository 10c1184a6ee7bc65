/*
 * Lets the operator type a new due date for one loan and stores it. cmdOK_Click leads the way: it
 * builds the key of the loan, brings the typed date into one form, checks it, asks for
 * confirmation and calls saveExtension, which does the database work in one transaction. The text
 * boxes are not just display, since the SQL and the log entry are built from their contents, so
 * they must be filled before OK is used. The statement and log values also pass through shared
 * gstr variables.
 */
#include "dialogs/frmSimDelay.h"

#include "controls/legacycontrol.h"
#include "runtime/basCodeFunc.h"
#include "runtime/basLibCommon.h"
#include "dialogs/dialogutil.h"
#include "controls/inputhelpers.h"
#include "runtime/textutil.h"

#include <QDate>
#include <QDateTime>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace basLibCommon;

frmSimDelay::frmSimDelay(QWidget *parent) : QDialog(parent, dialogs::noCloseBoxFlags())
{
    setObjectName(QStringLiteral("frmSimDelay"));
    setWindowTitle(QStringLiteral("单本临时延期"));
    // caption and box of each place: (row, column) of the two-column panel
    const struct {
        // Index into lblDelay and txtDelay, which is not the order on the screen: box 3 stands at
        // the top left and box 2 at the bottom right.
        int box;
        const char *caption;
        int row, col;
    } places[] = {
        {3, "证  件  号：", 0, 0}, {4, "姓      名：", 0, 1}, {5, "图书条码号：", 1, 0},
        {0, "原借书日期：", 1, 1}, {1, "原应还日期：", 2, 0}, {2, "新应还日期：", 2, 1},
    };
    auto *grid = new QGridLayout;
    for (const auto &p : places) {
        lblDelay[p.box] = new QLabel(QString::fromUtf8(p.caption), this);
        controls::nameControls({{lblDelay[p.box], "lblDelay"}}, p.box);
        txtDelay[p.box] = new QLineEdit(this);
        txtDelay[p.box]->setObjectName(QStringLiteral("txtDelay%1").arg(p.box));
        // Each place takes two grid columns: col 1 puts its caption in grid column 2 and its box
        // in grid column 3.
        grid->addWidget(lblDelay[p.box], p.row, p.col * 2);
        grid->addWidget(txtDelay[p.box], p.row, p.col * 2 + 1);
        // a lend date with its time ("yyyy-mm-dd hh:mm:ss") shows whole, not cut at the left
        txtDelay[p.box]->setMinimumWidth(txtDelay[p.box]->fontMetrics().horizontalAdvance(QStringLiteral("0000-00-00 00:00:00")) + 24);
        if (p.box != 2) {
            txtDelay[p.box]->setReadOnly(true);
            // a line edit paints its Base colour, whatever its background role
            QPalette face = txtDelay[p.box]->palette();
            face.setColor(QPalette::Base, face.color(QPalette::Button));
            txtDelay[p.box]->setPalette(face);
        }
    }
    txtDelay[2]->setStyleSheet(QStringLiteral("color: rgb(255, 0, 0)"));
    txtDelay[2]->setToolTip(QStringLiteral("YYYY-MM-DD"));
    FilterMaskedKeys(txtDelay[2], QStringLiteral("####-##-##"));
    cmdOK = dialogs::plainButton(QStringLiteral("确定"), this, QStringLiteral("cmdOK"));
    cmdExit = dialogs::plainButton(QStringLiteral("取消"), this, QStringLiteral("cmdExit"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdExit);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttons);
    resize(6300 / 15, 1755 / 15 + 40);
    connect(cmdOK, &QPushButton::clicked, this, &frmSimDelay::cmdOK_Click);
    connect(cmdExit, &QPushButton::clicked, this, &frmSimDelay::cmdExit_Click);
    CenterForm(this, 0);
    blnOK = false;
}

void frmSimDelay::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // the only box that takes typing; the others are locked
    txtDelay[2]->setFocus();
    txtDelay[2]->selectAll();
}

// Ten characters are taken as a date alone. A longer text is tried first in the stored form and
// then with a space, so "2024-03-05 14:30:00" becomes "2024-03-0514:30:00". Text that fits neither
// form comes back trimmed but otherwise unchanged.
QString frmSimDelay::LendDateKey(const QString &box0)
{
    const QString text = box0.trimmed();
    if (text.size() == 10)
        return FormatDateStr(text, QStringLiteral("yyyy-mm-dd"));
    for (const char *form : {"yyyy-MM-ddhh:mm:ss", "yyyy-MM-dd hh:mm:ss"}) {
        const QDateTime dt = QDateTime::fromString(text, QString::fromLatin1(form));
        if (dt.isValid())
            return dt.toString(QStringLiteral("yyyy-MM-ddhh:mm:ss"));
    }
    return text;
}

void frmSimDelay::cmdExit_Click()
{
    blnOK = false;
    setResult(QDialog::Rejected);
    hide();
}

void frmSimDelay::cmdOK_Click()
{
    const QString lendKey = LendDateKey(txtDelay[0]->text());
    // The result goes back into the box because saveExtension reads the box again for the update
    // and the log; all of them then use the text that was checked.
    txtDelay[2]->setText(FormatDateStr(txtDelay[2]->text(), QStringLiteral("yyyy-mm-dd")));
    const QString newDue = txtDelay[2]->text();
    // Dates written yyyy-mm-dd sort as text in calendar order, so a string comparison is enough.
    // left(10) drops the time: a loan of "2024-03-0514:30:00" accepts 2024-03-05 as its new due
    // date and refuses 2024-03-04.
    if (!basLibCommon::DayOfText(newDue).isValid() || newDue < lendKey.left(10)) {
        ShowMsg(QStringLiteral("ECM202"));
        txtDelay[2]->setFocus();
        return;
    }
    // Nothing has been written so far, so the answer 2 can simply return and leave the dialog
    // open.
    if (ShowMsg(QStringLiteral("QCF006")) == 2)
        return;
    // saveExtension has already shown the reason for its failure, so no second message is needed.
    if (!saveExtension(lendKey))
        return;
    ShowMsg(QStringLiteral("ISC103"));
    blnOK = true;
    setResult(QDialog::Accepted);
    hide();
}

// Reads the copy's prop_no by its bar code, moves the loan's due date, writes the log entry and
// commits. Each failure is shown to the operator before false is returned, and those ahead of the
// commit roll back first.
bool frmSimDelay::saveExtension(const QString &lendKey)
{
    DbBeginTrans();
    QueryResult copy;
    gstrSql = QStringLiteral(" select marc_rec_no,location,prop_no from item ") + QStringLiteral(" where bar_code = ")
        + SqlStr(txtDelay[5]->text());
    if (DbSelect(gstrSql, copy) < 0) {
        DbRollback();
        ShowDbError();
        return false;
    }
    const QString marcRecNo = copy.text(2, 0), location = copy.text(2, 1), propNo = copy.text(2, 2);

    // Exactly one loan must move: a stale grid row (returned, renewed or another reader's copy)
    // changes nothing and is refused instead of being reported as saved.
    QueryResult changed;
    // The trailing % lets a key without a time match: "2024-03-05%" finds a loan stored as
    // "2024-03-0514:30:00". cert_id and prop_no narrow the match to this reader and this copy.
    gstrSql = QStringLiteral(" update lend_lst set norm_ret_date = ") + SqlStr(txtDelay[2]->text())
        + QStringLiteral(" where cert_id = ") + SqlStr(txtDelay[3]->text()) + QStringLiteral(" and lend_date like ")
        + SqlStr(lendKey + u'%') + QStringLiteral(" and prop_no = ") + SqlStr(propNo)
        + QStringLiteral(" returning prop_no");
    // The update runs through DbSelect because its returning clause yields one row per changed
    // loan, and the check below counts these rows.
    if (DbSelect(gstrSql, changed) < 0) {
        DbRollback();
        ShowDbError();
        return false;
    }
    // By now the update has taken effect inside the transaction, so a count of 0 or 2 has to be
    // rolled back, not just reported.
    if (changed.recordCount() != 1) {
        DbRollback();
        ShowMsg(QStringLiteral("E该借阅记录已不存在，延期未保存!"));
        return false;
    }

    gstrLogType = QStringLiteral("41005");
    gstrLogMarcRecNo = marcRecNo;
    gstrLogPropNo = propNo;
    gstrLogCertId = txtDelay[3]->text();
    gstrLogData1 = basCodeFunc::GetLocationName(location);
    gstrLogData2 = txtDelay[1]->text() + QStringLiteral(" to ") + txtDelay[2]->text();
    // The log variables live outside this class; without clearing, a value from an earlier entry
    // could be written into this one.
    gstrLogData3.clear();
    // the change is stored only together with its log entry
    if (WriteOperLog(gstrLogType, gstrLogMarcRecNo, gstrLogPropNo, gstrLogCertId, gstrLogData1, gstrLogData2,
                     gstrLogData3)
        < 0) {
        DbRollback();
        ShowDbError();
        return false;
    }
    if (DbCommitTrans() < 0) {
        ShowDbError();
        return false;
    }
    return true;
}
