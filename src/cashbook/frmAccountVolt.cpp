/*
 * Shows the violation records settled under one or several cash-book bills. The constructor loads
 * at once through subShowBill, which queries bill by bill and passes the records through
 * shownTexts, where codes and property numbers become readable texts. Labels, headers, SELECT list
 * and row texts share one order of 20 positions, so they have to be changed together.
 */
#include "cashbook/frmAccountVolt.h"

#include "controls/spreadsheet.h"
#include "desk/deskservices.h"
#include "runtime/db.h"

#include <QPushButton>

using namespace basLibCommon;

namespace cashbook {

namespace {
BillDetail::Layout voltLayout()
{
    BillDetail::Layout l;
    l.labels = QStringList{"证 件 号", "姓    名", "读者类型", "单    位", "违章类型", "处理日期", "实际交款额",
                           "交款时间", "停借日期", "票 据 号", "处理状态", "财 产 号", "题    名", "责 任 者",
                           "出 版 社", "索 书 号", "馆 藏 地", "经 手 人", "说    明", "读者条码号"};
    l.headers = QStringList{"证件号", "姓名", "读者类型", "单位", "违章类型", "处理日期", "实际交款额", "交费日期",
                            "停借截止日期", "票据号", "处理状态", "财产号", "题名", "责任者", "出版社", "索书号",
                            "馆藏地", "经手人", "说明", "读者条码号"};
    l.groups = {{0, 1, 2, 3}, {4, 5, 6, 7, 8, 9, 10}, {11, 12, 13, 14, 15, 16, 19}, {17, 18}};
    l.listTitle = QStringLiteral("账目清单");
    return l;
}

// The property number is selected five times: position 11 shows it, and 12 to 15 are keys that
// shownTexts replaces with the copy's texts. The bill number is compared as given, with no suffix
// removed. A violation without a matching reader or violation code is left out by the inner joins.
QString billQuery(const QString &bill)
{
    return QStringLiteral(" SELECT READER.cert_id, READER.name, READER.redr_type_code, READER.dept,"
                          "        VIOLATE_CODE.volt_name, READER_VOLT_LST.punish_date, READER_VOLT_LST.real_fine_amt,"
                          "        READER_VOLT_LST.fine_date, READER_VOLT_LST.froz_end_date, READER_VOLT_LST.bill_no,"
                          "        READER_VOLT_LST.volt_deal_flag,"
                          "        READER_VOLT_LST.prop_no, READER_VOLT_LST.prop_no, READER_VOLT_LST.prop_no,"
                          "        READER_VOLT_LST.prop_no, READER_VOLT_LST.prop_no, READER_VOLT_LST.location_f,"
                          "        READER_VOLT_LST.resp_wkr,READER_VOLT_LST.remark, reader.code08 "
                          " FROM   READER_VOLT_LST,VIOLATE_CODE,READER "
                          " WHERE  READER_VOLT_LST.bill_no = ")
        + SqlStr(bill)
        + QStringLiteral(" AND    READER_VOLT_LST.cert_id = READER.cert_id"
                         " AND    READER_VOLT_LST.volt_code = VIOLATE_CODE.volt_code");
}

// The shown texts of one row: codes turned into names, the copy's texts from its record.
QStringList shownTexts(const QueryResult &rows, int r)
{
    QStringList texts;
    for (int i = 0; i < 20; ++i)
        texts << rows.text(r, i);
    using basLTMore::GetAccountItemText;
    // The last argument picks the text wanted, and the key goes into the argument that belongs to
    // it: reader type first, property number second, location third.
    texts[2] = GetAccountItemText(rows.text(r, 2), QString(), QString(), 5);
    // With k = 0 the number in position 12 becomes the title, with k = 3 the one in position 15
    // becomes the call number.
    for (int k = 0; k < 4; ++k)
        texts[12 + k] = GetAccountItemText(QString(), rows.text(r, 12 + k), QString(), k);
    texts[16] = GetAccountItemText(QString(), QString(), rows.text(r, 16), 4);
    texts[10] = frmAccountVolt::DealStateText(rows.text(r, 10));
    return texts;
}
}

QString frmAccountVolt::DealStateText(const QString &code)
{
    static const QStringList names = {"已处理", "停借", "交款", "交款并停借"};
    // "2" gives index 2, the third name; "A" gives 17 and "12" gives -1, and both end as an empty
    // text.
    const int i = code.size() == 1 ? code[0].unicode() - u'0' : -1;
    return i >= 0 && i < names.size() ? names[i] : QString();
}

frmAccountVolt::frmAccountVolt(QWidget *parent, const QStringList &billNos) : BillDetail(parent, voltLayout())
{
    setObjectName(QStringLiteral("frmAccountVolt"));
    cmdLst->setText(QStringLiteral("显示列表"));
    setCaptions(QStringLiteral("违章处理明细"), QStringLiteral("违章处理明细"));
    subShowBill(billNos);
}

void frmAccountVolt::appendBill(const QueryResult &rows)
{
    // Records start at result row 2, so three records are rows 2 to 4.
    for (int r = 2; r < rows.recordCount() + 2; ++r)
        appendRow(shownTexts(rows, r));
}

void frmAccountVolt::subShowBill(const QStringList &billNos)
{
    spd->setMaxRows(0);
    if (billNos.size() == 1) {
        QueryResult rows;
        if (!select(billQuery(billNos.first()), rows))
            return;
        // A single bill without records still switches to the list, which then stays empty. With
        // several bills the list is used even if they yield one record in total.
        if (rows.recordCount() == 1) {
            showDetail();
            const QStringList texts = shownTexts(rows, 2);
            fillBoxes(texts);
            appendRow(texts);
        } else {
            showList(true, true);
            appendBill(rows);
        }
        return;
    }
    for (const QString &bill : billNos) {
        QueryResult rows;
        if (!select(billQuery(bill), rows))
            return;
        showList(true, true);
        appendBill(rows);
    }
}

}
