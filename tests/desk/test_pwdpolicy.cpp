// The password policy, its wording and the password change.
#include "dbfixture.h"
#include "modalscript.h"
#include "desk/login.h"
#include "runtime/clsMD5Chi.h"
#include "dialogs/frmDataType.h"
#include "dialogs/gfrmCaller.h"
#include "runtime/marc/marcidxpara.h"
#include "runtime/marc/searchterm.h"
#include "runtime/textutil.h"

#include <QCoreApplication>
#include <QLineEdit>
#include <QRadioButton>

#include <gtest/gtest.h>

using namespace basLibCommon;

namespace {
// Fills the global parameter table by hand, so the policy tests need no database rows. Data rows
// start at index 2, with the code in column 0 and its value in column 1. Code 73 carries the
// policy and code 74 the switch for storing digests, off unless a test passes another value.
void usePolicy(const QString &policy, const QString &digests = QStringLiteral("0"))
{
    gvarSysPara = QueryResult(2, 2);
    gvarSysPara.set(2, 0, QStringLiteral("73"));
    gvarSysPara.set(2, 1, policy);
    gvarSysPara.set(3, 0, QStringLiteral("74"));
    gvarSysPara.set(3, 1, digests);
}
}

TEST(PwdPolicy, ClassesAndLength)
{
    // A policy is read by position: the first digit asks for both cases, the second for letters,
    // the third for digits, the fourth for symbols, and the rest is the minimum length. "01106"
    // thus wants letters, digits and 6 characters; six Chinese characters are long enough but
    // still fail it.
    struct Case {
        const char *policy, *password;
        bool passes;
    } cases[] = {
        {"11118", "Abcdef1!", true},
        {"11118", "Abcdefg1", false},     // no symbol
        {"11118", "Ab1!", false},         // too short
        {"01106", "123456", false},       // no letter
        {"01106", "中文中文中文", false},
        {"01106", "abc123", true},
        {"00016", "abc de", true},        // a blank is a symbol
        {"00016", "abcdef", false},
        {"10003", "aB", false},
        {"10003", "aBc", true},
        {"10003", "abc", false},
        {"00000", "", true},
        {"", "x", true},
        {"20208", "abcdefgh", true},      // only "1" switches a class on
    };
    for (const auto &c : cases) {
        usePolicy(QString::fromUtf8(c.policy));
        EXPECT_EQ(CheckPwdPolicy(QString::fromUtf8(c.password)), c.passes) << c.policy << " " << c.password;
    }
    // Empties the box log so that the count below covers only the malformed policy, which has four
    // class digits and no length.
    platform::seam::clear();
    usePolicy(QStringLiteral("1111"));
    EXPECT_FALSE(CheckPwdPolicy(QStringLiteral("Abcdef1!")));  // malformed: reported and refused
    EXPECT_EQ(platform::seam::shownBoxes().size(), 1);
    // The table is global to the test program; emptying it keeps this policy out of later tests.
    gvarSysPara = QueryResult();
}

TEST(PwdPolicy, Wording)
{
    // Everything from the fifth character on is the length, so "000012" reads as 12. Case and
    // letters together are worded as one item, and a policy with no class and length 0 gives an
    // empty text.
    struct Case {
        const char *policy, *text;
    } cases[] = {
        {"11118", "长度不少于8位,包含大小写字母、数字、符号"},
        {"01106", "长度不少于6位,包含字母、数字"},
        {"00116", "长度不少于6位,包含数字、符号"},
        {"10008", "长度不少于8位,包含大小写"},
        {"00006", "长度不少于6位"},
        {"000012", "长度不少于12位"},
        {"00000", ""},
        {"", ""},
    };
    for (const auto &c : cases) {
        usePolicy(QString::fromUtf8(c.policy));
        EXPECT_EQ(GetPwdPolicyText(), QString::fromUtf8(c.text)) << c.policy;
    }
    gvarSysPara = QueryResult();
}

namespace {
class ChangePwd : public testsupport::DbTest
{
protected:
    // Changes the stored parameter, then reloads the parameters held in memory, since the update
    // alone changes only the table.
    void setPara(const char *code, const char *value)
    {
        exec(QStringLiteral("update sys_comm_para set sys_para_value = '%1' where sys_para_code = '%2'")
                 .arg(QString::fromLatin1(value), QString::fromLatin1(code)));
        ASSERT_EQ(LoadMsgAndSysPara(), 0);
    }
    // Reads the column back from the database, so the tests judge what was written and not what
    // ChangePassword returned.
    QString stored() { return scalar(QStringLiteral("select password from lib_worker where wkr_no = '0001'")); }
};
}

TEST_F(ChangePwd, StoredPlainOrAsTheLoginsDigest)
{
    platform::seam::clear();
    // The worker number and the password both lose their outer blanks; the blank inside "new pw"
    // stays.
    ASSERT_TRUE(ChangePassword(QStringLiteral(" 0001 "), QStringLiteral(" new pw "), QStringLiteral(" new pw ")));
    EXPECT_EQ(stored(), QStringLiteral("new pw"));
    EXPECT_EQ(testsupport::lastBoxText(), QStringLiteral("成功修改登录口令！"));

    setPara("74", "1");
    ASSERT_TRUE(ChangePassword(QStringLiteral("0001"), QStringLiteral("lower1"), QStringLiteral("lower1")));
    EXPECT_EQ(stored(), clsMD5Chi().Md5_String_Calc(QStringLiteral("LOWER1")));
    // The login must fold case just as the change does, or the new password would not open the
    // desk: "Lower1" and "lower1" both hash as "LOWER1" here.
    EXPECT_EQ(stored(), LoginDigest(QStringLiteral("Lower1")));

    setPara("73", "01106");
    ASSERT_TRUE(ChangePassword(QStringLiteral("0001"), QStringLiteral("abc123"), QStringLiteral("abc123")));
    // With the policy "01106" set, the digest is taken from the text as typed, without turning it
    // to upper case first.
    EXPECT_EQ(stored(), clsMD5Chi().Md5_String_Calc(QStringLiteral("abc123")));
}

TEST_F(ChangePwd, RefusalsStoreNothing)
{
    setPara("73", "01106");
    const QString before = stored();
    // " abc12 " has seven characters as typed but five once trimmed, one short of 6. The third
    // pair satisfies the policy, so only the comparison of the two entries can refuse it.
    struct Case {
        const char *password, *confirm, *box;
    } cases[] = {
        {"123456", "123456", "密码长度不少于6位,包含字母、数字"},
        {" abc12 ", " abc12 ", "密码长度不少于6位,包含字母、数字"},  // blanks around do not count
        {"abc123", "abc124", "两次输入的新密码不一致!"},
    };
    for (const auto &c : cases) {
        platform::seam::clear();
        EXPECT_FALSE(ChangePassword(QStringLiteral("0001"), QString::fromUtf8(c.password), QString::fromUtf8(c.confirm)));
        EXPECT_EQ(testsupport::lastBoxText(), QString::fromUtf8(c.box)) << c.password;
    }
    EXPECT_EQ(stored(), before);

    // a failed update is rolled back and reported
    exec(QStringLiteral("alter table lib_worker add constraint pw_len check (length(password) < 6) not valid"));
    // Being "not valid", the constraint leaves existing rows unchecked but applies to later
    // updates. "abc1234" meets the policy, so this refusal comes from the database.
    platform::seam::clear();
    EXPECT_FALSE(ChangePassword(QStringLiteral("0001"), QStringLiteral("abc1234"), QStringLiteral("abc1234")));
    EXPECT_EQ(platform::seam::shownBoxes().size(), 1);
    EXPECT_FALSE(gblnInTrans);
    EXPECT_EQ(stored(), before);
}

// Only the ASCII space is a blank: a tab, a line break or the ideographic space around a text is part
// of it wherever blanks are trimmed.
TEST_F(ChangePwd, OnlyTheAsciiSpaceIsTrimmedAsABlank)
{
    const struct {
        const char *text, *trimmed;
    } cases[] = {
        {" pass1 ", "pass1"},
        {"\tpass1\t", "\tpass1\t"},
        {"\u3000pass1\u3000", "\u3000pass1\u3000"},
        {" \r\npass1 ", "\r\npass1"},
    };
    // With the stopword lists empty, RemoveStopwords has only its trimming left to show.
    for (QString &list : basBMFunc::gstrStopword)
        list.clear();
    QWidget caller;
    // The dialog leaves its result on the window in gfrmCaller as the property r_strInput, so a
    // plain widget can act as the caller.
    basLibCommon::gfrmCaller = &caller;
    for (const auto &c : cases) {
        const QString text = QString::fromUtf8(c.text), trimmed = QString::fromUtf8(c.trimmed);
        SCOPED_TRACE(QString(text).replace(u'\t', QStringLiteral("\\t")).toStdString());
        EXPECT_EQ(TrimBlanks(text), trimmed);
        EXPECT_EQ(basBMFunc::RemoveStopwords(text), trimmed);

        // Must be queued before runModal, which needs someone to fill in and confirm the dialog.
        platform::seam::queueDialog([&](QDialog *d) {
            auto *dlg = static_cast<frmDataType *>(d);
            dlg->optSelect[1]->click();
            dlg->txtInput->setText(text);
            dlg->cmdOK_Click();
        });
        platform::runModal(frmDataType::instance());
        // A deleteLater takes effect only when this event is delivered; sending it here clears
        // away a closed dialog before the next round asks for instance().
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(caller.property("r_strInput").toString(), trimmed);

        platform::seam::clear();
        ASSERT_TRUE(ChangePassword(QStringLiteral(" 0001 "), text, text)) << testsupport::lastBoxText().toStdString();
        EXPECT_EQ(stored(), trimmed);
    }
    // The caller is a local widget, so the global pointer must not outlive it.
    basLibCommon::gfrmCaller = nullptr;
}
