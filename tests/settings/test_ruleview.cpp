// The rule lookup, opened by the desk's command for the reader on screen.
#include "settingsfixture.h"

#include "desk/deskglobals.h"
#include "runtime/basLibCommon.h"
#include "settings/frmRuleView.h"

#include <QApplication>
#include <QCheckBox>
#include <libpq-fe.h>
#include <QComboBox>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

namespace {
// The shown fields: rule_no, name, unit, term, renewal start, first fine, other fine, and the three boxes.
QString shown(frmRuleView *v)
{
    QStringList s;
    // The text follows the order of this list, not the index: field 31 comes fifth, between 3 and
    // 22. The expected strings in the tests rely on that order.
    for (int c : {0, 1, 2, 3, 31, 22, 23})
        s << v->txtField[c]->text();
    for (QCheckBox *b : {v->chkRenew, v->chkPreg, v->chkRele})
        s << (b->isChecked() ? "x" : "-");
    return s.join(u'|');
}
bool allEmpty(frmRuleView *v)
{
    // Goes through the whole of txtField, not just the seven fields shown() prints, so a leftover
    // in a field that shown() skips still counts as not empty.
    for (QLineEdit *f : v->txtField)
        if (!f->text().isEmpty())
            return false;
    return !v->chkRenew->isChecked() && !v->chkPreg->isChecked() && !v->chkRele->isChecked();
}
void choose(frmRuleView *v, const QString &circTypeName)
{
    const auto items = v->lstBookType->findItems(circTypeName, Qt::MatchExactly);
    // A failed ASSERT returns from this function only. The caller goes on and searches with
    // whatever type was chosen before.
    ASSERT_EQ(items.size(), 1);
    v->lstBookType->setCurrentItem(items.front());
}
}

class RuleView : public SettingsDesk
{
};

TEST_F(RuleView, TheReaderOnScreenAtTheDeskResolvesAsLendingDoes)
{
    // Changed behind the program's back after login; the second search below must show 12.00, so a
    // fine remembered from login would fail the test.
    exec("update circ_rule set other_fine_price = 12 where rule_no = '0000000003'");
    // a rule added since login sorts before the cached ones: the lookup still shows the resolved rule
    exec("insert into circ_rule (rule_no, rule_name) values ('0000000000', '新规则')");
    w->tbToolBar_ButtonClick(QStringLiteral("Lend"));
    scan(w->txtRedrBarCode, QStringLiteral("R0000027"));
    // Everything after this depends on the reader being on screen, so the test stops here with the
    // boxes shown if the scan did not take.
    ASSERT_EQ(basZE1Main::gstrCurCertId, "D0027") << boxes();
    // Drops the boxes of the lending steps, so that the check for no boxes at the end speaks of
    // the lookup alone.
    platform::seam::clear();

    QStringList seen;
    ASSERT_TRUE(command("mnuRedrRule", [&](QDialog *d) {
        auto *v = qobject_cast<frmRuleView *>(d);
        ASSERT_NE(v, nullptr);
        EXPECT_EQ(v->cmbRedrType->currentText(), QStringLiteral("教师"));
        // focusWidget() is null while no window of the application is active, so the window is
        // activated before the focus is read.
        d->activateWindow();
        QApplication::setActiveWindow(d);
        ASSERT_NE(QApplication::focusWidget(), nullptr);
        EXPECT_EQ(QApplication::focusWidget()->objectName().toStdString(), "cmbRedrType") << "the window opens at the head of its search column";
        seen << v->cmbLocation->currentText();
        // The first search runs with this first row, without any choice made by the test.
        EXPECT_EQ(v->lstBookType->currentRow(), 0);
        EXPECT_TRUE(allEmpty(v));
        v->cmdSearch->click();
        seen << shown(v);
        choose(v, QStringLiteral("短期借阅"));
        v->cmdSearch->click();
        seen << shown(v);
        d->reject();
    })) << boxes();
    // An ASSERT that fails inside the lambda leaves only the lambda; this stops the test before
    // the indexing below runs past the end.
    ASSERT_EQ(seen.size(), 3);
    EXPECT_EQ(seen[0], scalar("select location_name from location_lst where location = 'L01'"));
    EXPECT_EQ(seen[1], QStringLiteral("0000000002|教师借阅|天|90|期满日|0.10|0.20|x|x|x"));
    // every field rewritten by the second search
    EXPECT_EQ(seen[2], QStringLiteral("0000000003|短期借阅|小时|4|期满日|0.50|12.00|-|-|-"));
    EXPECT_TRUE(testsupport::boxTexts().isEmpty()) << boxes();
    EXPECT_EQ(basZE1Main::gstrCurCertId, "D0027");  // only read
}

TEST_F(RuleView, NoReaderOnScreenSearchesWithEmptyReaderTypeAndDepartment)
{
    // An empty card id is what stands for no reader on screen; no scan is needed.
    basZE1Main::gstrCurCertId.clear();
    QString result;
    ASSERT_TRUE(command("mnuRedrRule", [&](QDialog *d) {
        auto *v = static_cast<frmRuleView *>(d);
        // -1 is a combo box with nothing chosen, which differs from an empty entry being chosen.
        EXPECT_EQ(v->cmbRedrType->currentIndex(), -1);
        EXPECT_TRUE(v->readerDept().isEmpty());
        v->cmdSearch->click();
        result = v->txtField[0]->text();  // only the all-"*" choice matches empty values
        d->reject();
    }));
    EXPECT_EQ(result, "0000000001");
}

TEST_F(RuleView, NoApplicableRuleEmptiesEveryField)
{
    basZE1Main::gstrCurCertId.clear();
    QStringList seen;
    ASSERT_TRUE(command("mnuRedrRule", [&](QDialog *d) {
        auto *v = static_cast<frmRuleView *>(d);
        v->cmdSearch->click();
        // Taken before the delete, to prove that the field was filled and that the second search
        // is what empties it.
        seen << v->txtField[0]->text();
        // the resolved rule is gone from the table since login
        exec("delete from circ_rule where rule_no = '0000000001'");
        v->cmdSearch->click();
        seen << (allEmpty(v) ? "empty" : "kept");
        d->reject();
    }));
    EXPECT_EQ(seen, QStringList({"0000000001", "empty"}));
    // Exactly one box: the first search found its rule and must not have reported anything.
    EXPECT_EQ(testsupport::boxTexts(), QStringList{QStringLiteral("没有适用的流通规则!")});

    // and with no rule choice at all
    exec("delete from rule_comp");
    // Without the reload the search could still go by the rule choices cached before the delete.
    reloadCaches();
    platform::seam::clear();
    // Starts false so that a lambda that never runs fails the check below.
    bool empty = false;
    ASSERT_TRUE(command("mnuRedrRule", [&](QDialog *d) {
        auto *v = static_cast<frmRuleView *>(d);
        v->cmdSearch->click();
        empty = allEmpty(v);
        d->reject();
    }));
    EXPECT_TRUE(empty);
    EXPECT_EQ(testsupport::boxTexts(), QStringList{QStringLiteral("没有适用的流通规则!")});
}

TEST_F(RuleView, TheServerGoneIsReportedAndTheWindowStaysUsable)
{
    basZE1Main::gstrCurCertId.clear();
    // The process id is read at each call, so the second use ends the session made by the
    // reconnect, not the one already gone.
    auto dropConnection = [this] {
        exec(QStringLiteral("select pg_terminate_backend(%1)").arg(PQbackendPID(basLibCommon::RawConnection())));
    };
    QStringList seen;
    ASSERT_TRUE(command("mnuRedrRule", [&](QDialog *d) {
        auto *v = static_cast<frmRuleView *>(d);
        v->cmdSearch->click();
        dropConnection();
        // Queued before the click, because the question comes up while the search is still
        // running.
        platform::seam::queueBoxAnswer(1);  // reconnect
        v->cmdSearch->click();
        seen << v->txtField[0]->text();  // kept
        // This search runs on the new connection and must find the same rule again.
        v->cmdSearch->click();
        seen << v->txtField[0]->text() << (v->isVisible() ? "open" : "closed");
        d->reject();
    }));
    EXPECT_EQ(seen, QStringList({"0000000001", "0000000001", "open"}));
    EXPECT_EQ(testsupport::boxTexts(), QStringList({"网络非正常中断，重新连接数据库？", "数据库连接成功！"}));

    // gone while it loads: reported, the lists stay empty, the window still opens
    platform::seam::clear();
    dropConnection();
    platform::seam::queueBoxAnswer(2);
    // -1 tells a window that never opened from one that opened with an empty list, which gives 0.
    int listed = -1;
    ASSERT_TRUE(command("mnuRedrRule", [&](QDialog *d) {
        listed = static_cast<frmRuleView *>(d)->cmbLocation->count();
        d->reject();
    }));
    EXPECT_EQ(listed, 0);
    EXPECT_EQ(testsupport::boxTexts(), QStringList{"网络非正常中断，重新连接数据库？"});
    // Answer 2 brought no reconnect, as the single box shows, so the connection is restored by
    // hand before the test ends.
    ASSERT_EQ(basLibCommon::LIB_DB_Connect(), 0);
}

// The circulation type 检索 resolves is the one the list shows chosen: a Ctrl+click or Ctrl+Space on the
// chosen type leaves it chosen, and the rule shown is its rule.
TEST_F(RuleView, ACtrlClickLeavesTheChosenTypeChosen)
{
    w->tbToolBar_ButtonClick(QStringLiteral("Lend"));
    scan(w->txtRedrBarCode, QStringLiteral("R0000027"));
    ASSERT_EQ(basZE1Main::gstrCurCertId, "D0027") << boxes();
    platform::seam::clear();
    QStringList seen;
    ASSERT_TRUE(command("mnuRedrRule", [&](QDialog *d) {
        auto *v = qobject_cast<frmRuleView *>(d);
        ASSERT_NE(v, nullptr);
        QListWidget *list = v->lstBookType;
        const auto items = list->findItems(QStringLiteral("短期借阅"), Qt::MatchExactly);
        ASSERT_EQ(items.size(), 1);
        // visualItemRect() answers in the viewport's coordinates, so the clicks below go to the
        // viewport and not to the list.
        const QPoint at = list->visualItemRect(items.front()).center();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
        // In a list that allows toggling, a Ctrl+click on the selected item would deselect it; the
        // same point is used so that it hits the chosen type.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::ControlModifier, at);
        // "none" covers several selected items as well as no selection.
        seen << QStringList(list->selectedItems().size() == 1 ? list->selectedItems().front()->text() : QString("none"));
        QTest::keyClick(list, Qt::Key_Space, Qt::ControlModifier);
        seen << QStringList(list->selectedItems().size() == 1 ? list->selectedItems().front()->text() : QString("none"));
        QTest::mouseClick(v->cmdSearch, Qt::LeftButton);
        // Sections 0 to 1 keep the rule number and name, as in "0000000003|短期借阅".
        seen << shown(v).section(u'|', 0, 1);
        d->reject();
    })) << boxes();
    // The outer parentheses keep the macro from splitting its argument at the commas inside the
    // braces.
    EXPECT_EQ(seen, (QStringList{"短期借阅", "短期借阅", "0000000003|短期借阅"}));
}
