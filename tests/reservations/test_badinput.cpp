// Odd terms in the reservation search: the desk's search cell and the call-number dialog never fail
// a statement; a typed "%" or "_" is a wildcard, a typed "\" stands for itself, anything else odd
// finds nothing and says so.
#include "pregdeskfixture.h"

#include "badterms.h"
#include "runtime/basLibCommon.h"

#include <QPushButton>

using testsupport::BadTerms;
using testsupport::FailureShown;

namespace {
// A lone wildcard may find everything; the other odd terms find nothing.
bool LoneWildcard(const QString &term) { return term == QLatin1String("%") || term == QLatin1String("_"); }

// Both loops flip a global flag, so the fixture owns putting it back; the reader, the windows and
// the dialogs come from the base class.
class PregBadInput : public SeekAtTheDesk
{
public:
    void TearDown() override
    {
        // The flag outlives the test object, and a failed ASSERT leaves the test body early;
        // resetting it here covers that exit too, so later tests start with it false.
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
                // The recorder must be queued before the entry, because the Return key sent by
                // enterInCell is what brings a dialog up. It holds a reference to this pass's
                // list, so every pass queues its own.
                recordDialog(seen);
                enterInCell(QString::fromUtf8(kind), t.text);
                const std::string where = std::string(t.name) + " / " + kind + (dumpForm ? " / dump" : "");
                EXPECT_FALSE(FailureShown()) << where << ": " << boxes() << " / " << basLibCommon::gstrSql.toStdString();
                // A lone wildcard is excused only if a dialog did open; with none, it must give
                // the same single message as the other terms.
                if (LoneWildcard(t.text) && !seen.isEmpty())
                    continue;
                EXPECT_EQ(seen, QStringList()) << where;
                EXPECT_EQ(testsupport::boxTexts(), QStringList{nothing}) << where;
            }
        }
    }
}

TEST_F(PregBadInput, DialogFindsNothingWithEveryOperator)
{
    // One dialog instance serves every pass, so each pass sets all five rows again and no term or
    // operator carries over. The base TearDown unloads it.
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
                // The search is called directly and its result read from the dialog's own widgets,
                // so no recorder is needed here.
                seek->intBookSeek();
                const std::string where = std::string(t.name) + " op " + std::to_string(op) + (dumpForm ? " dump" : "");
                EXPECT_FALSE(FailureShown()) << where << ": " << boxes() << " / " << basLibCommon::gstrSql.toStdString();
                // Under operators 0 and 1 a lone wildcard is checked only for not failing; under
                // operator 2 even "%" and "_" must count 0 and leave OK disabled.
                if (LoneWildcard(t.text) && op != 2)
                    continue;
                EXPECT_EQ(seek->lblRecNum->text(), QStringLiteral("0")) << where;
                EXPECT_FALSE(seek->cmdOK->isEnabled()) << where;
            }
        }
    }
}

TEST_F(PregBadInput, TypedWildcardsStayWildcardsAndABackslashMatchesItself)
{
    // The C++ literal halves the backslashes: the stored code is the five characters T%_\1. Thus
    // "T%\1" matches with "%" covering "%_", while "T\" does not, as the second character is "%".
    exec(QStringLiteral("update indi_acct set bar_code = 'T%_\\1' where prop_no = 'P0000002'"));
    exec(QStringLiteral("update item set bar_code = 'T%_\\1' where prop_no = 'P0000002'"));
    readerOnScreen();
    // the dialog counts the call numbers it lists
    const int z9Titles = scalar("select count(*) from call_no_lst where call_no like 'I247%Z9%'").toInt();
    // The list dialog is expected to show this count, so the case needs several matching call
    // numbers.
    ASSERT_GT(z9Titles, 1);
    const struct {
        const char *kind, *text;
        QString seen;  // the dialog that came up, "" for "IBM001"
    } cases[] = {
        {"条码号", "T%_\\", QStringLiteral("frmPregSelect:U4/1/")},
        {"条码号", "T_", QStringLiteral("frmPregSelect:U4/1/")},
        {"条码号", "T\\", QString()},  // the backslash is no escape of the "%" after it
        {"条码号", "T%\\1", QStringLiteral("frmPregSelect:U4/1/")},
        {"索书号", "I247%Z9", QStringLiteral("frmBookSeek:") + QString::number(z9Titles)},
        {"索书号", "I247_5/Z9001", QStringLiteral("frmPregSelect:I247.5/Z9001/")},
        {"索书号", "I247_/Z9001", QString()},  // "_" is one character, not two
        {"索书号", "%%", QStringLiteral("frmBookSeek:")},
        {"索书号", "'", QString()},
    };
    const QString nothing = basLibCommon::GetMsgText("IBM001");
    for (const auto &c : cases) {
        const std::string where = std::string(c.kind) + " " + c.text;
        platform::seam::clear();
        QStringList seen;
        recordDialog(seen);
        enterInCell(QString::fromUtf8(c.kind), QString::fromUtf8(c.text));
        EXPECT_FALSE(FailureShown()) << where << ": " << boxes();
        if (c.seen.isEmpty()) {
            EXPECT_EQ(seen, QStringList()) << where;
            EXPECT_EQ(testsupport::boxTexts(), QStringList{nothing}) << where;
        } else {
            // Fatal, since seen[0] is read next. Only the start is compared: recordDialog appends
            // a row count after the last slash, which the frmPregSelect cases leave open.
            ASSERT_EQ(seen.size(), 1) << where << ": " << boxes();
            EXPECT_TRUE(seen[0].startsWith(c.seen)) << where << ": " << seen[0].toStdString();
        }
    }
}
}
