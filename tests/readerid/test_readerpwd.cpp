// Reader passwords: the comparison at the desk, the five-try prompt, the change dialog and the policy.
#include "modalscript.h"

#include "desk/deskglobals.h"
#include "platform/modal.h"
#include "readerid/frmChkPwd.h"
#include "readerid/frmModiPwd.h"
#include "readerid/readerpwd.h"
#include "runtime/basEnc64.h"
#include "dialogs/gfrmCaller.h"

#include <QCoreApplication>
#include <QEvent>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

using readerid::ReaderPasswordDigest;
using testsupport::boxTexts;

namespace {
// Built during static initialization, so ReaderPasswordDigest has to work before the tests' main
// code has set anything up. The prompt test further down uses it as a stored password too.
const QString kDigestOfSecret = ReaderPasswordDigest(QStringLiteral("secret-pass"));
}

// The length of the stored value picks the comparison: up to 20 characters it is matched as plain
// text, case included; above that the typed text is digested first. That is why the 21-character
// row fails although both sides are identical: a 32-character digest cannot equal 21 characters.
TEST(ReaderPassword, StoredFormDecidesTheComparison)
{
    struct Row {
        const char *name;
        QString stored, typed;
        bool pass;
    } rows[] = {
        {"plain password", "123456", "123456", true},
        {"plain differs in case", "Abc123", "abc123", false},
        {"exactly 20 characters is plain", "abcdefghijABCDEFGHIJ", "abcdefghijABCDEFGHIJ", true},
        {"21 characters is a digest, not plain", "abcdefghijABCDEFGHIJK", "abcdefghijABCDEFGHIJK", false},
        {"digest of the typed text", kDigestOfSecret, "secret-pass", true},
        {"digest stored in lower case", kDigestOfSecret.toLower(), "secret-pass", false},
        {"empty stored, empty typed", "", "", true},
        {"empty stored, something typed", "", "x", false},
    };
    for (const Row &r : rows)
        EXPECT_EQ(readerid::ReaderPasswordMatches(r.stored, r.typed), r.pass) << r.name;
    // At 32 characters a digest lies well above the 20-character limit for plain text, so a stored
    // digest is not mistaken for a plain password. The digest is in upper case and compared as it
    // stands, hence the refused lower-case row.
    EXPECT_EQ(kDigestOfSecret.size(), 32);
    EXPECT_EQ(kDigestOfSecret, kDigestOfSecret.toUpper());
}

// Base64 turns three bytes into four characters and fills a short last group with "=". Here the
// fill character is replaced by character 29, the ASCII group separator. "abc123" is 6 bytes and
// needs no fill; "abcd1234" is 8 bytes, so its last group of two bytes ends in one fill character.
TEST(ReaderPassword, Base64KeepsGroupCharacterForPadding)
{
    EXPECT_EQ(readerid::ReaderPasswordBase64(QStringLiteral("abc123")), QStringLiteral("YWJjMTIz"));
    EXPECT_EQ(readerid::ReaderPasswordBase64(QStringLiteral("abcd1234")),
              QStringLiteral("YWJjZDEyMzQ") + QChar(29));
    // Nine bytes fill three groups exactly: the last one, "345", becomes "MzQ1", so the final "1"
    // is data and no fill character may follow.
    EXPECT_EQ(readerid::ReaderPasswordBase64(QStringLiteral("abcd12345")).right(1), QStringLiteral("1"));
    const QString twenty = readerid::ReaderPasswordBase64(QStringLiteral("abcdefghij1234567890"));
    // 20 bytes make seven groups, the last one short, and 7 x 4 = 28 characters with the fill. The
    // result must stay on one line, whereas some Base64 encoders insert line breaks.
    EXPECT_EQ(twenty.size(), 28);
    EXPECT_FALSE(twenty.contains(u'\n'));
}

// The level in gstrPwdNum chooses which character classes a password needs. Levels 0 and 6 ask for
// no class, but the character check still applies at 0. "aB1-567" has all the classes level 3
// wants and just 7 characters, so its message can come only from the length check.
TEST(ReaderPassword, PolicyLevels)
{
    struct Row {
        const char *level;
        QString pwd;
        QString refusal;  // "" accepted
    } rows[] = {
        {"1", "12345678", ""},
        {"1", "1234 5678", ""},  // a blank belongs to no class
        {"1", "1234567a", "密码只能包含数字!"},
        {"1", "abc12345", "密码只能包含数字!"},
        {"2", "abc12345", ""},
        {"2", "ABC12345", ""},
        {"2", "abc-12345", ""},   // symbols are not refused at level 2
        {"2", "12345678", "密码必须包含数字和字母!"},
        {"2", "abcdefgh", "密码必须包含数字和字母!"},
        {"3", "abc12345", "密码必须同时包含数字、大写字母、小写字母!"},
        {"3", "aBc12345", ""},
        {"4", "abc12345", "密码必须同时包含数字、大写字母、小写字母、符号其中三种!"},
        {"4", "abc-2345", ""},
        {"5", "aBc12345", "密码必须同时包含数字、大写字母、小写字母、符号!"},
        {"5", "aB-12345", ""},
        {"0", "abcdefgh", ""},
        {"6", "abcdefgh", ""},
        {"3", "aB1-567", "密码长度不得少于8位!"},   // length before level
        {"0", "密码1234567", "密码包含非法字符!"},   // double-byte before length
        {"1", "1234\t5678", "密码包含非法字符!"},
    };
    for (const Row &r : rows) {
        // Boxes recorded for the previous row would otherwise be counted in this one.
        platform::seam::clear();
        basZE1Main::gstrPwdNum = QString::fromLatin1(r.level);
        const int result = basLTMore::CheckReaderPwdPolicy(r.pwd);
        EXPECT_EQ(result, r.refusal.isEmpty() ? 0 : -1) << r.level << " " << qPrintable(r.pwd);
        // The whole list is compared, so a refusal must show exactly one box, and an accepted
        // password none.
        EXPECT_EQ(boxTexts(), r.refusal.isEmpty() ? QStringList() : QStringList{r.refusal})
            << r.level << " " << qPrintable(r.pwd);
    }
    // The level is a global that outlives this test; it goes back to "0", the same value the
    // change dialog's fixture leaves behind.
    basZE1Main::gstrPwdNum = QStringLiteral("0");
}

class ChkPwdPrompt : public ::testing::Test
{
protected:
    void SetUp() override { platform::seam::clear(); }
    // The prompt is a single shared instance that holds the try count and the last answer, so it
    // is unloaded to keep them out of the next test.
    void TearDown() override { frmChkPwd::unload(); }

    // Shows the prompt as the reader loading does and types the tries, each ended by Return; a wrong
    // try leaves its text chosen, so the next one types over it.
    bool runPrompt(const QString &stored, const QStringList &tries, int *iErrAfter = nullptr,
                   QString *countLabel = nullptr)
    {
        frmChkPwd *p = frmChkPwd::instance();
        p->strPwd = stored;
        // runModal does not return until the prompt is done, so the typing has to be queued before
        // it is called.
        platform::seam::queueDialog([&](QDialog *d) {
            auto *prompt = qobject_cast<frmChkPwd *>(d);
            // A failed ASSERT leaves just this lambda; runPrompt itself carries on.
            ASSERT_NE(prompt, nullptr);
            for (const QString &t : tries) {
                // The prompt closes itself after too many wrong tries, and the tries left over
                // must not be typed into a hidden box.
                if (!prompt->isVisible())
                    break;
                QTest::keyClicks(prompt->txtPwd, t);
                QTest::keyClick(prompt->txtPwd, Qt::Key_Return);
            }
        });
        platform::runModal(p);
        // Count, label and answer are read before UnloadForm, after which p must not be used.
        if (iErrAfter)
            *iErrAfter = p->iErr;
        if (countLabel)
            *countLabel = p->lblNotice[1]->text();
        const bool pass = p->blnPass;
        basLibCommon::UnloadForm(p);
        return pass;
    }
};

TEST_F(ChkPwdPrompt, OpensWithFirstTryAndRequest)
{
    frmChkPwd *p = frmChkPwd::instance();
    EXPECT_EQ(p->windowTitle(), QStringLiteral("密码验证"));
    EXPECT_EQ(p->iErr, 1);
    EXPECT_FALSE(p->blnPass);
    EXPECT_EQ(p->lblNotice[0]->text(), QStringLiteral("为保证您的借阅安全\r\n请输入密码："));
    EXPECT_EQ(p->lblNotice[1]->text(), QStringLiteral("请注意密码安全，您有 5 次机会当前第 1 次"));
    EXPECT_EQ(p->txtPwd->echoMode(), QLineEdit::Password);
}

// iErr is the number of the current try, so it starts at 1 and five wrong ones take it to 6, which
// closes the prompt. Seven tries are offered; five message boxes prove that the last two were not
// taken.
TEST_F(ChkPwdPrompt, FiveWrongTriesCloseThePromptRefused)
{
    int iErr = 0;
    QString label;
    EXPECT_FALSE(runPrompt(QStringLiteral("123456"), QStringList(7, QStringLiteral("000000")), &iErr, &label));
    EXPECT_EQ(iErr, 6);
    // After a wrong try the label is written without the blanks around the numbers that the
    // opening text has.
    EXPECT_EQ(label, QStringLiteral("请注意密码安全，您有5次机会当前第6次"));
    EXPECT_EQ(boxTexts(), QStringList(5, QStringLiteral("密码错误,请重输!")));
}

// Four wrong tries take the count from 1 to 5, and the right one does not raise it. The stored
// value is a digest, so this also runs the prompt through the digest comparison.
TEST_F(ChkPwdPrompt, RightPasswordOnFifthTryPasses)
{
    QStringList tries(4, QStringLiteral("bad"));
    tries << QStringLiteral("secret-pass");
    int iErr = 0;
    EXPECT_TRUE(runPrompt(kDigestOfSecret, tries, &iErr));
    EXPECT_EQ(iErr, 5);
    EXPECT_EQ(boxTexts().size(), 4);
}

TEST_F(ChkPwdPrompt, CancelAndCloseRefuseAndNextShowingStartsAfresh)
{
    frmChkPwd *p = frmChkPwd::instance();
    p->strPwd = QStringLiteral("123456");
    platform::seam::queueDialog([](QDialog *d) {
        auto *prompt = qobject_cast<frmChkPwd *>(d);
        QTest::keyClicks(prompt->txtPwd, QStringLiteral("x"));
        QTest::mouseClick(prompt->cmdOK, Qt::LeftButton);
        QTest::mouseClick(prompt->cmdCancel, Qt::LeftButton);
    });
    platform::runModal(p);
    EXPECT_FALSE(p->blnPass);
    basLibCommon::UnloadForm(p);
    // Delivers the pending deletions now instead of waiting for an event loop, so that the next
    // instance() does not meet the old form.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    // Escape refuses as 取消 does, even after the right password was typed without Return
    p = frmChkPwd::instance();
    p->strPwd = QStringLiteral("123456");
    platform::seam::queueDialog([](QDialog *d) {
        auto *prompt = qobject_cast<frmChkPwd *>(d);
        QTest::keyClicks(prompt->txtPwd, QStringLiteral("123456"));
        QTest::keyClick(prompt->txtPwd, Qt::Key_Escape);
        EXPECT_FALSE(prompt->isVisible());
    });
    platform::runModal(p);
    EXPECT_FALSE(p->blnPass);
    basLibCommon::UnloadForm(p);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    // closed with the close box: no answer
    EXPECT_FALSE(runPrompt(QStringLiteral("123456"), {}));
    // unloaded in between, so the count starts at 1 again
    int iErr = 0;
    EXPECT_TRUE(runPrompt(QStringLiteral("123456"), {QStringLiteral("123456")}, &iErr));
    EXPECT_EQ(iErr, 1);
}

// The dialog reaches the reader form through gfrmCaller. It takes the certificate id and card
// barcode from text boxes found by object name, and hands back the digest in txtRedrField20, a
// changed flag in blnModiPwd and the encoded password in newBase64. The plain QWidget here
// provides just those names.
class ModiPwdDialog : public ::testing::Test
{
protected:
    void SetUp() override
    {
        platform::seam::clear();
        caller = new QWidget;
        caller->setWindowIcon(QIcon());
        for (const char *name : {"txtRedrField0", "txtRedrCertField0", "txtRedrField20"}) {
            auto *box = new QLineEdit(caller);
            box->setObjectName(QString::fromLatin1(name));
        }
        // Both ids have eight characters with digits and letters, so they would pass level 2, and
        // a refusal can come only from the rule against reusing an id.
        box(QStringLiteral("txtRedrField0"))->setText(QStringLiteral("D0018abc"));
        box(QStringLiteral("txtRedrCertField0"))->setText(QStringLiteral("R0000018"));
        box(QStringLiteral("txtRedrField20"))->setText(QStringLiteral("old"));
        caller->setProperty("blnModiPwd", false);
        caller->setProperty("newBase64", QString());
        basLibCommon::gfrmCaller = caller;
        basZE1Main::gstrPwdNum = QStringLiteral("2");
    }
    void TearDown() override
    {
        // The dialog goes first, as it works on the caller; then the global pointer is cleared, so
        // it does not point at a deleted widget.
        frmModiPwd::unload();
        basLibCommon::gfrmCaller = nullptr;
        delete caller;
        basZE1Main::gstrPwdNum = QStringLiteral("0");
    }
    // Answers null for an unknown name, and the tests use the result unchecked, so names must
    // match those made in SetUp.
    QLineEdit *box(const QString &name) { return caller->findChild<QLineEdit *>(name); }

    // Types both boxes and presses OK; answers whether the dialog is still open.
    bool submit(const QString &a, const QString &b)
    {
        frmModiPwd *d = frmModiPwd::instance();
        // Shown without runModal, so the click on OK is handled before the next line and the
        // outcome can be read directly.
        d->show();
        d->txtPwd->setText(a);
        d->txtPwd2->setText(b);
        d->cmdOK->click();
        // exists() has to come first: once the form is gone, d may not be touched.
        return frmModiPwd::exists() && !basLibCommon::IsUnloading(d) && d->isVisible();
    }

    QWidget *caller = nullptr;
};

TEST_F(ModiPwdDialog, RulesShownForEachLevel)
{
    const QString common = QStringLiteral("* 长度不能少于8位\r\n* 不能是空格或为空值\r\n* 不能与证件号或条码号相同\r\n");
    const std::pair<const char *, QString> levels[] = {
        {"1", "* 必须只包含数字"},
        {"2", "* 必须同时且仅包含数字和字母"},
        {"3", "* 必须同时且仅包含数字、大写字母、小写字母"},
        {"4", "* 必须同时包含数字、大写字母、小写字母、符号其中三种"},
        {"5", "* 必须同时包含数字、大写字母、小写字母、符号"},
        {"0", ""},
        {"9", ""},
    };
    for (const auto &[level, line] : levels) {
        basZE1Main::gstrPwdNum = QString::fromLatin1(level);
        // The old form is unloaded after the level is set, so the rules text is made for this
        // level. Levels "0" and "9" have no line of their own and show the three common rules
        // alone.
        frmModiPwd::unload();
        frmModiPwd *d = frmModiPwd::instance();
        EXPECT_EQ(d->windowTitle(), QStringLiteral("读者密码修改"));
        EXPECT_EQ(d->lblInfo->text(), common + line) << level;
        EXPECT_EQ(d->txtPwd->maxLength(), 20);
    }
}

// The rows also fix the order of the checks. The first has a blank box and a differing second one,
// and is told about the empty password. " R0000018 " is trimmed before the comparisons, so it
// equals the second box and then the card barcode.
TEST_F(ModiPwdDialog, RefusalsKeepTheDialogOpenAndTheCallerUntouched)
{
    struct Row {
        const char *name;
        QString a, b, message;
    } rows[] = {
        {"empty", "   ", "abc12345", "未输入新密码!"},
        {"differ", "abc12345", "abc12346", "两次新密码输入不一致误!"},
        {"cert id", "D0018abc", "D0018abc", "密码不能与证件号或条码号相同，请修改!"},
        {"card barcode", " R0000018 ", "R0000018", "密码不能与证件号或条码号相同，请修改!"},
        {"policy level 2", "abcdefgh", "abcdefgh", "密码必须包含数字和字母!"},
    };
    for (const Row &r : rows) {
        platform::seam::clear();
        EXPECT_TRUE(submit(r.a, r.b)) << r.name;
        EXPECT_EQ(boxTexts(), QStringList{r.message}) << r.name;
        EXPECT_EQ(box(QStringLiteral("txtRedrField20"))->text(), QStringLiteral("old")) << r.name;
        EXPECT_FALSE(caller->property("blnModiPwd").toBool()) << r.name;
    }
}

// The blanks differ between the boxes, yet they match once trimmed. The digest and the Base64 form
// are both made from the trimmed text: eight bytes give eleven characters plus the fill character
// 29.
TEST_F(ModiPwdDialog, AcceptedPasswordIsTrimmedHashedAndEncodedIntoTheCaller)
{
    frmModiPwd *d = frmModiPwd::instance();
    d->show();
    d->txtPwd->setText(QStringLiteral("  abcd1234 "));
    d->txtPwd2->setText(QStringLiteral("abcd1234"));
    d->cmdOK->click();
    EXPECT_TRUE(boxTexts().isEmpty());
    EXPECT_EQ(box(QStringLiteral("txtRedrField20"))->text(), ReaderPasswordDigest(QStringLiteral("abcd1234")));
    EXPECT_TRUE(caller->property("blnModiPwd").toBool());
    EXPECT_EQ(caller->property("newBase64").toString(), QStringLiteral("YWJjZDEyMzQ") + QChar(29));
    // Either state counts as closed: marked for unloading, or merely hidden.
    EXPECT_TRUE(basLibCommon::IsUnloading(d) || !d->isVisible());
}

TEST_F(ModiPwdDialog, CancelTellsTheCallerNothingChanged)
{
    // Starts as true, so the false checked below must have been set by the cancel button.
    caller->setProperty("blnModiPwd", true);
    frmModiPwd *d = frmModiPwd::instance();
    d->show();
    d->cmdCancel->click();
    EXPECT_FALSE(caller->property("blnModiPwd").toBool());
    EXPECT_EQ(box(QStringLiteral("txtRedrField20"))->text(), QStringLiteral("old"));
}

// A change abandoned by Escape or the close box leaves nothing behind: the next opening, for another
// reader, starts empty and stores what was typed there.
TEST_F(ModiPwdDialog, EscapeOrTheCloseBoxLeavesNothingForTheNextOpening)
{
    for (const bool byEscape : {true, false}) {
        const char *how = byEscape ? "Escape" : "close box";
        frmModiPwd::unload();
        platform::seam::clear();
        box(QStringLiteral("txtRedrField20"))->setText(QStringLiteral("old"));
        // Set to true beforehand, so a false afterwards shows that closing the dialog reset it.
        caller->setProperty("blnModiPwd", true);
        platform::seam::queueDialog([byEscape](QDialog *d) {
            auto *dlg = static_cast<frmModiPwd *>(d);
            QTest::keyClicks(dlg->txtPwd, QStringLiteral("half"));
            QTest::keyClicks(dlg->txtPwd2, QStringLiteral("typed"));
            if (byEscape)
                QTest::keyClick(dlg->txtPwd2, Qt::Key_Escape);
            else
                dlg->close();
        });
        // No unload() follows before the second opening: closing alone must discard the form. The
        // deferred deletion is delivered on the next line.
        platform::runModal(frmModiPwd::instance());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_FALSE(caller->property("blnModiPwd").toBool()) << how;
        EXPECT_EQ(box(QStringLiteral("txtRedrField20"))->text(), QStringLiteral("old")) << how;

        // the next reader's password
        box(QStringLiteral("txtRedrField0"))->setText(QStringLiteral("D0019"));
        box(QStringLiteral("txtRedrCertField0"))->setText(QStringLiteral("R0000019"));
        QStringList openedWith;
        platform::seam::queueDialog([&openedWith](QDialog *d) {
            auto *dlg = static_cast<frmModiPwd *>(d);
            // Recorded before typing. Leftovers would turn the entries into "halfabcd1234" and
            // "typedabcd1234", which differ and would bring up a message box.
            openedWith << dlg->txtPwd->text() << dlg->txtPwd2->text();
            QTest::keyClicks(dlg->txtPwd, QStringLiteral("abcd1234"));
            QTest::keyClicks(dlg->txtPwd2, QStringLiteral("abcd1234"));
            QTest::mouseClick(dlg->cmdOK, Qt::LeftButton);
        });
        platform::runModal(frmModiPwd::instance());
        EXPECT_EQ(openedWith, QStringList({QString(), QString()})) << how;
        EXPECT_TRUE(boxTexts().isEmpty()) << how << ": " << boxTexts().join(u'|').toStdString();
        EXPECT_EQ(box(QStringLiteral("txtRedrField20"))->text(), ReaderPasswordDigest(QStringLiteral("abcd1234"))) << how;
        EXPECT_TRUE(caller->property("blnModiPwd").toBool()) << how;
    }
}

namespace {
// Text typed key by key; a character off the ASCII keys comes as the key event an input method sends.
void typeText(QWidget *box, const QString &text)
{
    // Goes by UTF-16 units, so a character outside the basic plane would arrive as two separate
    // key events.
    for (const QChar c : text) {
        if (c.unicode() < 128) {
            QTest::keyClicks(box, QString(c));
            continue;
        }
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        // sendEvent delivers at once and takes no ownership, which is why the event can live on
        // the stack.
        QCoreApplication::sendEvent(box, &press);
    }
}
}

// Only the ASCII space is trimmed from a new password: one ending in an ideographic space is refused
// for its character, not stored without it (the reader would type it at the desk's prompt).
TEST_F(ModiPwdDialog, IdeographicSpaceIsRefusedNotTrimmed)
{
    platform::seam::queueDialog([](QDialog *d) {
        auto *dlg = static_cast<frmModiPwd *>(d);
        // The ASCII blanks sit on different sides in the two boxes, so the texts match only after
        // trimming. QString::trimmed() would not do here, since it removes U+3000 as well and
        // would let "abcd1234" through.
        typeText(dlg->txtPwd, QStringLiteral("  abcd1234\u3000"));
        typeText(dlg->txtPwd2, QStringLiteral("abcd1234\u3000 "));
        QTest::mouseClick(dlg->cmdOK, Qt::LeftButton);
        EXPECT_TRUE(dlg->isVisible());
        // The trimmed text is written back to the box, with the ideographic space still at its
        // end.
        EXPECT_EQ(dlg->txtPwd->text(), QStringLiteral("abcd1234\u3000"));
    });
    platform::runModal(frmModiPwd::instance());
    EXPECT_EQ(boxTexts(), QStringList{QStringLiteral("密码包含非法字符!")});
    EXPECT_EQ(box(QStringLiteral("txtRedrField20"))->text(), QStringLiteral("old"));
    EXPECT_FALSE(caller->property("blnModiPwd").toBool());
}
