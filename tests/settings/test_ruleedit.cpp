// The rule editor in its three modes, its keys, its help pane and its save through LT_circ_rule.
#include "deskfixture.h"
#include "imecommit.h"
#include "modalscript.h"

#include "platform/gbk.h"
#include "platform/modal.h"
#include "settings/frmRuleEditNew.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <chrono>
#include <thread>

namespace {
// The text ends at the equals sign, so the caller appends a quoted rule number. Positions 0 to 10
// hold the rule itself; 11 to 13 hold the two days and the worker, which differ between a model
// and its copy.
const char *const kRowOf = "select concat_ws('|', rule_name, time_unit, norm_term, perg_ysno, renew_ysno, fst_fine_price, "
                           "other_fine_price, coalesce(fst_notice_no, '-'), coalesce(preg_notice_no, '-'), renew_calc_flag, "
                           "rule_flag, reg_day, upt_day, resp_wkr) from circ_rule where rule_no = ";

// The window is activated first because a widget gets keyboard focus only in the active window.
// The Tab reason makes a QLineEdit select its text, and processEvents lets the focus handlers run
// before the test goes on.
void focusOn(QWidget *box)
{
    QApplication::setActiveWindow(box->window());
    box->setFocus(Qt::TabFocusReason);
    QApplication::processEvents();
}
// Keys go through the field's own key handling, unlike setText, which the tests use to put in text
// that typing would not allow.
void type(frmRuleEditNew *e, int field, const QString &keys)
{
    focusOn(e->txtField[field]);
    QTest::keyClicks(e->txtField[field], keys);
}
// Delete as the desktop sends it: the key carries the DEL character as its text.
void pressDelete(QWidget *box)
{
    QTest::sendKeyEvent(QTest::Click, box, Qt::Key_Delete, QString(QChar(0x7f)), Qt::NoModifier);
}
}

class RuleEdit : public testsupport::DeskTest
{
protected:
    // Opens the editor and runs the script in it.
    void open(int mode, const QString &ruleNo, std::function<void(frmRuleEditNew *)> script)
    {
        // The script is queued before the editor opens because it has to run while the dialog is
        // up. The cast relies on the editor being the next dialog shown. Mode 0 is a new rule, 1
        // changes ruleNo and 2 starts a new rule from ruleNo. Each script ends by saving or by
        // reject(), so the dialog closes.
        platform::seam::queueDialog([script](QDialog *d) { script(static_cast<frmRuleEditNew *>(d)); });
        settings::ShowRuleEdit(mode, ruleNo);
    }
};

TEST_F(RuleEdit, NewRuleNumberIsCheckedThenSavedWithTheServersDayAndTheWorker)
{
    setServerNow(QStringLiteral("2026-11-05 09:00:00"));
    QStringList seen;
    open(0, QString(), [&](frmRuleEditNew *e) {
        EXPECT_EQ(e->windowTitle(), QStringLiteral("借阅规则- 规则新增"));
        // OK stays disabled until the user does something in the form.
        EXPECT_FALSE(e->cmdOK->isEnabled());
        EXPECT_TRUE(e->chkEnabled->isChecked());
        EXPECT_TRUE(e->optTimeUnit[1]->isChecked());
        EXPECT_TRUE(e->optRenewDay[0]->isChecked());
        type(e, 0, QStringLiteral(" "));
        e->cmdOK->click();  // blank number
        type(e, 0, QStringLiteral("1"));
        // Leaving the number field pads it with zeros to ten digits, so "1" becomes 0000000001, a
        // number that already exists.
        focusOn(e->txtField[1]);
        seen << e->txtField[0]->text();
        EXPECT_TRUE(e->cmdOK->isEnabled());
        e->cmdOK->click();  // 0000000001 is taken
        // setText moves no focus, so the field is entered and left again to trigger the padding.
        e->txtField[0]->setText(QStringLiteral("123"));
        focusOn(e->txtField[0]);
        focusOn(e->txtField[1]);
        seen << e->txtField[0]->text();
        QTest::keyClicks(e->txtField[1], QStringLiteral("O'Brien"));
        type(e, 3, QStringLiteral("14"));
        type(e, 23, QStringLiteral("1.5"));
        // Leaving an amount field formats it to two decimals, 1.5 becoming 1.50.
        focusOn(e->txtField[3]);
        seen << e->txtField[23]->text();
        e->optTimeUnit[0]->setChecked(true);
        e->chkPreg->setChecked(true);
        // SaveCall gives the statement as text, so it can be compared before OK sends it.
        seen << e->SaveCall();
        // The answer must be queued before the click, because the save question comes up inside
        // click(). Answer 1 accepts it.
        platform::seam::queueBoxAnswer(1);
        e->cmdOK->click();
        seen << (e->isVisible() ? "open" : "closed");
    });
    // Also fails if the script never ran, and guards the indexing below.
    ASSERT_EQ(seen.size(), 5);
    EXPECT_EQ(seen[0], "0000000001");
    EXPECT_EQ(seen[1], "0000000123");
    EXPECT_EQ(seen[2], "1.50");
    // The shown 1.50 goes out as the plain number 1.5, empty numbers go out as 0 and the absent
    // notice numbers as NULL. The quote in the name is doubled.
    EXPECT_EQ(seen[3], QStringLiteral("LT_circ_rule '0000000123','O''Brien','H',14,0,0,'1','0',0,0,0,0,0,0,0,0,0,0,0,0,0,0,"
                                      "0,1.5,0,0,NULL,NULL,NULL,NULL,0,'0','1','0001'"));
    EXPECT_EQ(seen[4], "closed");
    // The first two messages belong to the blank and the taken number; each stopped OK before the
    // save question, so the one queued answer was still there for the third box.
    EXPECT_EQ(testsupport::boxTexts(), QStringList({"规则代码不能为空!", "该规则代码已经存在!", "是否保存?", "操作完成!"}));
    EXPECT_EQ(scalar(QLatin1String(kRowOf) + "'0000000123'"),
              QStringLiteral("O'Brien|H|14|1|0|0.00|1.50|-|-|0|1|2026-11-05|2026-11-05|0001"));
}

TEST_F(RuleEdit, ARuleInUseMustStayValid)
{
    // Both rules start as not valid, so the first half can show the flag being forced to 1 and the
    // second half can show it staying 0.
    exec("update circ_rule set rule_flag = '0' where rule_no in ('0000000001', 'COPY000001')");
    setServerNow(QStringLiteral("2026-11-07 09:00:00"));
    QStringList seen;
    open(1, QStringLiteral("0000000001"), [&](frmRuleEditNew *e) {
        EXPECT_EQ(e->windowTitle(), QStringLiteral("借阅规则- 规则修改"));
        EXPECT_FALSE(e->txtField[0]->isEnabled());
        // For a rule in use the valid box is locked, yet it still shows the stored 0.
        EXPECT_FALSE(e->chkEnabled->isEnabled());
        EXPECT_FALSE(e->chkEnabled->isChecked());
        EXPECT_FALSE(e->cmdOK->isEnabled());
        e->txtField[3]->setText(QStringLiteral("31"));
        // The first click saves nothing: it reports that the rule must stay valid and ticks the
        // box itself. The second click then finds the box ticked and goes on to the save question.
        e->cmdOK->click();
        seen << (e->chkEnabled->isChecked() ? "checked" : "unchecked");
        platform::seam::queueBoxAnswer(1);
        e->cmdOK->click();
    });
    EXPECT_EQ(seen, QStringList{"checked"});
    EXPECT_EQ(testsupport::boxTexts(), QStringList({"该规则正在使用,必须保持有效!", "是否保存?", "操作完成!"}));
    // The comparison gives t when the creation day was kept while the update day moved to the
    // server's day.
    EXPECT_EQ(scalar("select concat_ws('|', norm_term, rule_flag, reg_day <> upt_day, upt_day) from circ_rule "
                     "where rule_no = '0000000001'"),
              "31|1|t|2026-11-07");

    // a rule no choice and no loan uses may be made not valid
    platform::seam::clear();
    open(1, QStringLiteral("COPY000001"), [&](frmRuleEditNew *e) {
        EXPECT_TRUE(e->chkEnabled->isEnabled());
        e->txtField[1]->setText(QStringLiteral("复印外借二"));
        platform::seam::queueBoxAnswer(1);
        e->cmdOK->click();
    });
    // The new name followed by 0 shows that the save went through without turning the rule valid.
    EXPECT_EQ(scalar("select rule_name || rule_flag from circ_rule where rule_no = 'COPY000001'"), QStringLiteral("复印外借二0"));
}

TEST_F(RuleEdit, ACopyFromAModelKeepsItsHiddenNoticeNumbers)
{
    open(2, QStringLiteral("0000000002"), [&](frmRuleEditNew *e) {
        EXPECT_EQ(e->windowTitle(), QStringLiteral("借阅规则- 规则参照新增"));
        EXPECT_EQ(e->txtField[22]->text(), "0.10");
        // The form is already filled from the model, but OK waits for a first action here too.
        EXPECT_FALSE(e->cmdOK->isEnabled());
        focusOn(e->chkPreg);  // a check box's focus enables OK
        // The copy opens with the model's number still in the field, so the check finds it taken
        // until another is entered.
        e->cmdOK->click();  // the model's own number
        e->txtField[0]->setText(QStringLiteral("0000000200"));
        platform::seam::queueBoxAnswer(1);
        e->cmdOK->click();
    });
    EXPECT_EQ(testsupport::boxTexts().first(), QStringLiteral("该规则代码已经存在!"));
    // Sections 0 to 10 run from the name to rule_flag, leaving out the days and the worker.
    const QString model = scalar(QLatin1String(kRowOf) + "'0000000002'").section(u'|', 0, 10);
    EXPECT_EQ(scalar(QLatin1String(kRowOf) + "'0000000200'").section(u'|', 0, 10), model);
    // The second and third notice numbers are not in kRowOf, so they are read here. The ||
    // operator gives null if one part is null, so a single lost number would fail the comparison:
    // 01, 02, 03 and 2 make 0102032.
    EXPECT_EQ(scalar("select fst_notice_no || snd_notice_no || thd_notice_no || preg_notice_no from circ_rule "
                     "where rule_no = '0000000200'"),
              "0102032");
}

TEST_F(RuleEdit, AmountAndWholeNumberKeys)
{
    QStringList seen;
    open(0, QString(), [&](frmRuleEditNew *e) {
        // This amount takes three digits before the point, so the 4 is dropped.
        type(e, 23, QStringLiteral("1234"));
        seen << e->txtField[23]->text();
        QTest::keyClick(e->txtField[23], Qt::Key_Period);
        // Two decimals are the limit: 5 and 6 go in, 7 does not.
        QTest::keyClicks(e->txtField[23], QStringLiteral("567"));
        seen << e->txtField[23]->text();
        // no second point, and the typed point character alone is not taken
        QTest::keyClick(e->txtField[23], Qt::Key_Period);
        seen << e->txtField[23]->text();

        e->txtField[22]->setText(QStringLiteral("12.50"));
        focusOn(e->txtField[22]);
        // With the cursor just behind the point, Backspace would remove it and turn 12.50 into
        // 1250. Delete from position 2 would do the same, so both keys must leave the text alone.
        e->txtField[22]->setCursorPosition(3);
        QTest::keyClick(e->txtField[22], Qt::Key_Backspace);
        e->txtField[22]->setCursorPosition(2);
        pressDelete(e->txtField[22]);
        seen << e->txtField[22]->text();
        e->txtField[22]->setCursorPosition(2);
        // Two digits already stand before the point, so three nines just reach the limit of five
        // and give 12999.50.
        QTest::keyClicks(e->txtField[22], QStringLiteral("999"));  // five digits before the point at most
        seen << e->txtField[22]->text();

        // A whole-number field drops the letters, the minus and the point one key at a time and
        // keeps 123.
        type(e, 4, QStringLiteral("1a-2.B3"));
        seen << e->txtField[4]->text();
        QTest::keyClick(e->txtField[4], Qt::Key_Backspace);
        seen << e->txtField[4]->text();
        // Enter moves on
        QTest::keyClick(e->txtField[4], Qt::Key_Return);
        QApplication::processEvents();
        seen << (e->txtField[4]->hasFocus() ? "stayed" : "moved");
        e->reject();
    });
    // The texts stand in the order the script recorded them, one for each step above.
    EXPECT_EQ(seen, QStringList({"123", "123.56", "123.56", "12.50", "12999.50", "123", "12", "moved"}));
}

// Enter goes on to the stop Tab goes to, from a field, a check box and an option alike, and presses no
// button on its way.
TEST_F(RuleEdit, EnterMovesOnAsTabDoes)
{
    open(0, QString(), [](frmRuleEditNew *e) {
        for (QWidget *from : std::initializer_list<QWidget *>{e->txtField[0], e->txtField[4], e->txtField[25], e->chkEnabled,
                                                              e->chkRenew, e->optTimeUnit[1], e->optRenewDay[0]}) {
            SCOPED_TRACE(from->objectName().toStdString());
            focusOn(from);
            // Tab is tried first and its target becomes the expected one, so the test holds no
            // copy of the tab order.
            QTest::keyClick(from, Qt::Key_Tab);
            QWidget *byTab = QApplication::focusWidget();
            // If Tab stayed put, an Enter that did nothing would pass as well.
            ASSERT_NE(byTab, from);
            focusOn(from);
            // For a text field the cast gives null and checked is simply false; the value is
            // compared only for check boxes and options, which Enter must not toggle.
            const bool checked = qobject_cast<QAbstractButton *>(from) && static_cast<QAbstractButton *>(from)->isChecked();
            QTest::keyClick(from, Qt::Key_Return);
            QApplication::processEvents();
            EXPECT_EQ(QApplication::focusWidget(), byTab);
            if (auto *b = qobject_cast<QAbstractButton *>(from))
                EXPECT_EQ(b->isChecked(), checked);
            EXPECT_TRUE(e->isVisible());
        }
        e->reject();
    });
    // An empty list shows that Enter did not set off OK, which would have brought up a message.
    EXPECT_TRUE(testsupport::boxTexts().isEmpty());
}

TEST_F(RuleEdit, PastedTextReachesTheCallOnlyAsItsNumber)
{
    QString call;
    open(0, QString(), [&](frmRuleEditNew *e) {
        e->txtField[0]->setText(QStringLiteral("0000000300"));
        // setText goes past the key filter as pasted text would, so SaveCall has to reduce the
        // content itself.
        e->txtField[3]->setText(QStringLiteral("1); drop table circ_rule; --"));
        e->txtField[4]->setText(QStringLiteral("１２"));
        e->txtField[5]->setText(QStringLiteral("abc"));
        e->txtField[8]->setText(QStringLiteral(" 007.50x"));
        e->txtField[24]->setText(QStringLiteral(".5"));
        call = e->SaveCall();
        e->reject();
    });
    // The leading number is what counts: "1); drop..." gives 1 and " 007.50x" gives 7.5, while
    // full-width digits and letters give 0. The empty name becomes NULL and the untouched unit is
    // 'D'.
    EXPECT_TRUE(call.startsWith(QStringLiteral("LT_circ_rule '0000000300',NULL,'D',1,0,0,'0','0',7.5,"))) << qPrintable(call);
    // A bare ".5" is sent as 0.5, with its leading zero.
    EXPECT_TRUE(call.contains(QStringLiteral(",0.5,0,NULL,"))) << qPrintable(call);
    EXPECT_FALSE(call.contains(u';'));
}

TEST_F(RuleEdit, AFailedSaveKeepsTheDialogAndTheEntries)
{
    QStringList seen;
    open(0, QString(), [&](frmRuleEditNew *e) {
        e->txtField[0]->setText(QStringLiteral("0000000400"));
        e->txtField[1]->setText(QStringLiteral("过大"));
        // Typing is filtered by key, so setText is used to reach a value that only the database
        // refuses.
        e->txtField[3]->setText(QStringLiteral("99999999999"));  // beyond the column
        platform::seam::queueBoxAnswer(1);
        e->cmdOK->click();
        seen << (e->isVisible() ? "open" : "closed") << e->txtField[1]->text() << e->txtField[3]->text()
             << (e->cmdOK->isEnabled() ? "ok" : "disabled");
        e->reject();
    });
    // OK stays enabled and the entries stay as they were, so the user can correct them and try
    // again.
    EXPECT_EQ(seen, QStringList({"open", "过大", "99999999999", "ok"}));
    EXPECT_EQ(testsupport::boxTexts(), QStringList({"是否保存?", "存储过程执行失败!"}));
    EXPECT_EQ(scalar("select count(*) from circ_rule where rule_no = '0000000400'"), "0");
    // The failed save must also end its transaction; one left open would take in whatever this
    // connection did next.
    EXPECT_FALSE(basLibCommon::gblnInTrans);
}

// Another editor saves the same new number between the check and the save: the save refuses it and
// replaces nothing.
TEST_F(RuleEdit, ANumberSavedMeanwhileIsRefusedNotReplaced)
{
    // The other connection leaves its insert uncommitted, so this editor's check does not see the
    // number and lets the save begin.
    ASSERT_EQ(testsupport::runOn(otherDesk(), "begin; insert into circ_rule (rule_no, rule_name) "
                                              "values ('0000000500', '另一工作站')"),
              QString());
    QStringList seen;
    open(0, QString(), [&](frmRuleEditNew *e) {
        e->txtField[0]->setText(QStringLiteral("0000000500"));
        e->txtField[1]->setText(QStringLiteral("本工作站"));
        platform::seam::queueBoxAnswer(1);
        // The commit needs a thread of its own because click() keeps this one busy. The 300 ms
        // delay lets the check and the question pass first, so that the save meets the other
        // desk's row.
        std::thread commitLater([this] {
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            testsupport::runOn(otherDesk(), QStringLiteral("commit"));
        });
        e->cmdOK->click();
        // A std::thread must be joined before it is destroyed, or the program terminates.
        commitLater.join();
        seen << (e->isVisible() ? "open" : "closed") << e->txtField[1]->text();
        e->reject();
    });
    EXPECT_EQ(seen, QStringList({"open", "本工作站"}));
    // The save question comes first, so the check had passed; the message that the number exists
    // then comes from the save itself.
    EXPECT_EQ(testsupport::boxTexts(), QStringList({"是否保存?", "该规则代码已经存在!"}));
    EXPECT_EQ(scalar("select rule_name from circ_rule where rule_no = '0000000500'"), QStringLiteral("另一工作站"));
    EXPECT_FALSE(basLibCommon::gblnInTrans);
}

// A check that cannot be made is reported and stops OK: no save question, nothing stored.
TEST_F(RuleEdit, AFailedCheckStopsOk)
{
    // Each case names the table its check reads; renaming that table makes the query fail.
    struct Case {
        const char *name;
        int mode;
        QString ruleNo, table;
    } cases[] = {
        {"number taken", 0, QString(), "circ_rule"},
        {"rule in use", 1, "COPY000001", "rule_comp"},
    };
    for (const Case &k : cases) {
        // Boxes and answers left from the previous case would otherwise be counted in this one.
        platform::seam::clear();
        const QString before = scalar("select string_agg(rule_no || rule_flag, ',' order by rule_no) from circ_rule");
        QStringList seen;
        open(k.mode, k.ruleNo, [&](frmRuleEditNew *e) {
            // Renamed only once the dialog is open, so that loading succeeds and the check behind
            // OK is what fails.
            exec("alter table " + k.table + " rename to renamed_for_test");
            if (k.mode == 0)
                e->txtField[0]->setText(QStringLiteral("0000000600"));
            else
                e->chkEnabled->setChecked(false);
            // click() does nothing on a disabled button, so OK is enabled whatever the edits above
            // did.
            e->cmdOK->setEnabled(true);
            // If the save question did come up, this answer would accept it, and the stored rows
            // compared below would show the change.
            platform::seam::queueBoxAnswer(1);
            e->cmdOK->click();
            // The name is restored before the dialog closes, because the comparison below reads
            // circ_rule and the next case needs its tables.
            exec("alter table renamed_for_test rename to " + k.table);
            seen << (e->isVisible() ? "open" : "closed");
            e->reject();
        });
        EXPECT_EQ(seen, QStringList{"open"}) << k.name;
        const QStringList shown = testsupport::boxTexts();
        // The single box is the report of the failed check.
        EXPECT_EQ(shown.size(), 1) << k.name << ": " << boxes();
        EXPECT_FALSE(shown.contains(QStringLiteral("是否保存?"))) << k.name;
        EXPECT_EQ(scalar("select string_agg(rule_no || rule_flag, ',' order by rule_no) from circ_rule"), before) << k.name;
        EXPECT_FALSE(basLibCommon::gblnInTrans) << k.name;
    }
}

TEST_F(RuleEdit, HelpPaneShowsTheGeneralTitleThenEntriesOrCaptions)
{
    QStringList seen;
    // Records the pane's title and body as one string, joined by a bar.
    auto pane = [&](frmRuleEditNew *e) { seen << e->lblHelp[0]->text() + u'|' + e->lblHelp[1]->text(); };
    open(0, QString(), [&](frmRuleEditNew *e) {
        focusOn(e->txtField[0]);
        pane(e);
        focusOn(e->txtField[3]);
        pane(e);
        e->reject();
    });
    // With the help file gone, the next editor has to open and work without it.
    ASSERT_TRUE(QFile::remove(home() + QStringLiteral("/CFG/sys/ruleedit.txt")));
    open(0, QString(), [&](frmRuleEditNew *e) {
        focusOn(e->txtField[3]);
        focusOn(e->txtField[14]);
        pane(e);
        e->reject();
    });
    // The number field shows the general entry and field 3 its own entry from the file. Without
    // the file, the caption of field 14 fills both title and body.
    EXPECT_EQ(seen, QStringList({QStringLiteral("借阅规则：|用于定义该读者类型，在当前馆藏地，借阅所属图书流通类型书刊的细则。"),
                                 QStringLiteral("正常借期：|一次借阅的借期，单位见计时单位（小时或天）。"),
                                 QStringLiteral("到期前免催天数： |到期前免催天数：")}));
}

// LoadHelp is static and needs only a path, so this test runs without the desk fixture or a
// dialog.
TEST(RuleEditHelp, MalformedFilesGiveWhatTheyCanAndNeverFail)
{
    QTemporaryDir dir;
    // Every call rewrites the same file from empty and closes it before loading, so no bytes of an
    // earlier case remain.
    auto load = [&](const QByteArray &bytes) {
        QFile f(dir.filePath("ruleedit.txt"));
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        f.write(bytes);
        f.close();
        return frmRuleEditNew::LoadHelp(f.fileName());
    };
    const auto gbk = [](const char *utf8) { return platform::toGbk(QString::fromUtf8(utf8)); };

    auto help = load(gbk("03正常借期：标题：正文\r\n04没有冒号\r\n50最后：尾：\r\n99越界：不读\r\n05不读：了"));
    EXPECT_EQ(help.size(), 51);
    EXPECT_EQ(help[3], QStringLiteral("标题：正文"));
    EXPECT_TRUE(help[4].isEmpty());
    EXPECT_EQ(help[50], QStringLiteral("尾："));
    EXPECT_TRUE(help[5].isEmpty());  // loading stopped at "99"

    // A number out of range in the first line ends the loading at once, so the valid 03 after it
    // is not read either.
    EXPECT_TRUE(load(gbk("99标题：正文\r\n03正常借期：标题：正文")).join(QString()).isEmpty());
    // These bytes are not proper GBK text; whatever they decode to, the list must keep its 51
    // slots.
    EXPECT_EQ(load(QByteArray("03\xff\xfe\x80\r\n") + QString::fromUtf8("04a：b：c").toUtf8()).size(), 51);
    // Ten thousand lines for one slot: a repeated number replaces the text rather than adding to
    // it.
    QByteArray many;
    for (int i = 0; i < 10000; ++i)
        many += gbk("07说明：题：文\r\n");
    EXPECT_EQ(load(many)[7], QStringLiteral("题：文"));
    // A file that does not exist gives no text and no failure.
    EXPECT_TRUE(frmRuleEditNew::LoadHelp(dir.filePath("absent.txt")).join(QString()).isEmpty());
}

// A value the focus selected is overtyped or deleted whole, as in any box; the digit limits still hold.
TEST_F(RuleEdit, SelectedValuesAreOvertypedAndDeletedWhole)
{
    QStringList seen;
    open(0, QString(), [&](frmRuleEditNew *e) {
        e->txtField[4]->setText(QStringLiteral("123"));
        e->txtField[22]->setText(QStringLiteral("12345.50"));
        e->txtField[23]->setText(QStringLiteral("12.50"));
        focusOn(e->txtField[4]);
        // Selected explicitly, so the step does not depend on what gaining focus selects.
        e->txtField[4]->selectAll();
        pressDelete(e->txtField[4]);
        seen << e->txtField[4]->text();
        QTest::keyClicks(e->txtField[4], QStringLiteral("45"));
        // With nothing selected, Delete takes only the character after the cursor, so 45 becomes
        // 4.
        e->txtField[4]->setCursorPosition(1);
        pressDelete(e->txtField[4]);
        seen << e->txtField[4]->text();

        // The 7 replaces the whole selection, even in field 22 where five digits already stood
        // before the point. After that the two-decimal limit applies and 7.2599 stops at 7.25.
        for (int field : {22, 23}) {
            focusOn(e->txtField[field]);
            e->txtField[field]->selectAll();
            QTest::keyClicks(e->txtField[field], QStringLiteral("7.2599"));
            seen << e->txtField[field]->text();
        }
        // a selection within the digits before the point: the limit counts what the key would leave
        e->txtField[22]->setText(QStringLiteral("12345.50"));
        // Selects the 45 in 12345.50. The first 9 leaves 1239.50 and the second 12399.50, so the
        // limit of five digits is never passed.
        e->txtField[22]->setSelection(3, 2);
        QTest::keyClicks(e->txtField[22], QStringLiteral("99"));
        seen << e->txtField[22]->text();
        e->reject();
    });
    EXPECT_EQ(seen, QStringList({"", "4", "7.25", "7.25", "12399.50"}));
}

// The rule's numbers take digits only: they take no input method, and text committed to them all the
// same is typed key by key, so the ideographic full stop, full-width digits and words stay out; the
// rule's name keeps the method.
TEST_F(RuleEdit, NumberFieldsTakeInputMethodTextAsTypedKeys)
{
    QStringList seen;
    QList<bool> takes;
    open(0, QString(), [&](frmRuleEditNew *e) {
        // Field 3 is a whole number and field 23 an amount; both must treat committed text alike.
        for (int field : {3, 23}) {
            focusOn(e->txtField[field]);
            // Input method events go to the application's focus object, so the commits below mean
            // something only if that is this field.
            EXPECT_EQ(QGuiApplication::focusObject(), e->txtField[field]);
            takes << testsupport::focusTakesInputMethod();
            for (const QString &committed : {QStringLiteral("12。5"), QStringLiteral("１２"), QStringLiteral("书")}) {
                // Cleared each time so that every recorded text comes from one commit alone.
                e->txtField[field]->clear();
                testsupport::imeCommit(committed);
                seen << e->txtField[field]->text();
            }
        }
        focusOn(e->txtField[1]);
        takes << testsupport::focusTakesInputMethod();
        testsupport::imeCommit(QStringLiteral("教师规则"), {QStringLiteral("jiaoshi")});
        seen << e->txtField[1]->text();
        e->reject();
    });
    EXPECT_EQ(takes, QList<bool>({false, false, true}));
    // In "12。5" the ideographic stop is dropped and the digits close up to 125, while full-width
    // digits and a word leave nothing. The name field takes its committed text unchanged.
    EXPECT_EQ(seen, QStringList({"125", "", "", "125", "", "", QStringLiteral("教师规则")}));
}
