/*
 * Lists the circulation messages kept in lt_up_error and lets staff send them to the server again
 * or delete them. One index from 0 to 2 ties everything together: the tab, its spreadsheet, the
 * error_id in kKinds, the rows in m_rows and the page uploaded to. LoadUpErrors fills the grids
 * and m_rows in the same order, and both upload and deletion find the database row through m_rows.
 * After their work they load again, so the lists show what is still in the table.
 */
#include "readerid/frmUpLend.h"

#include "controls/spreadsheet.h"
#include "desk/deskglobals.h"
#include "readerid/universalcard.h"
#include "runtime/basLibCommon.h"
#include "dialogs/dialogutil.h"
#include "dialogs/windowkit.h"
#include "runtime/raisederror.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

using namespace basLibCommon;
using controls::SpreadSheet;

namespace {
// In tab order: loans, returns, fines. Changing the order here means changing the tabs, listOfTab
// and the pages in cmdUp_Click as well.
const QString kKinds[3] = {basLTFunc::UpErrorLend, basLTFunc::UpErrorRet, basLTFunc::UpErrorFine};

SpreadSheet *makeList(QWidget *parent, const char *name)
{
    auto *spd = new SpreadSheet(parent);
    spd->setObjectName(QString::fromLatin1(name));
    spd->setMaxCols(2);
    spd->setMaxRows(0);
    spd->setText(1, 0, QStringLiteral("日期"));
    spd->setText(2, 0, QStringLiteral("信息"));
    spd->setColWidth(1, 14);
    spd->setColWidth(2, 80);
    // Several rows can be selected at once, which cmdDel_Click relies on.
    spd->setOperationMode(SpreadSheet::ModeExtendedSelect);
    return spd;
}
}

frmUpLend::frmUpLend(QWidget *parent) : QDialog(parent, dialogs::noCloseBoxFlags())
{
    setObjectName(QStringLiteral("frmUpLend"));
    setWindowTitle(QStringLiteral("澜州省通用借书证（Yunlanka）流通信息上载"));
    tabGeneralLT = new QTabWidget(this);
    tabGeneralLT->setObjectName(QStringLiteral("tabGeneralLT"));
    spdLend = makeList(this, "spdLend");
    spdRet = makeList(this, "spdRet");
    spdFine = makeList(this, "spdFine");
    tabGeneralLT->addTab(spdLend, QStringLiteral("借书日志上载"));
    tabGeneralLT->addTab(spdRet, QStringLiteral("还书日志上载"));
    tabGeneralLT->addTab(spdFine, QStringLiteral("罚款日志上载"));
    cmdUp = dialogs::plainButton(QStringLiteral("上载(&U)"), this, QStringLiteral("cmdUp"));
    cmdDel = dialogs::plainButton(QStringLiteral("删除(&D)"), this, QStringLiteral("cmdDel"));
    cmdExit = dialogs::plainButton(QStringLiteral("退出(&X)"), this, QStringLiteral("cmdExit"));
    inetGeneral = new basLTFunc::InetControl(this);
    inetGeneral->setObjectName(QStringLiteral("inetGeneral"));

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdUp);
    buttons->addWidget(cmdDel);
    buttons->addWidget(cmdExit);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(tabGeneralLT, 1);
    layout->addLayout(buttons);
    resize(9600 / 15, 6000 / 15);

    connect(cmdUp, &QPushButton::clicked, this, &frmUpLend::cmdUp_Click);
    connect(cmdDel, &QPushButton::clicked, this, &frmUpLend::cmdDel_Click);
    connect(cmdExit, &QPushButton::clicked, this, &frmUpLend::cmdExit_Click);
    connect(tabGeneralLT, &QTabWidget::currentChanged, this, &frmUpLend::updateButtons);
    for (SpreadSheet *spd : {spdLend, spdRet, spdFine})
        connect(spd, &SpreadSheet::selectionChanged, this, &frmUpLend::updateButtons);

    CenterForm(this, 0);
    // Needs the three grids and the buttons to exist, since it fills the former and ends in
    // updateButtons.
    LoadUpErrors();
    tabGeneralLT->setCurrentIndex(0);
    updateButtons();
}

// The null for any other index, such as the -1 of a tab widget without a current tab, is what
// callers test for.
SpreadSheet *frmUpLend::listOfTab(int tab) const
{
    switch (tab) {
    case 0: return spdLend;
    case 1: return spdRet;
    case 2: return spdFine;
    default: return nullptr;
    }
}

// Upload works on the whole tab and needs only a row to be there; deletion works on the selection
// and needs at least one selected row.
void frmUpLend::updateButtons()
{
    SpreadSheet *spd = listOfTab(tabGeneralLT->currentIndex());
    cmdUp->setEnabled(spd && spd->maxRows() > 0);
    cmdDel->setEnabled(spd && spd->selectedRowCount() > 0);
}

void frmUpLend::LoadUpErrors()
{
    // All three queries must succeed before any list is replaced, so a database error leaves the
    // grids and m_rows as they were and still matching.
    QueryResult fresh[3];
    for (int k = 0; k < 3; ++k) {
        // The column order matters: the code reads error_string as 1, error_date as 2 and rowid as
        // 3.
        gstrSql = QStringLiteral(" SELECT error_id,error_string,error_date,rowid ") + QStringLiteral(" FROM lt_up_error ")
            + QStringLiteral(" WHERE error_id = ") + SqlStr(kKinds[k]) + QStringLiteral(" ORDER BY error_date,rowid ");
        if (DbSelect(gstrSql, fresh[k]) < 0) {
            ShowDbError();
            return;
        }
    }
    for (int k = 0; k < 3; ++k) {
        m_rows[k] = fresh[k];
        SpreadSheet *spd = listOfTab(k);
        spd->setMaxRows(0);
        spd->setMaxRows(m_rows[k].recordCount());
        for (int i = 0; i < m_rows[k].recordCount(); ++i) {
            // Records in a QueryResult start at row 2 and grid rows at 1, so record i = 0 is read
            // from row 2 and shown in row 1.
            spd->setText(1, i + 1, m_rows[k].text(i + 2, 2));
            spd->setText(2, i + 1, m_rows[k].text(i + 2, 1));
        }
    }
    updateButtons();
}

// Sends each row of the current tab, selected or not, in a transaction of its own, so one refused
// row does not undo those already accepted.
void frmUpLend::cmdUp_Click()
{
    const int tab = tabGeneralLT->currentIndex();
    if (ShowMsg(QStringLiteral("QCF010") + tabGeneralLT->tabText(tab)) == 2)
        return;
    static const QString pages[3] = {basLTFunc::GeneralPageForceLend, basLTFunc::GeneralPageRet,
                                     basLTFunc::GeneralPageDeal};
    // Guards the arrays below, which have three entries each.
    if (tab < 0 || tab > 2) {
        LoadUpErrors();
        ShowMsg(QStringLiteral("ICM002"));
        return;
    }
    // A copy, so the loop keeps its own rows whatever happens to m_rows meanwhile.
    const QueryResult rows = m_rows[tab];
    for (int i = 0; i < rows.recordCount(); ++i) {
        const QString stored = rows.text(i + 2, 1);
        DbBeginTrans();
        // Deleting first keeps the row locked while it is sent, so a second desk uploading at the same
        // time waits and then finds it gone instead of sending it twice.
        QueryResult gone;
        gstrSql = QStringLiteral(" DELETE FROM lt_up_error WHERE rowid = ") + SqlStr(rows.text(i + 2, 3))
            + QStringLiteral(" AND error_id = ") + SqlStr(kKinds[tab]) + QStringLiteral(" RETURNING rowid");
        if (DbSelect(gstrSql, gone) < 0) {
            RollbackAndReport();
            continue;
        }
        // No row came back, so it was already removed elsewhere; it is skipped without a message.
        if (gone.recordCount() == 0) {
            DbRollback();
            continue;
        }
        // Fine rows are stored already encoded.
        const QString encoded = tab == 2 ? stored : basLTFunc::URLEncode(stored);
        if (inetGeneral->StillExecuting()) {
            // The rollback puts back the row deleted just above, since it was not sent.
            DbRollback();
            ShowMsg(QStringLiteral("E网络忙,上载失败"));
            return;
        }
        QString answer;
        try {
            answer = inetGeneral->OpenURL(basLTFunc::GeneralUrl(pages[tab], encoded));
        } catch (const RaisedError &e) {
            // An error page is an answer, one that is no message: a network fault for this row alone.
            // Without any answer the server is out of reach, and the other rows would only wait for
            // the same time-out.
            if (e.number() != basLTFunc::InetControl::ErrHttpStatus) {
                DbRollback();
                basLTFunc::InetControl::ReportError(e);
                LoadUpErrors();
                return;
            }
        }
        const basLTFunc::GeneralReply reply = basLTFunc::ParseGeneralReply(answer);
        // Only status "1" makes the deletion permanent. Any other outcome rolls it back, and the
        // row stays for a later attempt.
        if (reply.status == QLatin1String("1")) {
            if (DbCommitTrans() < 0)
                ShowDbError();
            continue;
        }
        DbRollback();
        // Status "0" is a refusal with the server's own reason; anything else is reported as a
        // network fault.
        ShowMsg(QStringLiteral("E上载失败!\r\n")
                + (reply.status == QLatin1String("0") ? reply.text : QStringLiteral("网络故障")));
    }
    LoadUpErrors();
    ShowMsg(QStringLiteral("ICM002"));
}

void frmUpLend::cmdDel_Click()
{
    if (ShowMsg(QStringLiteral("QCM003")) == 2)
        return;
    const int tab = tabGeneralLT->currentIndex();
    if (SpreadSheet *spd = listOfTab(tab)) {
        // A reference into m_rows, so the reload has to wait until the loop is done.
        const QueryResult &rows = m_rows[tab];
        for (int row = 1; row <= spd->maxRows() && row <= rows.recordCount(); ++row) {
            if (!spd->rowSelected(row))
                continue;
            // Grid row 1 belongs to record row 2, hence row + 1.
            gstrSql = QStringLiteral(" DELETE FROM lt_up_error WHERE rowid = ") + SqlStr(rows.text(row + 1, 3))
                + QStringLiteral(" AND error_id = ") + SqlStr(kKinds[tab]);
            if (LIB_DB_Execute(gstrSql) < 0) {
                // A failed row is reported and the loop carries on with the remaining selected
                // rows.
                DbRollback();
                ShowDbError();
            }
        }
    }
    LoadUpErrors();
}

// Only hides the window, which ends the modal run; ShowModal then unloads it.
void frmUpLend::cmdExit_Click()
{
    setResult(QDialog::Rejected);
    hide();
}

void frmUpLend::reject() { cmdExit_Click(); }

void frmUpLend::ShowModal(QWidget *owner)
{
    frmUpLend *w = instance();
    if (owner)
        w->setWindowIcon(owner->windowIcon());
    dialogs::runOwned(w, owner);
    // Unloading makes the next opening build the window anew, and its constructor reads the table
    // again.
    if (exists())
        unload();
}
