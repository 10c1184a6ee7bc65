// Each system parameter the desk's transactions read, as each of its readers takes it, over the values a
// library may leave in the table: a Boolean code is on only for "1"; a code compared with the number 1 is
// on for its numeric value 1; a number is its leading numeric value, however it is written.
#include "lendfixture.h"

#include "desk/frmCircMain.h"
#include "lending/relegatejob.h"
#include "platform/modal.h"
#include "returning/renewwrite.h"
#include "returning/returnjob.h"
#include "returning/seams.h"
#include "circ/signature.h"

#include <functional>

namespace {

// The values tried, in this order; nullptr stands for no row at all.
const char *const kValues[] = {nullptr, "", "0", "1", "2", " 1 ", "true", "1000000"};

struct ParaReader {
    const char *code;
    const char *reader;
    std::function<void(LendTest &)> arrange;  // once, before the values
    std::function<QString(LendTest &)> read;  // what the reader made of the value now stored
    const char *expected;                     // one answer per value, joined by "|"
};

inline void PrintTo(const ParaReader &r, std::ostream *os) { *os << r.code << ' ' << r.reader; }

class SysParaReaders : public LendTest, public ::testing::WithParamInterface<ParaReader>
{
public:
    void store(const char *code, const char *value)
    {
        if (value) {
            setSysPara(QLatin1String(code), QString::fromUtf8(value));
            return;
        }
        exec(QStringLiteral("delete from sys_comm_para where sys_para_code = '%1'").arg(QLatin1String(code)));
        ASSERT_EQ(basLibCommon::LoadMsgAndSysPara(), 0);
    }
    frmCircMain *window()
    {
        if (!w)
            openWindow();
        return w;
    }
    // The lend's checks of the copy and the reader; what they refused ("" for nothing), the boxes answered OK.
    QString lendChecks(const char *cert, const char *barcode)
    {
        platform::seam::clear();
        for (int i = 0; i < 4; ++i)
            platform::seam::queueBoxAnswer(1);
        lending::LendJob j = job(QLatin1String(cert), QLatin1String(barcode));
        const bool passed = j.checkItem() >= 0 && j.checkReader() >= 0;
        if (basLibCommon::gblnInTrans)
            basLibCommon::DbRollback();
        return passed ? QString() : j.refusal;
    }
    bool warned(const QString &request) { return boxes().contains(shown(request)); }
    // The copy lent to S000032 days ago (pda: bought at a reader's request) and returned at the desk now;
    // the boxes it showed.
    QStringList returned(const QString &propNo, int days, bool pda = false)
    {
        frmCircMain *desk = window();
        desk->m_intStatus = 1;
        desk->m_varLocaProperty = basLTMore::GetLocationProperty(basLibCommon::gstrCurLoca);
        returning::Seams().ToReservation = [](frmCircMain *, returning::ReturnJob &) { return 0; };
        returning::Seams().ToFetchRequest = [](frmCircMain *, returning::ReturnJob &) { return 0; };
        exec("delete from lend_lst where prop_no = '" + propNo + "'");
        const QString lendTime = day(-days) + QStringLiteral("10:00:00");
        exec(QStringLiteral("insert into lend_lst (prop_no, cert_id, lend_date, norm_ret_date, rule_no_f, lend_flag, "
                            "resp_wkr) values ('%1', 'S000032', '%2', '%3', '0000000001', '%4', '0001')")
                 .arg(propNo, lendTime, day(20), basLTMore::LendSignature(lendTime, propNo)));
        exec(QStringLiteral("insert into lend_hist (cert_id_f, prop_no_f, lend_date, rule_no_f, resp_wkr, pda_flag) "
                            "values ('S000032', '%1', '%2', '0000000001', '0001', '%3')")
                 .arg(propNo, lendTime, QLatin1String(pda ? "1" : "0")));
        exec("update item set book_lend_flag = '1' where prop_no = '" + propNo + "'");
        platform::seam::clear();
        desk->txtRetBookBarCode->setText(scalar("select bar_code from item where prop_no = '" + propNo + "'"));
        desk->intRetBook();
        return boxes();
    }
};

QString onOff(bool on) { return on ? QStringLiteral("on") : QStringLiteral("off"); }

// A desk setting read from its parameter at login: the global after the read (0 before it).
ParaReader deskSetting(const char *code, int &global, const char *expected)
{
    return {code, "the desk's login settings", nullptr,
            [&global](LendTest &t) {
                global = 0;
                static_cast<SysParaReaders &>(t).window()->ReadDeskSettings();
                return QString::number(global);
            },
            expected};
}

const ParaReader kReaders[] = {
    {"4", "the hand-over at a return", nullptr,
     [](LendTest &) { return onOff(lending::RelegateDesk::fromGlobals().sameTitleAllowed); },
     "off|off|off|on|off|off|off|off"},
    {"4", "the lend of a second copy of a title",
     [](LendTest &t) {
         t.addCopy("10000001", "10009001");
         t.exec("update item set call_no = 'N09/1' where bar_code = '10009001'");
         t.exec("update indi_acct set call_no = 'N09/1' where bar_code = '10009001'");
     },
     [](LendTest &t) {
         return onOff(static_cast<SysParaReaders &>(t).lendChecks("S000033", "10009001") != "ELT118");
     },
     "off|off|off|on|off|off|off|off"},
    {"6", "the lend's price warning, a copy of 25.33", nullptr,
     [](LendTest &t) {
         auto &s = static_cast<SysParaReaders &>(t);
         s.lendChecks("S000032", "10000001");
         return s.warned(QStringLiteral("WLT10425.33")) ? QStringLiteral("warned") : QStringLiteral("quiet");
     },
     "warned|warned|warned|warned|warned|warned|warned|quiet"},
    // off, the copy's location is one this desk does not serve; on, it is the other campus's, lent on a
    // fetch request by a worker with the right to
    {"7", "the lend of a copy of the other campus", nullptr,
     [](LendTest &t) {
         return onOff(!static_cast<SysParaReaders &>(t).lendChecks("S000032", "10000016").contains("书刊馆藏地"));
     },
     "off|off|off|on|off|off|off|off"},
    // S000032 gave the title of 10000001 back two days ago: the waiting days, read as a number
    {"43", "the lend of a title returned lately",
     [](LendTest &t) {
         t.exec(QStringLiteral("insert into lend_hist (cert_id_f, prop_no_f, call_no, lend_date, ret_date) values "
                               "('S000032', 'P0000004', 'U4/1', '%1', '%2')")
                    .arg(t.day(-20) + "10:00:00", t.day(-2) + "09:00:00"));
     },
     [](LendTest &t) {
         return static_cast<SysParaReaders &>(t).lendChecks("S000032", "10000001").startsWith("ELT185")
             ? QStringLiteral("waits")
             : QStringLiteral("lends");
     },
     "lends|lends|lends|lends|lends|lends|lends|waits"},
    {"6", "the return's price notice, a copy of 25.33", nullptr,
     [](LendTest &t) {
         auto &s = static_cast<SysParaReaders &>(t);
         return s.returned(QStringLiteral("P0000001"), 3).contains(s.shown(QStringLiteral("ILT10525.33")))
             ? QStringLiteral("noticed")
             : QStringLiteral("quiet");
     },
     "noticed|noticed|noticed|noticed|noticed|noticed|noticed|quiet"},
    {"53", "the return of a copy bought at a reader's request", nullptr,
     [](LendTest &t) {
         return onOff(static_cast<SysParaReaders &>(t)
                          .returned(QStringLiteral("P0000001"), 3, true)
                          .contains(QStringLiteral("读者驱动模式采购图书，请送交编目部门。")));
     },
     "off|off|off|on|off|on|off|off"},
    // lent yesterday: the days a copy stays out before it may come back, read as a number
    {"23", "the return of a copy lent yesterday", nullptr,
     [](LendTest &t) {
         return static_cast<SysParaReaders &>(t)
                    .returned(QStringLiteral("P0000001"), 1)
                    .join(u'|')
                    .contains(QStringLiteral("借出时间未达到最短借阅天数"))
             ? QStringLiteral("kept")
             : QStringLiteral("back");
     },
     "back|back|back|back|kept|back|back|kept"},
    {"50", "the renewal's credit code", nullptr, [](LendTest &) { return renewal::RenewCreditCode(); },
     "|||100002||100002||"},
    {"29", "the desk's login settings", nullptr,
     [](LendTest &t) {
         basZE1Main::gblnKeepUpError = false;
         static_cast<SysParaReaders &>(t).window()->ReadDeskSettings();
         return onOff(basZE1Main::gblnKeepUpError);
     },
     "off|off|off|on|off|on|off|off"},
    // a value that is no number, or none, leaves the global as it stood
    deskSetting("36", basZE1Main::gintRedrPwdCheck, "0|0|0|1|2|1|0|0"),
    deskSetting("37", basZE1Main::gintPregSelMode, "0|0|0|1|2|1|0|0"),
    deskSetting("45", basZE1Main::gintExceedVolt, "0|0|0|1|2|1|0|0"),
    deskSetting("54", basZE1Main::gintDeductCloseDay, "0|0|0|1|2|1|0|0"),
};
}

TEST_P(SysParaReaders, ReadTheValueAsTheTypeItIs)
{
    const ParaReader &r = GetParam();
    if (r.arrange)
        r.arrange(*this);
    ASSERT_FALSE(HasFatalFailure());
    QStringList answers;
    for (const char *value : kValues) {
        store(r.code, value);
        answers << r.read(*this);
    }
    EXPECT_EQ(answers.join(u'|').toStdString(), r.expected);
}

INSTANTIATE_TEST_SUITE_P(Codes, SysParaReaders, ::testing::ValuesIn(kReaders),
                         [](const ::testing::TestParamInfo<ParaReader> &info) {
                             std::string name = std::string("P") + info.param.code + "_" + std::to_string(info.index);
                             return name;
                         });
