// Odd terms in the reservation search: the desk's search cell and the call-number dialog find
// nothing and say so, never fail a statement, and take a typed "%", "_" or "\" as itself.
#include "pregdeskfixture.h"

#include "badterms.h"
#include "runtime/basLibCommon.h"

using testsupport::BadTerms;
using testsupport::FailureShown;

namespace {
class PregBadInput : public SeekAtTheDesk
{
public:
    void TearDown() override
    {
        basLibCommon::gblnMarc03Short = false;
        SeekAtTheDesk::TearDown();
    }
};

TEST_F(PregBadInput, SearchCellFindsNothingForEveryKind)
{
    readerOnScreen();
    const QString nothing = basLibCommon::GetMsgText("IBM001");
    for (const bool dumpForm : {false, true}) {
        basLibCommon::gblnMarc03Short = dumpForm;
        for (const char *kind : {"题名", "索书号", "财产号", "条码号", "标准号"}) {
            for (const auto &t : BadTerms()) {
                platform::seam::clear();
                QStringList seen;
                recordDialog(seen);
                enterInCell(QString::fromUtf8(kind), t.text);
                const std::string where = std::string(t.name) + " / " + kind + (dumpForm ? " / dump" : "");
                EXPECT_FALSE(FailureShown()) << where << ": " << boxes() << " / " << basLibCommon::gstrSql.toStdString();
                EXPECT_EQ(seen, QStringList()) << where;
                EXPECT_EQ(testsupport::boxTexts(), QStringList{nothing}) << where;
            }
        }
    }
}

TEST_F(PregBadInput, DialogFindsNothingWithEveryOperator)
{
    frmBookSeek *seek = frmBookSeek::instance();
    for (const bool dumpForm : {false, true}) {
        basLibCommon::gblnMarc03Short = dumpForm;
        for (const auto &t : BadTerms()) {
            for (int op = 0; op < 3; ++op) {
                platform::seam::clear();
                for (int row = 0; row < 5; ++row) {
                    seek->cboOperator[row]->setCurrentIndex(op);
                    seek->setValue(row, t.text);
                }
                seek->intBookSeek();
                const std::string where = std::string(t.name) + " op " + std::to_string(op) + (dumpForm ? " dump" : "");
                EXPECT_FALSE(FailureShown()) << where << ": " << boxes() << " / " << basLibCommon::gstrSql.toStdString();
                EXPECT_EQ(seek->lblRecNum->text(), QStringLiteral("0")) << where;
                EXPECT_FALSE(seek->cmdOK->isEnabled()) << where;
            }
        }
    }
}

TEST_F(PregBadInput, TypedWildcardsMatchThemselves)
{
    exec(QStringLiteral("update indi_acct set bar_code = 'T%_\\1' where prop_no = 'P0000002'"));
    exec(QStringLiteral("update item set bar_code = 'T%_\\1' where prop_no = 'P0000002'"));
    readerOnScreen();
    const struct {
        const char *text;
        bool found;
    } cases[] = {{"T%_\\", true}, {"T%", true}, {"T_", false}, {"%", false}, {"1%", false}};
    for (const auto &c : cases) {
        platform::seam::clear();
        QStringList seen;
        recordDialog(seen);
        enterInCell(QStringLiteral("条码号"), QString::fromUtf8(c.text));
        EXPECT_FALSE(FailureShown()) << c.text << ": " << boxes();
        if (c.found) {
            ASSERT_EQ(seen.size(), 1) << c.text << ": " << boxes();
            EXPECT_TRUE(seen[0].startsWith(QStringLiteral("frmPregSelect:U4/1/"))) << seen[0].toStdString();
        } else {
            EXPECT_EQ(seen, QStringList()) << c.text;
        }
    }
}
}
