// Codes scanned at the desk while the Chinese input method is on: the copy boxes take no input method,
// so the scanner's keys reach them as they are; the reader and single boxes take it only while a name
// is typed behind "N " (or where the key kinds make an entry a name), and never where typing by hand is
// refused; a code the method commits arrives whole.
#include "imecommit.h"
#include "programfixture.h"

#include "desk/deskglobals.h"

namespace {

class ScanWithInputMethod : public ProgramEndToEnd
{
protected:
    // The box given the focus, as the desk gives it: does it take the input method?
    bool takesInputMethod(QLineEdit *b)
    {
        QApplication::setActiveWindow(w);
        b->setFocus();
        QApplication::processEvents();
        EXPECT_EQ(QGuiApplication::focusObject(), b) << qPrintable(b->objectName());
        return testsupport::focusTakesInputMethod();
    }
    // The code committed by the input method into the box, then the scanner's Return.
    void commitAndEnter(QLineEdit *b, const QString &code)
    {
        ASSERT_TRUE(b->isVisible() && b->isEnabled()) << qPrintable(b->objectName());
        b->setFocus();
        ASSERT_EQ(QGuiApplication::focusObject(), b);
        testsupport::imeCommit(code);
        QTest::keyClick(b, Qt::Key_Return);
        QApplication::processEvents();
    }
    int loans(const QString &copy, const QString &cert)
    {
        return scalar("select count(*) from lend_lst l join item i on i.prop_no = l.prop_no where i.bar_code = '"
                      + copy + "' and l.cert_id = '" + cert + "'")
            .toInt();
    }
};

TEST_F(ScanWithInputMethod, CopyBoxesTakeNoneAndCommittedCodesArriveWhole)
{
    start();
    if (HasFatalFailure())
        return;
    const QStringList cards = plainReaderCards(1);
    ASSERT_EQ(cards.size(), 1);
    const QString cert = certOf(cards[0]);
    const QString copy = QStringLiteral("10000004");  // on the shelf

    EXPECT_FALSE(takesInputMethod(box("txtRedrBarCode"))) << "an empty reader box waits for a card";
    commitAndEnter(box("txtRedrBarCode"), cards[0]);
    ASSERT_EQ(basZE1Main::gstrCurCertId, cert) << shown();
    EXPECT_FALSE(takesInputMethod(box("txtLendBookBarCode")));
    commitAndEnter(box("txtLendBookBarCode"), copy);
    EXPECT_EQ(loans(copy, cert), 1) << shown();

    w->pSetRetMode();
    QApplication::processEvents();
    EXPECT_FALSE(takesInputMethod(box("txtRetBookBarCode")));
    platform::seam::clear();
    commitAndEnter(box("txtRetBookBarCode"), copy);
    EXPECT_EQ(loans(copy, cert), 0) << shown();

    w->pSetSimLendMode();
    QApplication::processEvents();
    EXPECT_FALSE(takesInputMethod(box("txtSimBarCode"))) << "an empty single box waits for a code";
    QTest::keyClicks(box("txtSimBarCode"), QStringLiteral("n "));
    EXPECT_TRUE(testsupport::focusTakesInputMethod()) << "a name is typed behind the prefix";
}

// With typing by hand allowed, a worker types a reader's name behind "N ", thinks better of it, empties
// the box and scans the next reader's card with the method still on: the card loads its reader.
TEST_F(ScanWithInputMethod, AfterANameIsClearedTheNextCardLoadsItsReader)
{
    start();
    if (HasFatalFailure())
        return;
    const QStringList cards = plainReaderCards(1);
    ASSERT_EQ(cards.size(), 1);
    const QString name = scalar("select r.name from reader r join reader_cert c on c.cert_id = r.cert_id "
                                "where c.redr_cert_id = '" + cards[0] + "'");
    QLineEdit *reader = box("txtRedrBarCode");
    EXPECT_FALSE(takesInputMethod(reader));
    QTest::keyClicks(reader, QStringLiteral("N "));
    EXPECT_TRUE(testsupport::focusTakesInputMethod()) << "the name prefix asks for the method";
    testsupport::imeCommit(name, {QStringLiteral("zhang"), name});
    EXPECT_EQ(reader->text(), QStringLiteral("N ") + name);
    reader->selectAll();
    QTest::keyClick(reader, Qt::Key_Backspace);
    ASSERT_TRUE(reader->text().isEmpty());
    EXPECT_FALSE(testsupport::focusTakesInputMethod()) << "the emptied box takes codes again";
    commitAndEnter(reader, cards[0]);
    EXPECT_EQ(basZE1Main::gstrCurCertId, certOf(cards[0])) << shown();
}

// Where the desk's key kind makes every entry a name, the empty box keeps the method.
TEST_F(ScanWithInputMethod, WhereEveryEntryIsANameTheReaderBoxKeepsTheMethod)
{
    deskSetting("RedrChkBar", QStringLiteral("2"));
    start();
    if (HasFatalFailure())
        return;
    EXPECT_TRUE(takesInputMethod(box("txtRedrBarCode")));
}

TEST_F(ScanWithInputMethod, WhereTypingIsRefusedTheReaderAndSingleBoxesTakeNone)
{
    deskSetting("ReadBar", QStringLiteral("1"));
    start();
    if (HasFatalFailure())
        return;
    const QStringList cards = plainReaderCards(1);
    ASSERT_EQ(cards.size(), 1);
    EXPECT_FALSE(takesInputMethod(box("txtRedrBarCode")));
    // a commit comes in one burst, as a scan does: no sign of typing by hand
    commitAndEnter(box("txtRedrBarCode"), cards[0]);
    EXPECT_EQ(basZE1Main::gstrCurCertId, certOf(cards[0])) << shown();

    w->pSetSimLendMode();
    QApplication::processEvents();
    EXPECT_FALSE(takesInputMethod(box("txtSimBarCode")));
}
}
