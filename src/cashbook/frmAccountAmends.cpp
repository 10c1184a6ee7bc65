/*
 * Shows compensation records looked up by bill number. The kind given to the constructor picks the
 * captions and the recoup type that narrows the query. subShowBill then runs one query per bill
 * and places only its first record in the detail view or the list. Query fields, labels and
 * headers share one order of 18 entries, so a change to one has to be made in all.
 */
#include "cashbook/frmAccountAmends.h"

#include "controls/spreadsheet.h"
#include "runtime/db.h"
#include "runtime/marc/MarcRecord.h"
#include "runtime/marc/marcdisplay.h"

#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using namespace basLibCommon;

namespace cashbook {

namespace {
// Each index from 0 to 17 occurs once in groups, as the base constructor needs; 17 sits beside the
// bill number, box 14.
BillDetail::Layout recoupLayout()
{
    BillDetail::Layout l;
    l.labels = QStringList{"证件号", "姓  名", "读者类型", "单  位", "财产号", "题  名", "责任者", "出版社", "索书号",
                           "馆藏地", "书刊原价", "实际赔偿额", "加工费1", "加工费2", "票据号", "经手人", "说  明",
                           "读者条码号"};
    l.headers = QStringList{"证件号", "姓名", "读者类型", "单位", "财产号", "题名", "责任者", "出版社", "索书号",
                            "馆藏地", "书刊原价", "实际赔偿额", "加工费1", "加工费2", "票据号", "经手人", "说明",
                            "读者条码号"};
    l.groups = {{0, 1, 2, 3}, {4, 5, 6, 7, 8, 9}, {10, 11, 12, 13, 14, 17}, {15, 16}};
    l.valueBoxes = {5, 6, 7};
    l.listTitle = QStringLiteral("帐目清单");
    return l;
}

// marc_rec_no is selected four times to hold places 5 to 8, which firstRow overwrites with texts
// from the MARC record. The joins are inner, so a bill whose reader, item, location or reader type
// has no match yields no row.
QString billQuery(const QString &bill, const QString &type)
{
    return QStringLiteral(
               " SELECT LOST_RECOUP_LST.cert_id, READER.name, READER_TYPE.redr_type_name, READER.dept, "
               "        LOST_RECOUP_LST.prop_no, ITEM.marc_rec_no, ITEM.marc_rec_no, ITEM.marc_rec_no, "
               "        ITEM.marc_rec_no, LOCATION_LST.location_name, "
               "        LOST_RECOUP_LST.src_price, LOST_RECOUP_LST.real_recoup_amt, LOST_RECOUP_LST.tech_fee, LOST_RECOUP_LST.serv_fee, "
               "        LOST_RECOUP_LST.bill_no, LOST_RECOUP_LST.resp_wkr, LOST_RECOUP_LST.remark, reader.code08 "
               " FROM   LOST_RECOUP_LST,READER,ITEM,LOCATION_LST,READER_TYPE"
               " WHERE  LOST_RECOUP_LST.cert_id = READER.cert_id"
               " AND    LOST_RECOUP_LST.prop_no = ITEM.prop_no"
               " AND    LOST_RECOUP_LST.location_f = LOCATION_LST.location "
               " AND    READER.redr_type_code = READER_TYPE.redr_type_code "
               " AND    LOST_RECOUP_LST.bill_no = ")
        + SqlStr(bill) + QStringLiteral(" AND    LOST_RECOUP_LST.recoup_type = ") + SqlStr(type);
}

// The first row of a bill as shown; 18 empty texts when the bill has none.
QStringList firstRow(const QueryResult &rows)
{
    QStringList texts;
    for (int i = 0; i < 18; ++i)
        texts << (rows.recordCount() > 0 ? rows.text(2, i) : QString());
    if (rows.recordCount() > 0) {
        // The record number has to be read from texts[5] before the loop overwrites that entry;
        // kinds 0, 1, 3 and 4 fill texts 5 to 8.
        const basBMFunc::MarcRecord rec = basBMFunc::ReadMarcRecord(texts[5]);
        const int kinds[] = {0, 1, 3, 4};
        for (int i = 0; i < 4; ++i)
            texts[5 + i] = basBMFunc::GetMarcTitle(rec, kinds[i]);
    }
    return texts;
}
}

// Drops one trailing B: "1024B" becomes "1024", while "1024" stays as it is.
QString frmAccountAmends::RecoupBill(const QString &cashBookBill)
{
    return cashBookBill.endsWith(u'B') ? cashBookBill.chopped(1) : cashBookBill;
}

frmAccountAmends::frmAccountAmends(QWidget *parent, const QString &kind, const QStringList &billNos)
    : BillDetail(parent, recoupLayout()), recoup(kind)
{
    setObjectName(QStringLiteral("frmAccountAmends"));
    struct Kind {
        const char *recoup, *type, *window, *frames, *amountLabel;
    };
    static const Kind kinds[] = {{"Amends", "2", "遗失赔款明细", "遗失赔款", "实际赔偿额"},
                                 {"Back", "3", "书刊退赔明细", "书刊退赔", "实际退赔额"},
                                 {"Rtn", "1", "遗失赔书明细", "遗失赔书", "实际赔偿额"}};
    // This has to run before subShowBill, because each query filters on m_type.
    for (const Kind &k : kinds)
        if (recoup == QLatin1String(k.recoup)) {
            m_type = QString::fromUtf8(k.type);
            setCaptions(QString::fromUtf8(k.window), QString::fromUtf8(k.frames));
            lbl[11]->setText(QString::fromUtf8(k.amountLabel));
        }
    txt[0]->setMouseTracking(true);
    txt[0]->installEventFilter(this);
    subShowBill(billNos);
}

bool frmAccountAmends::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == txt[0] && (event->type() == QEvent::MouseMove || event->type() == QEvent::Enter))
        txtAmends_MouseMove(0);
    return BillDetail::eventFilter(watched, event);
}

// Runs on each entry or move over box 0, so the tooltip follows the row now in the boxes.
void frmAccountAmends::txtAmends_MouseMove(int index)
{
    if (index == 0)
        txt[0]->setToolTip(txt[17]->text());
}

// One bill opens the detail view and is also added to the grid, which gives the list button a row
// to show; without a record, the boxes and that row are blank. Several bills open the list, and
// those without a record are skipped. A failed query ends the loading with loaded() false. An
// empty list shows neither view.
void frmAccountAmends::subShowBill(const QStringList &billNos)
{
    spd->setMaxRows(0);
    if (billNos.size() == 1) {
        QueryResult rows;
        if (!select(billQuery(RecoupBill(billNos.first()), m_type), rows))
            return;
        showDetail();
        const QStringList texts = firstRow(rows);
        fillBoxes(texts);
        appendRow(texts);
        return;
    }
    // Passing the buttons' present states leaves them unchanged.
    if (!billNos.isEmpty())
        showList(cmdLst->isEnabled(), cmdPrint->isEnabled());
    for (const QString &bill : billNos) {
        QueryResult rows;
        if (!select(billQuery(RecoupBill(bill), m_type), rows))
            return;
        if (rows.recordCount() > 0)
            appendRow(firstRow(rows));
    }
}

}
