// The loaded schema, message texts, parameters and demo data: the constraint names the error
// reporter matches, the message ids the program uses, and the demo library's own consistency.
#include "dbfixture.h"
#include "zovi_testpaths.h"
#include "modalscript.h"

#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QSet>

using namespace basLibCommon;
using testsupport::DbTest;

// Tests the loaded database from three sides: writes that break a constraint, message ids found in
// the program's source, and queries that count inconsistent demo rows. For a refused write,
// refusedWith runs the statement, has ShowDbError turn the recorded error into a message box and
// answers the text of that box, which is compared with the wording the user should see. The other
// cases read through scalar or check and compare texts or sets. The cases lean on particular demo
// rows, such as readers D0001 and D0002, so a change to the demo data can break them.
class Schema : public DbTest
{
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        platform::seam::clear();
    }

    // Runs a statement that the schema must refuse and answers the box the reporter shows for it.
    QString refusedWith(const QString &sql)
    {
        // Cleared for each statement, so that a box left by the previous one is not taken for this
        // one's.
        platform::seam::clear();
        // An accepted statement answers a marker that equals no message, so the case fails and the
        // output says why.
        if (LIB_DB_Execute(sql) != -1)
            return QStringLiteral("<accepted>");
        // Takes no argument and works from the error the failed statement recorded, so no other
        // database call may come between the two.
        ShowDbError();
        return testsupport::lastBoxText();
    }
};

TEST_F(Schema, ReporterFindsTheConstraintOfEachRefusedWrite)
{
    struct Case {
        const char *name;
        QString sql;
        QString shown;
    };
    // Values in use are looked up, not written out, so that each insert below really collides with
    // a stored row.
    const QString card = scalar(QStringLiteral("select redr_cert_id from reader_cert where cert_id = 'D0001'"));
    // Ordered before the limit, so the same copy is picked on every run.
    const QString onLoan = scalar(QStringLiteral("select prop_no from lend_lst where cert_id = 'D0002' order by prop_no limit 1"));
    // Call number and record are taken from the copy on loan, so both are sure to have rows that
    // refer to them and their deletion must be refused.
    const QString callNo = scalar(QStringLiteral("select call_no from item where prop_no = ") + SqlStr(onLoan));
    const QString marcNo = scalar(QStringLiteral("select marc_rec_no from item where prop_no = ") + SqlStr(onLoan));
    // An empty value would mislead: a delete for an empty number finds no row and is accepted,
    // which would look like a missing constraint.
    ASSERT_FALSE(card.isEmpty() || onLoan.isEmpty() || callNo.isEmpty() || marcNo.isEmpty()) << "demo data missing";

    // Each statement is built to hit the one constraint meant. The two holdings rows show it: the
    // first pairs a taken accession number with a new barcode, the second a new accession number
    // with a taken barcode, so each must bring its own message. The text for a second loan is read
    // from msg_mst, so rewording it there does not break the case.
    const Case cases[] = {
        {"second card with a taken barcode",
         QStringLiteral("insert into reader_cert (redr_cert_id, cert_id) values (%1, 'D0002')").arg(SqlStr(card)),
         QStringLiteral("读者条码号重复!")},
        {"second reader with a taken number", QStringLiteral("insert into reader (cert_id) values ('D0001')"),
         QStringLiteral("读者证件号重复!")},
        {"holdings row with a taken accession number",
         QStringLiteral("insert into indi_acct (prop_no, bar_code) values (%1, 'NEW-BARCODE')").arg(SqlStr(onLoan)),
         QStringLiteral("财产号重复!")},
        {"holdings row with a taken barcode",
         QStringLiteral("insert into indi_acct (prop_no, bar_code) select 'NEW-PROP', bar_code from item where prop_no = %1")
             .arg(SqlStr(onLoan)),
         QStringLiteral("条码号重复!")},
        {"call number taken",
         QStringLiteral("insert into call_no_lst (call_no, marc_rec_no) values (%1, %2)").arg(SqlStr(callNo), SqlStr(marcNo)),
         QStringLiteral("索书号重复!")},
        {"second loan of a copy on loan",
         QStringLiteral("insert into lend_lst (prop_no, cert_id, lend_date) values (%1, 'D0001', '2026-01-0110:00:00')")
             .arg(SqlStr(onLoan)),
         scalar(QStringLiteral("select msg_content from msg_mst where msg_id = 'ECM010'"))},
        {"reader with cards and loans deleted", QStringLiteral("delete from reader where cert_id = 'D0002'"),
         QStringLiteral("该读者已经被相关记录引用!")},
        {"copy on loan deleted", QStringLiteral("delete from item where prop_no = ") + SqlStr(onLoan),
         QStringLiteral("该财产已经被相关记录引用!")},
        {"call number with copies deleted", QStringLiteral("delete from call_no_lst where call_no = ") + SqlStr(callNo),
         QStringLiteral("该索书号已经被相关记录引用!")},
        {"record with call numbers deleted", QStringLiteral("delete from marc where marc_rec_no = ") + SqlStr(marcNo),
         QStringLiteral("该MARC已经被相关记录引用!")},
    };
    // A refused statement changes nothing, so the cases do not depend on their order.
    for (const Case &c : cases)
        EXPECT_EQ(refusedWith(c.sql), c.shown) << c.name;
}

// Works in one direction: an id used in the source must have a text, while a stored text that no
// source mentions is no failure. The pattern wants only the opening quote, so "ECM504%1" yields
// ECM504.
TEST_F(Schema, EveryMessageIdInTheSourceHasItsText)
{
    // An id in quotes, possibly followed by appended text ("ECM504" & code is written "ECM504%1" too).
    static const QRegularExpression id(QStringLiteral("\"([EIWQS](?:CM|LT|BM|CF|SC|TJ)\\d{3})"));
    QSet<QString> used;
    // Only src/ is searched, subfolders included; ids that occur just in the tests are not asked
    // for.
    QDirIterator it(QStringLiteral(ZOVI_SOURCE_DIR "/src"), {QStringLiteral("*.cpp"), QStringLiteral("*.h")},
                    QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile f(it.next());
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << f.fileName().toStdString();
        const QString text = QString::fromUtf8(f.readAll());
        // Goes through all matches in the file; group 1 leaves out the quote, so the ids compare
        // directly with msg_id.
        for (auto m = id.globalMatch(text); m.hasNext();)
            used.insert(m.next().captured(1));
    }
    // With a wrong path the iterator finds nothing and the comparison below would pass without
    // having compared a single id.
    ASSERT_FALSE(used.isEmpty()) << "no message id found under src/";
    // the absent id the message cache's own rule is shown with
    used.remove(QStringLiteral("ELT999"));

    QSet<QString> stored;
    const QueryResult rows = check(QStringLiteral("select msg_id from msg_mst"));
    // Records are numbered from 2 in a QueryResult: three of them are rows 2, 3 and 4.
    for (int r = 2; r < 2 + rows.recordCount(); ++r)
        stored.insert(rows.at(r, 0).toString());
    QStringList missing;
    for (const QString &m : used)
        if (!stored.contains(m))
            missing << m;
    // A QSet has no fixed order; sorting keeps the failure text the same from run to run.
    missing.sort();
    EXPECT_TRUE(missing.isEmpty()) << missing.join(u' ').toStdString();
    // The id was taken out of the used ones above, so only this line notices if someone gives it a
    // text.
    EXPECT_FALSE(stored.contains(QStringLiteral("ELT999")));
}

TEST_F(Schema, ServerVersionParameterIsTheClientVersion)
{
    // The stored parameter has to change together with the client's version text, or this fails.
    EXPECT_EQ(scalar(QStringLiteral("select sys_para_value from sys_comm_para where sys_para_code = '99'")),
              ClientVersionText());
    EXPECT_EQ(scalar(QStringLiteral("select value from NLS_DATABASE_PARAMETERS where PARAMETER='NLS_RDBMS_VERSION'")),
              QStringLiteral("10.2.0.1.0"));
}

TEST_F(Schema, DemoLibraryIsConsistent)
{
    struct Check {
        const char *name;
        const char *sql;  // counts the rows that break the rule
    };
    // The SQL leans on a few turns. In the first check, comparing two truth values with <> counts
    // a copy when just one of them holds: flagged without a loan, or lent without the flag. "is
    // distinct from" also counts a copy with a barcode but no holdings row, where <> would give
    // null and pass it over. The flags are compared as text, so '1' to '3' are open violations.
    // coalesce turns the null sum of a reader without fines into 0. Date and time are stored with
    // no space, as in 2026-01-0110:00:00.
    const Check checks[] = {
        // a copy lent on a fetch request ("3") may stand on its hand-over loan until it is collected
        {"copy flagged on loan has a loan row and the other way round",
         "select count(*) from item i where i.book_lend_flag <> '3' and "
         "(i.book_lend_flag = '1') <> exists (select 1 from lend_lst l where l.prop_no = i.prop_no)"},
        {"every loan has its open history row",
         "select count(*) from lend_lst l where not exists (select 1 from lend_hist h where h.prop_no_f = l.prop_no "
         "and h.cert_id_f = l.cert_id and h.lend_date = l.lend_date and h.ret_date is null)"},
        {"holdings row of every copy carries the same barcode",
         "select count(*) from item i left join indi_acct a on a.prop_no = i.prop_no where a.bar_code is distinct from i.bar_code"},
        {"volt_flag counts the open violations",
         "select count(*) from reader r where r.volt_flag <> (select count(*) from reader_volt_lst v where v.cert_id = r.cert_id "
         "and v.volt_deal_flag > '0' and v.volt_deal_flag < '4')"},
        // D0031 and D0032 keep a stale debt on purpose: the fine dialog's correction
        {"debt_flag is the sum of the open fines",
         "select count(*) from reader r where r.debt_flag <> coalesce((select sum(fine_amt) from exceed_fine_lst f "
         "where f.cert_id = r.cert_id and f.debt_deal_flag = '0'), 0) and r.cert_id not in ('D0031', 'D0032')"},
        {"every reader has a card", "select count(*) from reader r where not exists (select 1 from reader_cert c where c.cert_id = r.cert_id)"},
        {"dates and date-times have the stored forms",
         "select count(*) from lend_lst where lend_date !~ '^\\d{4}-\\d\\d-\\d\\d\\d\\d:\\d\\d:\\d\\d$' "
         "or norm_ret_date !~ '^\\d{4}-\\d\\d-\\d\\d(\\d\\d:\\d\\d:\\d\\d)?$'"},
        {"every call number and copy points at a record",
         "select count(*) from call_no_lst c where not exists (select 1 from marc_data d where d.marc_rec_no = c.marc_rec_no)"},
        {"workstation of the demo desk is registered for a circulation desk",
         "select 1 - count(*) from loca_comp_lst c join location_sort s on s.location = c.location and s.oper_type = '3' "
         "where c.comp_name = 'ZOVIDESK'"},
    };
    // The workstation query fits the same test by answering 1 - count(*): exactly one registration
    // gives 0, none gives 1 and two give -1.
    for (const Check &c : checks)
        EXPECT_EQ(scalar(QString::fromUtf8(c.sql)), QStringLiteral("0")) << c.name;
}
