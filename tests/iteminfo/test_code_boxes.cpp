// Codes scanned into the item window and its record-number search while a Chinese input method is on:
// under a kind of the copy's own numbers the cell takes no input method, as the desk's copy boxes do,
// so the scanner's keys reach it as they are and a code the method commits all the same arrives whole;
// under a title kind the method stays for the names typed there.
#include "activation.h"
#include "iteminfofixture.h"
#include "imeasked.h"
#include "imecommit.h"

#include <QLineEdit>
#include <QTest>

#include <functional>

using testsupport::comeBackTo;
using testsupport::activate;
using testsupport::focusIn;
using namespace iteminfo;
using testsupport::ItemInfoTest;

namespace {
class ItemCodeBoxes : public ItemInfoTest
{
protected:
    void SetUp() override
    {
        ItemInfoTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // a label with letters, as many libraries print them
        for (const char *table : {"indi_acct", "item"})
            exec(QString("update %1 set bar_code = 'TS0012345' where prop_no = 'P0000001'").arg(table));
    }
    struct Case {
        const char *name;
        const char *kind;  // the caption of the search kind
        QString code;
        QStringList composing;  // what the method shows while the word is composed
        bool takesInputMethod;
        QString foundSql;  // the records the worker should see listed
    };
    QList<Case> cases() const
    {
        return {
            {"条码号 with letters", "条码号", "TS0012345", {}, false,
             "select marc_rec_no from indi_acct where prop_no = 'P0000001'"},
            {"条码号 of digits", "条码号", "10000004", {}, false,
             "select marc_rec_no from indi_acct where prop_no = 'P0000004'"},
            {"财产号", "财产号", "P0000004", {}, false, "select marc_rec_no from indi_acct where prop_no = 'P0000004'"},
            {"题名", "题名", "海洋简史", {"haiyang", "海洋", "海洋jianshi", "海洋简史"}, true,
             "select marc_rec_no from marc_idx where marc_idx_grp = '01' and marc_idx_cont like '海洋简史%'"},
        };
    }
};
}

TEST_F(ItemCodeBoxes, TheQuickSearchCellTakesNoInputMethodUnderTheCopysNumbers)
{
    for (const Case &c : cases()) {
        SCOPED_TRACE(c.name);
        frmBookInfo *b = open(QStringLiteral("0000000005"));
        b->show();
        activate(b);
        // the kind chosen in its list, then back to the cell for the scan
        chooseKind(b, QString::fromUtf8(c.kind));
        comeBackTo(b);
        ASSERT_TRUE(focusIn(b->txtQuickSearch));
        EXPECT_EQ(testsupport::focusTakesInputMethod(), c.takesInputMethod);
        testsupport::imeCommit(c.code, c.composing);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QApplication::processEvents();
        const QSet<QString> expected = records(c.foundSql);
        ASSERT_FALSE(expected.isEmpty());
        EXPECT_EQ(titles(b), expected);
        EXPECT_EQ(boxes(), "");
        // the cell the next scan goes to answers alike
        ASSERT_TRUE(focusIn(b->txtQuickSearch));
        EXPECT_EQ(testsupport::focusTakesInputMethod(), c.takesInputMethod) << "after the scan";
        iteminfo::frmBookInfo::unload();
    }
}

// The kind chosen while the cell holds the focus is the one the platform is told about.
TEST_F(ItemCodeBoxes, TheQuickSearchCellFollowsTheKindChosen)
{
    frmBookInfo *b = open(QStringLiteral("0000000005"));
    chooseKind(b, QStringLiteral("题名"));
    b->show();
    comeBackTo(b);
    ASSERT_TRUE(focusIn(b->txtQuickSearch));
    EXPECT_TRUE(testsupport::focusTakesInputMethod());
    chooseKind(b, QStringLiteral("条码号"));
    comeBackTo(b);
    ASSERT_TRUE(focusIn(b->txtQuickSearch));
    EXPECT_FALSE(testsupport::focusTakesInputMethod());
    chooseKind(b, QStringLiteral("题名"));
    comeBackTo(b);
    EXPECT_TRUE(testsupport::focusTakesInputMethod());
}

// The platform is asked again when the worker comes back to the cell after choosing a kind, and when
// the kind changes under the cell he is in: it holds the cell's answer, a title's or a code's.
TEST_F(ItemCodeBoxes, ThePlatformFollowsTheKindChosen)
{
    frmBookInfo *b = open(QStringLiteral("0000000005"));
    b->show();
    QList<bool> heard;
    chooseKind(b, QStringLiteral("题名"));
    comeBackTo(b);
    ASSERT_TRUE(focusIn(b->txtQuickSearch));
    heard << testsupport::platformTakesInputMethod();
    for (const char *kind : {"条码号", "题名"}) {
        chooseKind(b, QString::fromUtf8(kind));
        ASSERT_TRUE(focusIn(b->txtQuickSearch));
        heard << testsupport::platformTakesInputMethod();
    }
    EXPECT_EQ(heard, (QList<bool>{true, false, true}));
}

// Each row of the record-number search answers by its own kind: a scanned copy's number in one row, a
// title in another.
TEST_F(ItemCodeBoxes, TheRecordNumberSearchRowsTakeNoInputMethodUnderTheCopysNumbers)
{
    int row = 0;
    for (const Case &c : cases()) {
        SCOPED_TRACE(c.name);
        frmBookInfo *b = open(QStringLiteral("0000000005"));
        row = (row + 1) % 5;  // each case in another row
        bool answered = !c.takesInputMethod;
        QString arrived;
        platform::seam::queueDialog([&](QDialog *d) {
            auto *s = qobject_cast<frmMarcNoSeek *>(d);
            ASSERT_NE(s, nullptr);
            s->show();
            activate(s);
            s->cboIndex[row]->setCurrentIndex(s->cboIndex[row]->findText(QString::fromUtf8(c.kind)));
            s->cboIndex_Click(row);
            s->cboOperator[row]->setFocus(Qt::TabFocusReason);
            QTest::keyClick(s->cboOperator[row], Qt::Key_Tab);
            ASSERT_TRUE(focusIn(s->txtValue[row]));
            ASSERT_NE(QGuiApplication::focusObject(), nullptr);
            answered = testsupport::focusTakesInputMethod();
            testsupport::imeCommit(c.code, c.composing);
            arrived = s->txtValue[row]->isEditing() ? s->txtValue[row]->editText() : s->value(row);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            QApplication::processEvents();
        });
        b->cmdBookSeek_Click();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(answered, c.takesInputMethod);
        EXPECT_EQ(arrived, c.code);
        const QSet<QString> expected = records(c.foundSql);
        ASSERT_FALSE(expected.isEmpty());
        EXPECT_EQ(titles(b), expected);
        EXPECT_EQ(boxes(), "");
        platform::seam::clear();
        if (frmMarcNoSeek::exists())
            frmMarcNoSeek::unload();
        frmBookInfo::unload();
    }
}
