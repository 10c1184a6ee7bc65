// Odd terms in the item window's quick search and in its MARC-number dialog: nothing found and said
// so, never a failed statement; a typed "%" or "_" is a LIKE wildcard and a "\" matches itself.
#include "iteminfofixture.h"

#include "badterms.h"
#include "runtime/basLibCommon.h"

#include <QLabel>
#include <QPushButton>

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
    const QString nothing = basLibCommon::GetMsgText(QStringLiteral("IBM001"));
    for (const bool dumpForm : {false, true}) {
        basLibCommon::gblnMarc03Short = dumpForm;
        for (const QString &kind : m_kinds) {
            for (const auto &t : BadTerms()) {
                // a lone wildcard is a pattern and finds what it matches (TypedWildcards... below)
                const bool wildcard = t.text == QLatin1String("%") || t.text == QLatin1String("_");
                const QSet<QString> before = titles(b);
                platform::seam::clear();
                quickSearch(b, kind, t.text);
                const std::string where = std::string(t.name) + " / " + kind.toStdString() + (dumpForm ? " / dump" : "");
                EXPECT_FALSE(FailureShown()) << where << ": " << testsupport::boxTexts().join(u'|').toStdString()
                                             << " / " << basLibCommon::gstrSql.toStdString();
                if (wildcard)
                    continue;
                EXPECT_EQ(testsupport::lastBoxText(), nothing) << where;
                EXPECT_EQ(titles(b), before) << where;
            }
        }
    }
}

TEST_F(ItemBadInput, TypedWildcardsStayWildcardsAndABackslashMatchesItself)
{
    // copies whose numbers hold the characters LIKE gives a meaning to, and one that differs from the
    // first only where the first has its backslash
    exec(QStringLiteral("update indi_acct set bar_code = 'T%_\\1', prop_no = 'Q_%\\1' where prop_no = 'P0000002'"));
    exec(QStringLiteral("update item set bar_code = 'T%_\\1' where prop_no = 'P0000002'"));
    const QString other = scalar(QStringLiteral("select min(prop_no) from indi_acct where marc_rec_no <> "
                                                "(select marc_rec_no from indi_acct where prop_no = 'Q_%\\1')"));
    exec("update indi_acct set bar_code = 'T%_X1' where prop_no = '" + other + "'");
    exec("update item set bar_code = 'T%_X1' where prop_no = '" + other + "'");
    exec(QStringLiteral("insert into call_no_lst (call_no, marc_rec_no) values ('Z%\\_1', '0000000003')"));
    const QString p2 = scalar(QStringLiteral("select marc_rec_no from indi_acct where prop_no = 'Q_%\\1'"));
    frmBookInfo *b = open();
    const struct {
        const char *kind;
        const char *text;
        const char *sql;  // the records the pattern finds
    } cases[] = {
        {"索书号", "U4_", "select marc_rec_no from call_no_lst where call_no like 'U4_%'"},
        {"题名", "%学%", "select marc_rec_no from marc_idx where marc_idx_grp = '01' and marc_idx_cont like '%学%%'"},
        {"条码号", "T%_\\", "select marc_rec_no from indi_acct where bar_code = 'T%_\\1'"},
        {"条码号", "T_", "select marc_rec_no from indi_acct where bar_code like 'T_%'"},
        {"财产号", "Q%", "select marc_rec_no from indi_acct where prop_no like 'Q%'"},
        {"财产号", "Q_%\\", "select marc_rec_no from indi_acct where prop_no = 'Q_%\\1'"},
        {"索书号", "Z%\\_", "select marc_rec_no from call_no_lst where call_no like 'Z%\\\\_%'"},
        {"索书号", "%", "select marc_rec_no from call_no_lst"},
    };
    for (const auto &c : cases) {
        platform::seam::clear();
        b->vsBookInfo->setRows(1);
        quickSearch(b, QString::fromUtf8(c.kind), QString::fromUtf8(c.text));
        EXPECT_FALSE(FailureShown()) << c.kind << " " << c.text;
        const QSet<QString> expected = records(QString::fromUtf8(c.sql));
        EXPECT_FALSE(expected.isEmpty()) << c.sql;
        EXPECT_EQ(titles(b), expected) << c.kind << " " << c.text;
    }
    // the backslash is no wildcard: the copy with an "X" in its place is not found by it
    quickSearch(b, QStringLiteral("条码号"), QStringLiteral("T%_\\"));
    EXPECT_EQ(titles(b), QSet<QString>{p2});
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
                // with a matching operator a lone wildcard is a pattern, which may find records
                const bool pattern = op < 2 && (t.text == QLatin1String("%") || t.text == QLatin1String("_"));
                if (!pattern) {
                    EXPECT_EQ(s->lblRecNum->text(), QStringLiteral("0")) << t.name << " op " << op;
                    EXPECT_FALSE(s->cmdOK->isEnabled()) << t.name;
                }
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
