// The tool bar of plain buttons: a click leaves the focus in the box the scans go to, and the keys
// still work every button (Tab reaches it, Return and its Alt letter press it).
#include "dialogs/keyedtoolbar.h"

#include "press.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolBar>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

namespace {
// A shown window with the box above the bar, recording what each press reports. The callback
// appends to both lists together, so an index stands for the same press in each. The widgets
// belong to window, so the raw pointers stay valid while the struct lives.
struct BarWindow {
    QWidget window;
    QLineEdit *box = nullptr;
    QToolBar *bar = nullptr;
    QStringList pressed;
    QStringList boxTextAtPress;

    BarWindow()
    {
        auto *layout = new QVBoxLayout(&window);
        box = new QLineEdit(&window);
        bar = dialogs::keyedToolBar(&window, {{"go", "查询(&S)", "统计"}, {"print", "打印(&P)", "打印"}},
                                    [this](const QString &key) {
                                        pressed << key;
                                        // Read at the moment of the press, which tells whether the
                                        // handler saw the text from before or after the scan.
                                        boxTextAtPress << box->text();
                                    });
        layout->addWidget(box);
        layout->addWidget(bar);
        window.show();
        QApplication::setActiveWindow(&window);
        box->setFocus();
        QApplication::processEvents();
    }
    // Finds the button by its object name, which is its key; an unknown key gives null.
    QPushButton *button(const char *key) const { return bar->findChild<QPushButton *>(QLatin1String(key)); }
};
}

TEST(KeyedToolBar, AClickLeavesTheFocusInTheBoxAndTheNextScanGoesThere)
{
    BarWindow w;
    w.box->setText(QStringLiteral("10000090"));
    // With the old text selected, the scanned code replaces it; otherwise 10000304 would be added
    // to 10000090.
    w.box->selectAll();
    QWidget *got = testsupport::clickThenScan(w.button("go"), QStringLiteral("10000304"));
    EXPECT_EQ(got, w.box);
    EXPECT_EQ(w.pressed, QStringList{QStringLiteral("go")}) << "the scan's Return pressed the button again";
    EXPECT_EQ(w.boxTextAtPress, QStringList{QStringLiteral("10000090")});
    EXPECT_EQ(w.box->text(), QStringLiteral("10000304"));
}

TEST(KeyedToolBar, TabReachesEachButtonAndReturnOrItsAltLetterPressesIt)
{
    BarWindow w;
    QTest::keyClick(w.box, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), w.button("go"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), w.button("print"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(w.pressed, QStringList{QStringLiteral("print")});

    w.pressed.clear();
    w.box->setFocus();
    QSignalSpy go(w.button("go"), &QPushButton::clicked);
    QTest::keyClick(w.box, Qt::Key_S, Qt::AltModifier);
    // A shortcut can click the button after a short delay. The count is checked first because
    // wait() only reports a signal emitted after it starts.
    ASSERT_TRUE(go.count() > 0 || go.wait(3000)) << "Alt+S pressed nothing";
    EXPECT_EQ(w.pressed, QStringList{QStringLiteral("go")});
    EXPECT_EQ(QApplication::focusWidget(), w.box) << "the Alt letter took the focus away from the box";
}
