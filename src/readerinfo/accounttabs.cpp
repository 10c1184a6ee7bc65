// The reader's type limits, full record, cards and their losses, money account, restrictions and
// credit points.
#include "controls/flexgrid.h"
#include "iteminfo/tabrules.h"
#include "readerinfo/frmRedrInfo.h"
#include "readerinfo/readertabs.h"
#include "readerinfo/readertabs_p.h"
#include "runtime/basCodeFunc.h"
#include "runtime/basLTMoreCodes.h"
#include "runtime/basLibCommon.h"
#include "runtime/db.h"
#include "runtime/money.h"

#include <QDateEdit>

using controls::FlexGrid;
using namespace iteminfo::tabrules;
using namespace basLibCommon;

namespace readerinfo {

// Drops the zero before the decimal point and keeps the sign: "0.50" becomes ".50" and "-0.50"
// becomes "-.50". "10.50" stays as it is, because the test is for "0." at the very start.
QString PointMoney(const QVariant &amount)
{
    QString t = Money::of(amount).text();
    if (t.startsWith(QLatin1String("0.")))
        t.remove(0, 1);
    else if (t.startsWith(QLatin1String("-0.")))
        t.remove(1, 1);
    return t;
}

// Reads the digits at the start of the text and stops at the first other character: "12a3" gives
// 12, while "", "a3" and "-5" give 0. Nine digits at most are taken, so the largest result,
// 999999999, fits a 32-bit long.
long LeadingNumber(const QString &text)
{
    int i = 0;
    while (i < text.size() && i < 9 && text.at(i).isDigit())
        ++i;
    return i == 0 ? 0 : text.left(i).toLong();
}

// Works in two queries: the first finds the reader's type code, the second loads that type's
// limits into the grid. A database error in the first is shown here and ends with -1 before the
// grid is touched.
int ShowPageBaseAuth(frmRedrInfo *w)
{
    gstrSql = QStringLiteral("SELECT redr_type_code FROM reader WHERE cert_id = ") + tabs::Cert(w);
    QueryResult reader;
    if (DbSelect(gstrSql, reader) < 0) {
        ShowDbError();
        return -1;
    }
    // The first record is number 2 in a QueryResult, here and in the other direct reads. A reader
    // without a record gives an empty code, and the second query still runs with it.
    const QString type = reader.recordCount() > 0 ? reader.text(2, 0) : QString();
    Fill fill;
    fill.shownFields = 10;
    fill.rule = [](FlexGrid *g, int row, const QueryResult &res, int rec) {
        // Grid columns run one ahead of the query's fields, so field 8, chk_validity_period,
        // belongs in column 9.
        g->setText(row, 9, res.text(rec, 8) == QLatin1String("1") ? QStringLiteral("是") : QStringLiteral("否"));
    };
    return tabs::Load(w, QStringLiteral("SELECT redr_type_name, redr_attr_1, redr_attr_2, redr_attr_3, max_lend_qty, "
                                        "max_debt_amt, max_preg_qty, max_preg_days, chk_validity_period, remark "
                                        "FROM reader_type WHERE redr_type_code =")
                             + SqlStr(type) + QStringLiteral(" LIMIT 1"),
                      fill, tabs::Keep::None);
}

// Fills the grid itself instead of going through tabs::Load, because it shows a single record in
// row 1. The sort puts a card with cert_flag '1' first, then the higher flags, then the latest
// oper_date, and the first record is the one shown. Answers 1 when a record is shown, 0 when there
// is none and -1 after a database error.
int ShowPagePartInfo(frmRedrInfo *w)
{
    // Without the right to see them, the personal columns hold masks, so the column chooser and
    // printing never show them either.
    const bool plain = CheckModuleRight(QStringLiteral("4097"), 0, false);
    // These are grid columns, one above the field's place in the select list: id_card is field 3
    // and so column 4. The others are tele, mobile, email and password. Inserting a field into the
    // query moves them, and this list has to move with it.
    static const int kPersonal[] = {4, 18, 19, 24, 36};
    gstrSql = QStringLiteral(
                  "SELECT reader_cert.redr_cert_id, reader.cert_id, reader.name, reader.id_card, reader.birthday, "
                  "reader.sex, reader_type.redr_type_name, lend_grd.remark, reader.education, reader.occupation, "
                  "reader.duty, reader.position, reader.dept, reader.code01, reader.r_dep_id, reader.address, "
                  "reader.postcode, reader.tele, reader.mobile, reader_cert.charge, reader.deposit, reader.obligate, "
                  "reader.code02, reader.email, reader_cert.oper_date, reader.redr_reg_day, reader_cert.bgn_date, "
                  "reader_cert.end_date, reader.redr_del_day, reader.volt_flag, reader.debt_flag, "
                  "reader.total_lend_qty, reader.year_lend_qty, reader_cert.resp_wkr, reader.remark, reader.password, "
                  "reader.code06, reader.credit_num, reader.credit_total_num "
                  "FROM reader, reader_cert, reader_type, lend_grd "
                  "WHERE reader.cert_id = reader_cert.cert_id AND reader.redr_type_code = reader_type.redr_type_code "
                  "AND reader.lend_grd = lend_grd.lend_grd AND reader_cert.cert_id = ")
        + tabs::Cert(w) + QStringLiteral(" ORDER BY (reader_cert.cert_flag = '1') DESC, reader_cert.cert_flag DESC, "
                                         "reader_cert.oper_date DESC");
    QueryResult r;
    if (DbSelect(gstrSql, r) < 0) {
        ShowDbError();
        return -1;
    }
    // The whole result is handed to the window before the empty case is tested, so an empty answer
    // replaces the former reader's data too.
    w->m_varRedr = r;
    FlexGrid *g = w->vsInfo;
    if (r.recordCount() == 0) {
        g->setRows(1);
        return 0;
    }
    g->setRedraw(FlexGrid::RedrawOff);
    g->setRows(2);
    // The select list has 39 fields. The second condition ends the copy early when the grid has
    // fewer columns, with column 0 left out of the count.
    for (int f = 0; f < 39 && f + 1 < g->cols(); ++f)
        g->setText(1, f + 1, r.text(2, f));
    // This and the next line replace raw codes already copied by the loop, so they have to come
    // after it.
    g->setText(1, 6, r.text(2, 5) == QLatin1String("M") ? QStringLiteral("男") : QStringLiteral("女"));
    g->setText(1, 15, basCodeFunc::GetDeptName(r.text(2, 14)));
    for (int c : kPersonal) {
        // The mask has the length of the value it replaces, so eleven digits become eleven stars.
        // It reads the cell, so the loop above must have filled it first. The column is hidden
        // with or without the right; the right decides only whether the hidden text is real.
        if (!plain)
            g->setText(1, c, QString(g->text(1, c).size(), QLatin1Char('*')));
        g->setColHidden(c, true);
    }
    g->setRedraw(FlexGrid::RedrawBuffered);
    return 1;
}

// Lists the losses of all the reader's cards, latest first. The join through reader_cert is what
// ties a loss, which is selected by card number, to the reader's cert_id.
int ShowPageCertLost(frmRedrInfo *w)
{
    Fill fill;
    fill.shownFields = 6;
    fill.rule = [](FlexGrid *g, int row, const QueryResult &res, int rec) {
        // The first ten characters keep the day of a timestamp: "2024-03-05 10:20:00" shows as
        // "2024-03-05". An empty date stays empty.
        g->setText(row, 2, res.text(rec, 1).left(10));
        g->setText(row, 3, res.text(rec, 2).left(10));
        // The wording runs against the flag: cert_lose_flag "1" shows 否, and every other value, an
        // empty one included, shows 是.
        g->setText(row, 4, res.text(rec, 3) == QLatin1String("1") ? QStringLiteral("否") : QStringLiteral("是"));
    };
    return tabs::Load(w,
                      QStringLiteral("SELECT cert_loss.redr_cert_id, cert_loss.lose_date, cert_loss.solv_date, "
                                     "cert_loss.cert_lose_flag, cert_loss.resp_wkr, cert_loss.remark "
                                     "FROM cert_loss, reader_cert WHERE cert_loss.redr_cert_id = reader_cert.redr_cert_id "
                                     "AND reader_cert.cert_id = ")
                          + tabs::Cert(w) + QStringLiteral("  ORDER BY cert_loss.lose_date DESC "),
                      fill, tabs::Keep::Result);
}

// Lists every card of the reader, latest issue first. Deposit and obligate come from the reader's
// own record, so a reader with three cards shows the same two amounts on three rows; they must not
// be added up over the rows.
int ShowPageCertInfo(frmRedrInfo *w)
{
    Fill fill;
    fill.shownFields = 9;
    fill.rule = [](FlexGrid *g, int row, const QueryResult &res, int rec) {
        const QString flag = res.text(rec, 1);
        g->setText(row, 2, CardStateText(flag));
        // The colour goes on the card number in column 1, not on the state text beside it. State
        // "1" and unlisted states get no colour here.
        if (flag == QLatin1String("0"))
            PaintText(g, row, 1, kRed);
        else if (flag == QLatin1String("2") || flag == QLatin1String("3"))
            PaintText(g, row, 1, kNavy);
        // Columns 6, 7 and 8 take fields 5, 6 and 7: charge, deposit and obligate.
        for (int c : {6, 7, 8})
            g->setText(row, c, PointMoney(res.at(rec, c - 1)));
    };
    return tabs::Load(w,
                      QStringLiteral("SELECT reader_cert.redr_cert_id, reader_cert.cert_flag, reader_cert.oper_Date, "
                                     "reader_cert.bgn_date, reader_cert.end_date, reader_cert.charge, reader.deposit, "
                                     "reader.obligate, reader_cert.resp_wkr FROM reader_cert, reader "
                                     "WHERE reader_cert.cert_id = reader.cert_id AND reader_cert.cert_id = ")
                          + tabs::Cert(w) + QStringLiteral("  ORDER BY reader_cert.oper_date DESC "),
                      fill, tabs::Keep::Result);
}

// Lists the reader's money movements, latest first. Here the rule itself places each shown field,
// and field 0, cert_id, is not written by it; columns and fields therefore share numbers except
// for the flag and the amount.
int ShowPageDeposit(frmRedrInfo *w)
{
    Fill fill;
    fill.numberRows = true;
    fill.rule = [](FlexGrid *g, int row, const QueryResult &res, int rec) {
        g->setText(row, 1, CodeText(res.text(rec, 1), {"0", "押金", "1", "手续费", "2", "违章处理", "3", "遗失赔款",
                                                         "4", "书刊退赔", "5", "超期违约金", "6", "超期免交", "7", "遗失赔书",
                                                         "8", "其他", "9", "预付款", "A", "加工费1", "B", "加工费2"},
                                    QString()));
        g->setText(row, 2, WithBlank(res.text(rec, 2)));
        // The sign is dropped because the column tells the direction. An amount of -12.50 with
        // payment_flag "0" shows 12.50 in column 4, and with "1" it would stand in column 3. With
        // another flag the rule writes neither column.
        Money amount = Money::of(res.at(rec, 4));
        if (amount.fen() < 0)
            amount = -amount;
        const QString flag = res.text(rec, 3);
        if (flag == QLatin1String("1"))
            g->setText(row, 3, amount.text());
        else if (flag == QLatin1String("0"))
            g->setText(row, 4, amount.text());
        g->setText(row, 5, CodeText(res.text(rec, 5), {"0", "现金", "1", "刷卡", "2", "预付款扣除", "3", "积分抵扣",
                                                         "4", "支付宝", "5", "微信", "6", "银联", "7", "其他支付"},
                                    QString()));
        for (int c : {6, 7, 8})
            g->setText(row, c, res.text(rec, c));
    };
    return tabs::Load(w,
                      QStringLiteral("SELECT cert_id, payment_item, payment_time, payment_flag, payment_money, "
                                     "payment_type, bill_no, resp_wkr, remark FROM deposit_account_lst WHERE cert_id=")
                          + tabs::Cert(w) + QStringLiteral(" ORDER BY payment_time DESC"),
                      fill, tabs::Keep::None);
}

// The name shown belongs to the reader in f_cert_id, while the filter is on cert_id, the reader of
// the window. As the tables are joined on f_cert_id, a limit whose f_cert_id matches no reader
// record is not listed.
int ShowPageLimit(frmRedrInfo *w)
{
    Fill fill;
    fill.numberRows = true;
    fill.shownFields = 10;
    fill.rule = [](FlexGrid *g, int row, const QueryResult &res, int rec) {
        g->setText(row, 2, basLTMore::GetLimitTypeName(res.text(rec, 1)));
        // limit_flag "1" shows 有效 in red; anything else shows 完成 in black. Black is set
        // explicitly, so the colour of the cell follows from this record alone.
        const bool running = res.text(rec, 0) == QLatin1String("1");
        g->setText(row, 1, running ? QStringLiteral("有效") : QStringLiteral("完成"));
        BlankCell(g, row, 10);
        PaintText(g, row, 1, running ? kRed : kBlack);
    };
    return tabs::Load(w,
                      QStringLiteral("SELECT a.limit_flag, a.limit_type_code, a.f_cert_id, b.name, a.limit_bgn_date, "
                                     "a.limit_end_date, a.oper_wkr, a.end_wkr, a.remark, a.oper_date "
                                     "FROM reader_limit a, reader b WHERE a.f_cert_id = b.cert_id AND a.cert_id = ")
                          + tabs::Cert(w) + QStringLiteral("  order by a.limit_end_date desc "),
                      fill, tabs::Keep::None);
}

// Lists the credit entries between the two dates of the window, both days included. Equal dates
// give that one day, and a start later than the end gives no rows.
int ShowPageCredit(frmRedrInfo *w)
{
    // The dates are compared as text, which works because yyyy-MM-dd sorts in date order. The
    // query cuts credit_date to ten characters for the same reason: "2024-03-05 10:20" would
    // otherwise sort after "2024-03-05" and drop out on the last day.
    const QString from = w->dtpFrom->date().toString(QStringLiteral("yyyy-MM-dd"));
    const QString to = w->dtpTo->date().toString(QStringLiteral("yyyy-MM-dd"));
    Fill fill;
    fill.numberRows = true;
    fill.shownFields = 6;
    fill.rule = [](FlexGrid *g, int row, const QueryResult &, int) { BlankCell(g, row, 5); };
    const int n = tabs::Load(w,
                             QStringLiteral("SELECT a.credit_code, b.credit_name, a.credit_num, a.credit_cont, "
                                            "a.credit_date, a.resp_wkr FROM READER_CREDIT_DETL a, READER_CREDIT_TYPE b "
                                            "WHERE a.credit_code = b.credit_code and a.cert_id = ")
                                 + tabs::Cert(w) + QStringLiteral(" and substr(a.credit_date,1,10) >= ") + SqlStr(from)
                                 + QStringLiteral(" and substr(a.credit_date,1,10) <= ") + SqlStr(to)
                                 + QStringLiteral(" order by a.credit_date desc"),
                             fill, tabs::Keep::None);
    // The corner cell gets the count only when there is one; after an empty or failed load this
    // line leaves it alone, and the caller still receives the 0 or negative answer.
    if (n > 0)
        w->vsInfo->setText(0, 0, QString::number(n));
    return n;
}
}
