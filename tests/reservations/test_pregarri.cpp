// The arrived-reservation notice shown when a reader with held copies is entered at the desk.
#include "../returning/test_return_fixture.h"

#include "readerid/readerloans.h"
#include "reservations/frmPregArri.h"
#include "reservations/pregtexts.h"
#include "reservations/register.h"

#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QTableView>
#include <QTest>

namespace {
// Checks the arrived-reservation notice in two ways on top of the return fixture: once by entering
// a reader's card at the desk, once by filling the dialog directly with made-up rows. At the desk
// the dialog is modal, so a script queued beforehand reads it while it is up and leaves its
// findings in locals that the test compares afterwards. The last test needs neither database nor
// dialog and pins the texts of the status codes.
class PregArriTest : public ReturnTest
{
protected:
    void SetUp() override
    {
        ReturnTest::SetUp();
        // A skip or fatal failure in the base set-up only returns from that function, so this one
        // has to stop by itself.
        if (IsSkipped() || HasFatalFailure())
            return;
        reservations::Register();
        basZE1Main::gintShowDetl = 1;
    }
    void TearDown() override
    {
        // The tooltip test leaves its dialog shown; it is unloaded here, before the base fixture
        // goes.
        if (frmPregArri::exists())
            frmPregArri::unload();
        ReturnTest::TearDown();
    }
};
}

// D0016's card in the reader box: the notice lists his held copy under the fourteen columns, with the
// reader's heading, its OK focused; a copy kept past its end is written red.
TEST_F(PregArriTest, ReaderEntryShowsTheHeldCopies)
{
    exec("update preg_arri_lst set keep_end_date='" + day(-1) + "' where cert_id='D0016'");
    QStringList captions, row;
    QString heading, focus;
    controls::VbColor fore = 0;
    bool enterCloses = false;
    // Queued before the card is read, because the modal dialog holds up intReadRedr until it
    // closes. The ASSERT inside leaves only the lambda; row then stays empty and the size check
    // further down stops the test before row is indexed.
    platform::seam::queueDialog([&](QDialog *d) {
        auto *f = qobject_cast<frmPregArri *>(d);
        ASSERT_NE(f, nullptr) << qPrintable(d->objectName());
        for (int c = 0; c < f->vsPregArri->cols(); ++c) {
            captions << f->vsPregArri->text(0, c);
            row << f->vsPregArri->text(1, c);
        }
        heading = f->lblTitle->text();
        fore = f->vsPregArri->cell(controls::FlexGrid::CellForeColor, 1, 3).toUInt();
        f->show();
        QApplication::processEvents();
        // Read before the test sets any focus itself, so this is the dialog's own choice.
        focus = QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString();
        QObject::connect(f, &QDialog::finished, [&] { enterCloses = true; });
        f->cmdOK->setFocus();
        QTest::keyClick(f->cmdOK, Qt::Key_Return);
        // Either sign counts as closed, the finished signal or the instance being gone; f is not
        // touched after the key, as it may no longer exist.
        enterCloses = enterCloses || !frmPregArri::exists();
    });
    w->m_intStatus = 0;
    w->txtRedrBarCode->setEnabled(true);
    w->txtRedrBarCode->setText(QStringLiteral("R0000016"));
    w->intReadRedr();

    EXPECT_EQ(captions, QStringList({"", "书名", "索书号", "财产号", "条码号", "到书日期", "截止日期", "取书地", "馆藏地",
                                     "状态", "责任者", "出版社", "ISBN", "送书地"}));
    ASSERT_EQ(row.size(), 14);
    EXPECT_EQ(row[3], QStringLiteral("P0000003"));
    EXPECT_EQ(row[4], QStringLiteral("10000003"));
    EXPECT_EQ(row[6], day(-1));
    EXPECT_TRUE(heading.endsWith(QStringLiteral("，您有预约到书（白色背景表示“已到馆”）："))) << qPrintable(heading);
    EXPECT_TRUE(heading.contains(QStringLiteral("D0016")));
    EXPECT_EQ(fore, readerid::kRed);
    EXPECT_EQ(focus, QStringLiteral("cmdOK"));
    EXPECT_TRUE(enterCloses);
}

// Resting the mouse on a cell, the header included, shows its whole text.
TEST_F(PregArriTest, TooltipIsTheCellUnderTheMouse)
{
    readerid::ArrivalNotice notice;
    notice.title = QStringLiteral("读者 某【证件号/条码号：X/Y】，您有预约到书（白色背景表示“已到馆”）：");
    for (int i = 0; i < 15; ++i) {
        readerid::NoticeRow r;
        for (int c = 1; c < 14; ++c)
            r.cells << QStringLiteral("行%1列%2的一段很长的文字").arg(i).arg(c);
        notice.rows << r;
    }
    frmPregArri *f = frmPregArri::instance();
    f->fill(notice);
    f->show();
    QApplication::processEvents();
    EXPECT_EQ(f->vsPregArri->rows(), 16);
    EXPECT_EQ(f->vsPregArri->rowHeight(0), 500);
    // Rows count the header as 0, so these two lines pin an edge: the thirteenth copy still has
    // the height 600, the fourteenth does not.
    EXPECT_EQ(f->vsPregArri->rowHeight(13), 600);
    EXPECT_NE(f->vsPregArri->rowHeight(14), 600);

    QTableView *view = f->vsPregArri->view();
    for (const auto &[r, c] : {std::pair{0, 2}, std::pair{2, 1}}) {
        const QRect cell = view->visualRect(view->model()->index(r, c));
        const QPoint at = cell.center();
        // visualRect answers in viewport coordinates, so the event goes to the viewport and not to
        // the view.
        QMouseEvent move(QEvent::MouseMove, at, view->viewport()->mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
        QApplication::sendEvent(view->viewport(), &move);
        EXPECT_EQ(f->vsPregArri->toolTipText(), f->vsPregArri->text(r, c)) << r << "," << c;
    }
}

TEST(PregTexts, CodesAndTheirTexts)
{
    using namespace reservations;
    // The pieces are joined in call order; a code without a text, here "9", comes back as it is.
    EXPECT_EQ(PregFlagText("0") + PregFlagText("1") + PregFlagText("5") + PregFlagText("9"),
              QStringLiteral("申请中已到书直接外借取消9"));
    EXPECT_EQ(PregArriDealText("1") + PregArriDealText("2"), QStringLiteral("已借出已取消"));
    // An empty flag reads the same as a copy already in the library.
    EXPECT_EQ(TakeFlagText("1") + TakeFlagText(""), QStringLiteral("运送中已到馆"));
    EXPECT_EQ(RelegateFlagText("1") + RelegateFlagText("4"), QStringLiteral("已划到未找到取消"));
    // The same codes read differently here than in RelegateFlagText: "1" has another text and "4"
    // has none, so it passes through.
    EXPECT_EQ(RelegateFlagShelfText("1") + RelegateFlagShelfText("4"), QStringLiteral("已到书4"));
}
