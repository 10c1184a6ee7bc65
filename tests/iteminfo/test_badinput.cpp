// Odd terms in the item window's quick search and in its MARC-number dialog: nothing found and said
// so, never a failed statement, and a typed "%", "_" or "\" matched as itself.
#include "iteminfofixture.h"

#include "badterms.h"
#include "runtime/basLibCommon.h"

using namespace iteminfo;
using testsupport::BadTerms;
using testsupport::FailureShown;
using testsupport::ItemInfoTest;

namespace {
class ItemBadInput : public ItemInfoTest
{
protected:
    void TearDown() override
    {
        basLibCommon::gblnMarc03Short = false;
        ItemInfoTest::TearDown();
    }
    const QStringList m_kinds{QStringLiteral("题名"), QStringLiteral("索书号"), QStringLiteral("财产号"),
                              QStringLiteral("条码号"), QStringLiteral("标准号")};
};
}

TEST_F(ItemBadInput, QuickSearchFindsNothingAndKeepsTheList)
{
    frmBookInfo *b = open(QStringLiteral("0000000005"));
    const QSet<QString> before = titles(b);
    const QString nothing = basLibCommon::GetMsgText(QStringLiteral("IBM001"));
    for (const bool dumpForm : {false, true}) {
        basLibCommon::gblnMarc03Short = dumpForm;
        for (const QString &kind : m_kinds) {
            for (const auto &t : BadTerms()) {
                platform::seam::clear();
                quickSearch(b, kind, t.text);
                const std::string where = std::string(t.name) + " / " + kind.toStdString() + (dumpForm ? " / dump" : "");
                EXPECT_FALSE(FailureShown()) << where << ": " << testsupport::boxTexts().join(u'|').toStdString()
                                             << " / " << basLibCommon::gstrSql.toStdString();
                EXPECT_EQ(testsupport::lastBoxText(), nothing) << where;
                EXPECT_EQ(titles(b), before) << where;
            }
        }
    }
}

TEST_F(ItemBadInput, TypedWildcardsAndBackslashMatchThemselves)
{
    // one copy whose numbers hold the characters LIKE gives a meaning to
    exec(QStringLiteral("update indi_acct set bar_code = 'T%_\\1', prop_no = 'Q_%\\1' where prop_no = 'P0000002'"));
    exec(QStringLiteral("update item set bar_code = 'T%_\\1' where prop_no = 'P0000002'"));
    exec(QStringLiteral("insert into call_no_lst (call_no, marc_rec_no) values ('Z%\\_1', '0000000003')"));
    frmBookInfo *b = open();
    const struct {
        const char *kind;
        const char *text;
        const char *record;  // "" for nothing found
    } cases[] = {
        {"条码号", "T%_\\", "0000000001"}, {"条码号", "T%", "0000000001"}, {"条码号", "T_", ""},
        {"条码号", "1%", ""},              {"财产号", "Q_%\\", "0000000001"}, {"财产号", "Q%", ""},
        {"索书号", "Z%\\_", "0000000003"}, {"索书号", "Z_", ""},          {"索书号", "%", ""},
    };
    for (const auto &c : cases) {
        platform::seam::clear();
        b->vsBookInfo->setRows(1);
        quickSearch(b, QString::fromUtf8(c.kind), QString::fromUtf8(c.text));
        EXPECT_FALSE(FailureShown()) << c.kind << " " << c.text;
        const QSet<QString> expected = *c.record ? QSet<QString>{QString::fromUtf8(c.record)} : QSet<QString>{};
        EXPECT_EQ(titles(b), expected) << c.kind << " " << c.text;
    }
}

TEST_F(ItemBadInput, MarcNumberDialogFindsNothingWithEveryOperator)
{
    frmBookInfo *b = open(QStringLiteral("0000000005"));
    for (const auto &t : BadTerms()) {
        for (int op = 0; op < 3; ++op) {
            platform::seam::clear();
            platform::seam::queueDialog([&](QDialog *d) {
                auto *s = qobject_cast<frmMarcNoSeek *>(d);
                if (!s)
                    return;
                // every row on its own kind, all with the same term
                for (int row = 0; row < 5; ++row) {
                    s->cboOperator[row]->setCurrentIndex(op);
                    s->setValue(row, t.text);
                }
                s->cmdSearch_Click();
                EXPECT_EQ(s->lblRecNum->text(), QStringLiteral("0")) << t.name << " op " << op;
                EXPECT_FALSE(s->cmdOK->isEnabled()) << t.name;
                s->cmdCancel_Click();
            });
            b->cmdBookSeek_Click();
            QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            EXPECT_FALSE(FailureShown()) << t.name << " op " << op << ": "
                                         << testsupport::boxTexts().join(u'|').toStdString();
        }
    }
    EXPECT_EQ(titles(b), QSet<QString>{QStringLiteral("0000000005")});
}
