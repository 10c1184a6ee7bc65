#pragma once
// A window with what the operator's input would change, to see whether input made during a wait acts.
#include "platformqueue.h"

#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <functional>

namespace testsupport {

// A window with what the input would change: a button, a list that scrolls, a box that takes a scan.
struct InputWindow {
    QWidget top;
    QPushButton *button = new QPushButton(QStringLiteral("确定"));
    QListWidget *list = new QListWidget;
    QLineEdit *box = new QLineEdit;
    int clicks = 0, doubleClicks = 0, enters = 0;

    InputWindow()
    {
        auto *layout = new QVBoxLayout(&top);
        layout->addWidget(box);
        layout->addWidget(button);
        layout->addWidget(list);
        // the box keeps the focus, so the scan goes into it whatever was clicked before
        button->setFocusPolicy(Qt::NoFocus);
        list->setFocusPolicy(Qt::NoFocus);
        for (int i = 0; i < 200; ++i)
            list->addItem(QStringLiteral("row %1").arg(i));
        QObject::connect(button, &QPushButton::clicked, [this] { ++clicks; });
        QObject::connect(list, &QListWidget::itemDoubleClicked, [this] { ++doubleClicks; });
        QObject::connect(box, &QLineEdit::returnPressed, [this] { ++enters; });
        top.resize(300, 400);
        top.show();
        QApplication::setActiveWindow(&top);
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&top));
        box->setFocus();
        QApplication::processEvents();
    }
    // A button below the list that starts what a test runs, clicked through the platform's queue; it
    // takes no focus, so a scan still goes into the box.
    QPushButton *starter(const QString &text, const std::function<void()> &onClick)
    {
        auto *b = new QPushButton(text, &top);
        b->setGeometry(0, 380, 60, 20);
        b->setFocusPolicy(Qt::NoFocus);
        b->show();
        QObject::connect(b, &QPushButton::clicked, onClick);
        return b;
    }
    // A click on the button, a double click on the list's first row, a wheel turn over the list and a
    // code scanned into the box; the targets taken in the GUI thread, the posting done by the step.
    std::function<void()> everything()
    {
        const testsupport::QueuedTarget onButton = testsupport::queuedTarget(button);
        const testsupport::QueuedTarget onRow =
            testsupport::queuedTarget(list->viewport(), list->visualItemRect(list->item(0)).center());
        return [onButton, onRow] {
            testsupport::queuedClick(onButton);
            testsupport::queuedDoubleClick(onRow);
            testsupport::queuedWheel(onRow);
            testsupport::queuedScan(onButton, QStringLiteral("B0001"));
        };
    }
    // Nothing of everything() acted.
    void expectUntouched() const
    {
        EXPECT_EQ(clicks, 0);
        EXPECT_EQ(doubleClicks, 0);
        EXPECT_EQ(list->verticalScrollBar()->value(), 0) << "the wheel turned nothing";
        EXPECT_EQ(box->text(), QString());
        EXPECT_EQ(enters, 0);
    }
    // everything() acted, each piece once.
    void expectActedOnce() const
    {
        EXPECT_EQ(clicks, 1);
        EXPECT_EQ(doubleClicks, 1);
        EXPECT_GT(list->verticalScrollBar()->value(), 0);
        EXPECT_EQ(box->text(), QStringLiteral("B0001"));
        EXPECT_EQ(enters, 1);
    }
};

// Held input, if it acts at all, acts within this once the event loop runs again.
inline void settle() { QTest::qWait(300); }
}
