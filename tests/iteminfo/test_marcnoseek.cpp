// The MARC-number dialog as the item window opens it: its criteria, its result list and what the
// window takes from it.
#include "iteminfofixture.h"
#include "membernames.h"
#include "keyentry.h"
#include "press.h"

#include "controls/spreadsheet.h"
#include "runtime/marc/marcdisplay.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabBar>
#include <QTableView>
#include <QTest>

using namespace iteminfo;
using testsupport::ItemInfoTest;

namespace {
class MarcNoSeek : public ItemInfoTest
{
protected:
    // Opens the dialog from the window and runs the script on it while it is shown.
    static void seek(frmBookInfo *b, std::function<void(frmMarcNoSeek *)> script)
    {
        platform::seam::queueDialog([script](QDialog *d) {
            if (auto *s = qobject_cast<frmMarcNoSeek *>(d))
                script(s);
        });
        b->cmdBookSeek_Click();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    static void criterion(frmMarcNoSeek *s, int row, const QString &kind, const QString &value, int op = 0)
    {
        s->cboIndex[row]->setCurrentIndex(s->cboIndex[row]->findText(kind));
        s->cboIndex_Click(row);
        s->cboOperator[row]->setCurrentIndex(op);
        s->setValue(row, value);
    }
};
}

TEST_F(MarcNoSeek, EveryControlGoesByItsMembersName)
{
    frmBookInfo *b = open();
    bool shown = false;
    seek(b, [&shown](frmMarcNoSeek *s) {
        shown = true;
        for (int i = 0; i < 5; ++i)
            testsupport::expectMembersNamed(
                s, {{s->cboIndex[i], "cboIndex"}, {s->cboOperator[i], "cboOperator"}, {s->txtValue[i], "txtValue"}});
        testsupport::expectMembersNamed(s, {{s->spdBookLst, "spdBookLst"}});
        EXPECT_EQ(s->txtValue[3]->property("index").toInt(), 3);
    });
    EXPECT_TRUE(shown);
}

TEST_F(MarcNoSeek, SearchesHandTheirRecordsToTheWindow)
{
    frmBookInfo *b = open(QStringLiteral("0000000005"));
    const QSet<QString> r2 = records(QStringLiteral("select marc_rec_no from call_no_lst where call_no like 'R2/%'"));
    ASSERT_GE(r2.size(), 4);

    // Zero hits: "0", OK disabled, the window's list unchanged.
    seek(b, [](frmMarcNoSeek *s) {
        EXPECT_EQ(s->cboIndex[0]->currentText(), QStringLiteral("题名")) << "row i starts on kind i";
        EXPECT_EQ(s->cboIndex[4]->currentText(), QStringLiteral("标准号"));
        criterion(s, 0, QStringLiteral("索书号"), QStringLiteral("NO-SUCH/"));
        s->cmdSearch_Click();
        EXPECT_EQ(s->lblRecNum->text(), QStringLiteral("0"));
        EXPECT_FALSE(s->cmdOK->isEnabled());
    });
    EXPECT_EQ(titles(b), QSet<QString>{QStringLiteral("0000000005")});

    // The window's text is taken over; OK on row 3 makes row 3's record the current one.
    chooseKind(b, QStringLiteral("索书号"));
    b->setQuickText(QStringLiteral("r2/"));
    QString third;
    seek(b, [&third](frmMarcNoSeek *s) {
        EXPECT_EQ(s->cboIndex[0]->currentText(), QStringLiteral("索书号"));
        EXPECT_EQ(s->value(0), QStringLiteral("r2/"));
        s->cmdSearch_Click();
        EXPECT_TRUE(s->cmdOK->isEnabled());
        EXPECT_EQ(s->spdBookLst->text(2, 1), basBMFunc::gudtMarcBrief[basBMFunc::FindMarcBrief(s->varBookLst.text(2, 0))].Title);
        s->show();
        testsupport::clickCell(*s->spdBookLst, 2, 3);
        third = s->varBookLst.text(4, 0);
        s->cmdOK_Click();
    });
    EXPECT_EQ(titles(b), r2);
    EXPECT_EQ(b->m_strMarcNo, third);
    EXPECT_EQ(b->vsBookInfo->text(b->vsBookInfo->row(), 11), third);
    EXPECT_EQ(b->tbsBookInfo->currentIndex(), 0);

    // The same text again: the dialog keeps its rows and list; a later search that finds nothing
    // hands the window nothing.
    seek(b, [](frmMarcNoSeek *s) {
        EXPECT_EQ(s->value(0), QStringLiteral("r2/"));
        EXPECT_NE(s->lblRecNum->text(), QStringLiteral("0"));
        EXPECT_FALSE(s->cmdSearch->isEnabled());
        s->setValue(0, QStringLiteral("NO-SUCH/"));
        s->cmdSearch_Click();
    });
    EXPECT_EQ(titles(b), r2);

    // A change of the kind forgets the text: the same text then opens a fresh dialog.
    chooseKind(b, QStringLiteral("题名"));
    chooseKind(b, QStringLiteral("索书号"));
    b->setQuickText(QStringLiteral("r2/"));
    seek(b, [](frmMarcNoSeek *s) {
        EXPECT_EQ(s->value(0), QStringLiteral("r2/"));
        EXPECT_EQ(s->lblRecNum->text(), QString());
    });

    // A changed text opens a fresh dialog.
    b->setQuickText(QStringLiteral("U4/"));
    seek(b, [](frmMarcNoSeek *s) {
        EXPECT_EQ(s->value(0), QStringLiteral("U4/"));
        EXPECT_EQ(s->lblRecNum->text(), QString());
        s->txtValue_KeyPress(0, 13);  // Enter searches even with the button disabled
    });
    EXPECT_EQ(titles(b), records(QStringLiteral("select marc_rec_no from call_no_lst where call_no like 'U4/%'")));
    EXPECT_EQ(frmMarcNoSeek::gintMarcNoSeekLoaded, 1);
}

TEST_F(MarcNoSeek, AutomaticSearchOnlyForATakenOverText)
{
    frmBookInfo *b = open();
    basLibCommon::gintAutoQuery = 1;
    seek(b, [](frmMarcNoSeek *s) { EXPECT_EQ(s->lblRecNum->text(), QString()); });
    EXPECT_EQ(basLibCommon::gintAutoQuery, 1);
    EXPECT_EQ(boxes(), "");

    chooseKind(b, QStringLiteral("条码号"));
    b->setQuickText(QStringLiteral("10000001"));
    seek(b, [](frmMarcNoSeek *s) {
        EXPECT_EQ(s->lblRecNum->text(), QStringLiteral("1"));
        s->cmdOK_Click();
    });
    EXPECT_EQ(basLibCommon::gintAutoQuery, 0);
    EXPECT_EQ(titles(b), QSet<QString>{QStringLiteral("0000000001")});

    // Enter in a barcode row applies the barcode rules; Cancel takes nothing.
    basZE1Main::gintBookBar = 1;
    b->setQuickText(QString());
    seek(b, [](frmMarcNoSeek *s) {
        criterion(s, 2, QStringLiteral("条码号"), QStringLiteral("100000261"));
        s->txtValue_KeyPress(2, 13);
        EXPECT_EQ(s->value(2), QStringLiteral("10000026"));
        EXPECT_EQ(s->lblRecNum->text(), QStringLiteral("1"));
        s->show();
        s->cmdCancel_Click();
    });
    EXPECT_EQ(titles(b), QSet<QString>{QStringLiteral("0000000001")});
    EXPECT_EQ(frmMarcNoSeek::gintMarcNoSeekLoaded, 0);
}

// Enter in a value cell searches by itself, with its editor open or not, and the search hides the
// dialog; in an empty cell it does nothing. No button is pressed either way.
TEST_F(MarcNoSeek, EnterInAValueCellSearchesByItselfAndPressesNoButton)
{
    frmBookInfo *b = open(QStringLiteral("0000000005"));
    const QSet<QString> u4 = records(QStringLiteral("select marc_rec_no from call_no_lst where call_no like 'U4/%'"));
    struct Case {
        const char *name;
        const char *text;
        bool editorOpen;
        bool searches;
    };
    const Case cases[] = {
        {"typed into the open editor", "U4/", true, true},
        {"a cell whose editor is not open", "U4/", false, true},
        {"an empty cell", "", true, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QSet<QString> before = titles(b);
        seek(b, [&c](frmMarcNoSeek *s) {
            const testsupport::ButtonClicks clicks(s);
            criterion(s, 0, QStringLiteral("索书号"), QString());
            testsupport::enterInValueCell(s->txtValue[0], QString::fromUtf8(c.text), c.editorOpen,
                                          [s](const QString &t) { s->setValue(0, t); });
            EXPECT_EQ(s->isVisible(), !c.searches);
            EXPECT_EQ(s->lblRecNum->text().isEmpty(), !c.searches);
            EXPECT_EQ(clicks.clicked(), QStringList());
        });
        EXPECT_EQ(titles(b), c.searches ? u4 : before);
        EXPECT_EQ(boxes(), "");
    }
}

TEST_F(MarcNoSeek, TheCloseBoxIsCancelAndTheNextSearchLoadsAFreshDialog)
{
    frmBookInfo *b = open(QStringLiteral("0000000005"));
    chooseKind(b, QStringLiteral("索书号"));
    b->setQuickText(QStringLiteral("r2/"));
    seek(b, [](frmMarcNoSeek *s) {
        EXPECT_EQ(s->value(0), QStringLiteral("r2/"));
        criterion(s, 1, QStringLiteral("题名"), QStringLiteral("旧条件"));
        s->show();
        s->close();  // the close box
    });
    EXPECT_FALSE(frmMarcNoSeek::exists());
    EXPECT_EQ(frmMarcNoSeek::gintMarcNoSeekLoaded, 0);
    EXPECT_FALSE(b->yesSel);
    EXPECT_EQ(titles(b), QSet<QString>{QStringLiteral("0000000005")});

    b->setQuickText(QStringLiteral("U4/"));
    seek(b, [](frmMarcNoSeek *s) {
        EXPECT_EQ(s->value(0), QStringLiteral("U4/"));
        EXPECT_EQ(s->value(1), QString());
        EXPECT_EQ(s->lblRecNum->text(), QString());
        s->txtValue_KeyPress(0, 13);
    });
    EXPECT_EQ(titles(b), records(QStringLiteral("select marc_rec_no from call_no_lst where call_no like 'U4/%'")));
}

// Staff Tab from the operator into the value cell, type the value and press Return: the cell took the
// keys, and Return searches, with no click on the cell.
TEST_F(MarcNoSeek, AValueCellReachedByTabTakesTheTypedValueAndReturnSearches)
{
    frmBookInfo *b = open(QStringLiteral("0000000005"));
    const QSet<QString> u4 = records(QStringLiteral("select marc_rec_no from call_no_lst where call_no like 'U4/%'"));
    QString typed;
    seek(b, [&typed](frmMarcNoSeek *s) {
        QApplication::setActiveWindow(s);
        criterion(s, 0, QStringLiteral("索书号"), QString());
        s->cboOperator[0]->setFocus(Qt::TabFocusReason);
        QTest::keyClick(s->cboOperator[0], Qt::Key_Tab);
        QWidget *focus = QApplication::focusWidget();
        ASSERT_TRUE(focus && s->txtValue[0]->isAncestorOf(focus));
        QTest::keyClicks(focus, QStringLiteral("U4/"));
        typed = s->txtValue[0]->isEditing() ? s->txtValue[0]->editText() : s->value(0);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QApplication::processEvents();
    });
    EXPECT_EQ(typed, QStringLiteral("U4/"));
    EXPECT_EQ(titles(b), u4);
    EXPECT_EQ(boxes(), "");
}

// Each search's first hit is the one chosen, whatever row a click chose in the search before; OK takes
// the hit the list shows chosen.
TEST_F(MarcNoSeek, EachSearchShowsItsFirstHitChosenAndOKTakesTheHitShownChosen)
{
    frmBookInfo *b = open(QStringLiteral("0000000005"));
    QString first;
    seek(b, [&first](frmMarcNoSeek *s) {
        criterion(s, 0, QStringLiteral("索书号"), QStringLiteral("R2/"));
        s->cmdSearch_Click();
        s->show();
        testsupport::clickCell(*s->spdBookLst, 2, 3);
        ASSERT_TRUE(s->spdBookLst->rowSelected(3));
        criterion(s, 0, QStringLiteral("索书号"), QStringLiteral("U4/"));
        s->cmdSearch_Click();
        ASSERT_GE(s->varBookLst.recordCount(), 3);
        s->show();
        EXPECT_TRUE(s->spdBookLst->rowSelected(1));
        EXPECT_FALSE(s->spdBookLst->rowSelected(3));
        first = s->varBookLst.text(2, 0);
        QTest::mouseClick(s->cmdOK, Qt::LeftButton);
    });
    EXPECT_EQ(b->m_strMarcNo, first);
}

// Escape in the dialog is 取消: opened again on the same text after a search, the dialog closed by
// Escape hands the window nothing, and the next opening loads it afresh. So is Escape in a value's open
// editor, which would otherwise only take back what was typed there.
TEST_F(MarcNoSeek, EscapeIsCancelAndHandsTheEarlierHitsNotAgain)
{
    const struct {
        const char *name;
        std::function<void(frmMarcNoSeek *)> escape;
    } cases[] = {
        {"Escape on the dialog", [](frmMarcNoSeek *s) { QTest::keyClick(s, Qt::Key_Escape); }},
        {"Escape in a value's open editor",
         [](frmMarcNoSeek *s) {
             QTest::keyClick(s->cboOperator[0], Qt::Key_Tab);
             auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
             ASSERT_TRUE(editor && s->txtValue[0]->isAncestorOf(editor));
             QTest::keyClicks(editor, "U4/");
             QTest::keyClick(editor, Qt::Key_Escape);
         }},
    };
    frmBookInfo *b = open(QStringLiteral("0000000005"));
    b->show();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        chooseKind(b, QStringLiteral("索书号"));
        b->setQuickText(QStringLiteral("R2/"));
        seek(b, [](frmMarcNoSeek *s) { s->cmdSearch_Click(); });
        ASSERT_GE(titles(b).size(), 2);
        // another record chosen in the window's list; Escape must leave it and the list as they are
        QApplication::setActiveWindow(b);
        QApplication::processEvents();
        testsupport::clickCell(*b->vsBookInfo, 2, 1);
        const QString chosen = b->m_strMarcNo;
        seek(b, [&c](frmMarcNoSeek *s) {
            EXPECT_NE(s->lblRecNum->text(), QStringLiteral("0")) << "the same text keeps the dialog";
            s->show();
            QApplication::setActiveWindow(s);
            s->cboOperator[0]->setFocus(Qt::OtherFocusReason);
            QApplication::processEvents();
            c.escape(s);
            EXPECT_FALSE(s->isVisible());
        });
        EXPECT_EQ(b->m_strMarcNo, chosen);
        EXPECT_EQ(b->vsBookInfo->row(), 2);
        EXPECT_EQ(frmMarcNoSeek::gintMarcNoSeekLoaded, 0);
    }
}

// An enlarged dialog shows more than ten hits: every row it has room for is filled, so OK never takes a
// row nobody could read.
TEST_F(MarcNoSeek, EveryHitRowInSightOfATallerDialogIsFilled)
{
    frmBookInfo *b = open(QStringLiteral("0000000005"));
    int lastInSight = 0;
    QStringList blank;
    seek(b, [&](frmMarcNoSeek *s) {
        criterion(s, 0, QStringLiteral("索书号"), QStringLiteral("/"), 1);
        s->cmdSearch_Click();
        ASSERT_GE(s->varBookLst.recordCount(), 30);
        s->show();
        s->resize(s->width(), s->height() + 500);
        QApplication::processEvents();
        const QTableView *view = s->spdBookLst->view();
        const int last = view->rowAt(view->viewport()->height() - 1);
        lastInSight = last < 0 ? s->spdBookLst->maxRows() : last + 1;
        for (int r = s->spdBookLst->topRow(); r <= lastInSight; ++r)
            if (s->spdBookLst->text(6, r) != QLatin1String("1"))
                blank << QString::number(r);
        s->cmdCancel_Click();
    });
    EXPECT_GT(lastInSight, 10);
    EXPECT_TRUE(blank.isEmpty()) << "rows in sight left blank: " << blank.join(u',').toStdString();
}
