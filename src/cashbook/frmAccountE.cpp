/*
 * Shows the overdue-fine records behind one or several cash-book bills and turns the marked ones
 * into receipt slips. Construction picks the captions by kind and loads at once: subShowBill
 * strips the bill's suffix letter, runs billQuery and fills the boxes for a lone record or the
 * grid for several. The SELECT list, the labels and the row texts share one order of 26 positions
 * counted from 0, while grid columns count from 1. receiptTable depends on that shift, so a change
 * of column order has to be carried through all of these places.
 */
#include "cashbook/frmAccountE.h"

#include "controls/spreadsheet.h"
#include "printing/printwindows.h"
#include "runtime/basLibCommon.h"
#include "runtime/db.h"
#include "dialogs/dialogutil.h"
#include "runtime/marc/MarcRecord.h"
#include "runtime/marc/marcdisplay.h"
#include "runtime/printtable.h"

#include <QHBoxLayout>
#include <QPushButton>

using namespace basLibCommon;

namespace cashbook {

namespace {
BillDetail::Layout fineLayout()
{
    BillDetail::Layout l;
    l.labels = QStringList{"证 件 号", "姓    名", "读者类型", "单    位", "借书日期", "计时单位", "还书日期",
                           "应还日期", "续借日期", "续借次数", "催还日期", "催还次数", "适用规则", "财 产 号",
                           "题    名", "责 任 者", "出 版 社", "索 书 号", "馆 藏 地", "实际交款额", "应交款额",
                           "交款日期", "票 据 号", "经 手 人", "说    明", "读者条码号"};
    l.headers = l.labels;
    // The numbers are label positions from 0. Position 25, the reader barcode, is last in the
    // query but is shown in the group of the copy's data.
    l.groups = {{0, 1, 2, 3}, {4, 5, 6, 7, 8, 9, 10, 11, 12}, {13, 14, 15, 16, 17, 18, 25}, {19, 20, 21, 22, 23, 24}};
    l.valueBoxes = {14, 15, 16};
    l.listTitle = QStringLiteral("帐目清单");
    return l;
}

// ITEM.marc_rec_no is selected four times to hold positions 14 to 17, which the callers overwrite
// with title, author, publisher and call number. The joins are inner ones, so a fine whose reader,
// reader type, copy or location has no matching row drops out of the result.
QString billQuery(const QString &bill)
{
    return QStringLiteral(
               " SELECT EXCEED_FINE_LST.cert_id, READER.name, READER_TYPE.redr_type_name, READER.dept, "
               "        EXCEED_FINE_LST.lend_date, EXCEED_FINE_LST.time_unit, EXCEED_FINE_LST.ret_date, "
               "        EXCEED_FINE_LST.norm_ret_date, EXCEED_FINE_LST.renew_date, EXCEED_FINE_LST.renew_times, "
               "        EXCEED_FINE_LST.asback_date, EXCEED_FINE_LST.asback_times, EXCEED_FINE_LST.rule_no_f, "
               "        EXCEED_FINE_LST.prop_no, ITEM.marc_rec_no, ITEM.marc_rec_no, ITEM.marc_rec_no, ITEM.marc_rec_no, "
               "        LOCATION_LST.location_name, EXCEED_FINE_LST.real_fine_amt, EXCEED_FINE_LST.fine_amt, "
               "        EXCEED_FINE_LST.fine_date, EXCEED_FINE_LST.bill_no, EXCEED_FINE_LST.resp_wkr, EXCEED_FINE_LST.remark, reader.code08 "
               " FROM   EXCEED_FINE_LST,READER,READER_TYPE,ITEM,LOCATION_LST "
               " WHERE  EXCEED_FINE_LST.cert_id = READER.cert_id "
               " AND    READER.redr_type_code = READER_TYPE.redr_type_code "
               " AND    EXCEED_FINE_LST.prop_no = ITEM.prop_no "
               " AND    EXCEED_FINE_LST.location_f = LOCATION_LST.location "
               " AND    EXCEED_FINE_LST.bill_no = ")
        + SqlStr(bill);
}

QStringList rowTexts(const QueryResult &rows, int r)
{
    QStringList texts;
    // The bound has to equal the number of selected columns. r is a result row, and the first
    // record is in row 2.
    for (int i = 0; i < 26; ++i)
        texts << rows.text(r, i);
    return texts;
}
}

QString frmAccountE::FineBill(const QString &cashBookBill)
{
    QString bill = cashBookBill;
    // One letter at most is cut and the test is case-sensitive: "1024E" becomes "1024", "1024EF"
    // becomes "1024E".
    if (bill.endsWith(u'E') || bill.endsWith(u'C') || bill.endsWith(u'F'))
        bill.chop(1);
    return bill;
}

frmAccountE::frmAccountE(QWidget *parent, const QString &kind, const QStringList &billNos)
    : BillDetail(parent, fineLayout()), exceed(kind)
{
    setObjectName(QStringLiteral("frmAccountE"));
    cmdPrtBill = dialogs::plainButton(QStringLiteral("打印单据"), this, QStringLiteral("cmdPrtBill"));
    buttonRow->addWidget(cmdPrtBill);
    connect(cmdPrtBill, &QPushButton::clicked, this, &frmAccountE::cmdPrtBill_Click);
    // A kind other than "Ein" is treated as waived: it gets those captions and its print button
    // stays hidden.
    const bool paid = exceed == QStringLiteral("Ein");
    setCaptions(paid ? QStringLiteral("超期违约金明细") : QStringLiteral("超期免交明细"),
                paid ? QStringLiteral("超期违约金") : QStringLiteral("超期免交"));
    cmdPrtBill->setVisible(paid);
    subShowBill(billNos);
}

void frmAccountE::appendBill(const QueryResult &rows, const QString &bill)
{
    // Loads the brief texts for the copies of this bill into the shared gudtMarcBrief in one
    // query; the loop below then looks them up by record number.
    basBMFunc::GetBriefMarcInfo(QStringLiteral(" SELECT ITEM.marc_rec_no ") + QStringLiteral(" FROM   EXCEED_FINE_LST,ITEM ")
                                    + QStringLiteral(" WHERE  EXCEED_FINE_LST.prop_no = ITEM.prop_no ")
                                    + QStringLiteral(" AND    EXCEED_FINE_LST.bill_no = ") + SqlStr(bill),
                                0);
    for (int r = 2; r < rows.recordCount() + 2; ++r) {
        QStringList texts = rowTexts(rows, r);
        // Position 15 still holds the record number here, so the lookup has to come before the
        // author overwrites it. value() yields a default entry for an index outside the list.
        const basBMFunc::MarcBrief &brief = basBMFunc::gudtMarcBrief.value(int(basBMFunc::FindMarcBrief(texts[15])));
        texts[14] = brief.Title;
        texts[15] = brief.Author;
        texts[16] = brief.Publisher;
        texts[17] = brief.CallNo;
        appendRow(texts);
    }
}

void frmAccountE::subShowBill(const QStringList &billNos)
{
    spd->setMaxRows(0);
    if (billNos.size() == 1) {
        const QString bill = FineBill(billNos.first());
        QueryResult rows;
        if (!select(billQuery(bill), rows))
            return;
        // One record opens the boxes and several open the list; with none, neither view is chosen
        // and the grid stays empty.
        if (rows.recordCount() == 1) {
            showDetail();
            QStringList texts = rowTexts(rows, 2);
            const basBMFunc::MarcRecord rec = basBMFunc::ReadMarcRecord(texts[15]);
            const int kinds[] = {0, 1, 3, 4};
            for (int i = 0; i < 4; ++i)
                texts[14 + i] = basBMFunc::GetMarcTitle(rec, kinds[i]);
            texts[19] = Money::of(rows.at(2, 19)).text();
            texts[20] = Money::of(rows.at(2, 20)).text();
            fillBoxes(texts);
            // The record goes into the grid as well, because receiptTable reads grid rows and not
            // the boxes.
            appendRow(texts);
        } else if (rows.recordCount() > 1) {
            showList(false, true);
            appendBill(rows, bill);
        }
    } else {
        for (const QString &cashBookBill : billNos) {
            const QString bill = FineBill(cashBookBill);
            QueryResult rows;
            if (!select(billQuery(bill), rows))
                return;
            showList(false, true);
            appendBill(rows, bill);
        }
    }
    syncValues();
}

PrtTable frmAccountE::receiptTable() const
{
    QVector<int> marked;
    for (int r = 1; r <= spd->maxRows(); ++r)
        if (spd->rowSelected(r))
            marked << r;
    using namespace printing::ExceedFineCol;
    // receipt column <- grid column (0: empty)
    const std::pair<int, int> from[] = {{PropNo, 14}, {Barcode, 0},  {Title, 15},   {LendDate, 5},     {RetDate, 7},
                                        {OverTime, 0}, {FineDue, 21}, {Location, 19}, {DueDate, 8},    {Detail, 25},
                                        {Paid, 20},   {Name, 2},     {CertId, 1},   {BillNo, 23},      {Worker, 24},
                                        {CardBarcode, 26}};
    PrtTable receipts;
    receipts.resize(int(marked.size()), Kind);
    for (int k = 0; k < marked.size(); ++k) {
        // A grid column is the query position plus 1: the property number is position 13 and so
        // comes from column 14. Barcode and OverTime have no source here and are left empty.
        for (const auto &[col, gridCol] : from)
            receipts.set(k + 1, col, gridCol ? spd->text(gridCol, marked[k]) : QString());
        receipts.set(k + 1, Kind, printing::SlipKind::ExceedFine);
    }
    return receipts;
}

void frmAccountE::cmdPrtBill_Click()
{
    const PrtTable receipts = receiptTable();
    if (receipts.rowBound() < 1) {
        ShowMsg(QStringLiteral("E未选择需要打印的记录"));
        return;
    }
    printing::ShowSlip(receipts, QStringLiteral("超期违约金交款单"));
}

}
