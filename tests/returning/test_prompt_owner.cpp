// The reader's password prompt is the desk's own wherever it comes up: at the reader box and at a
// renewal by the copy's barcode. A prompt of its own could go behind the desk while it waits.
#include "test_renew_fixture.h"
#include "keyentry.h"

#include "returning/register.h"

#include <QApplication>
#include <QTest>
#include <QWindow>

TEST_F(RenewTest, ThePasswordPromptIsTheDesksOwnAtTheReaderBoxAndAtARenewal)
{
    showDeskAskingPasswords(true);
    exec(QStringLiteral("update lend_lst set norm_ret_date='%1' where prop_no='P0000795'").arg(day(5)));

    const struct {
        const char *where;
        std::function<void()> scan;
    } rows[] = {
        {"reader box",
         [this] {
             w->pSetCircMode(0);
             testsupport::scan(w->txtRedrBarCode, QStringLiteral("R0000001"));
         }},
        {"renewal by barcode",
         [this] {
             basZE1Main::gstrPwdCertId.clear();
             w->pSetCircMode(2);
             testsupport::scan(w->txtLendBookBarCode, QStringLiteral("10000795"));
         }},
    };
    for (const auto &r : rows) {
        SCOPED_TRACE(r.where);
        platform::seam::clear();
        QWidget *parent = nullptr;
        QWindow *transient = nullptr;
        platform::seam::queueDialog([&](QDialog *d) {
            auto *p = qobject_cast<frmChkPwd *>(d);
            ASSERT_NE(p, nullptr);
            parent = p->parentWidget();
            transient = p->windowHandle() ? p->windowHandle()->transientParent() : nullptr;
            QTest::keyClicks(p->txtPwd, QStringLiteral("4321"));
            QTest::keyClick(p->txtPwd, Qt::Key_Return);
        });
        r.scan();
        EXPECT_EQ(platform::seam::shownDialogs(), QStringList{QStringLiteral("frmChkPwd")}) << boxes();
        EXPECT_EQ(parent, w);
        EXPECT_EQ(transient, w->windowHandle());
    }
    EXPECT_EQ(renewLogs(), 1) << boxes();
}
