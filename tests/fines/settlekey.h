#pragma once
// Alt+P, the money windows' 结算(&P) key, pressed as staff press it. A mnemonic clicks its button a
// moment later, so the press waits for that click (and the settlement it runs) to happen.
#include <QApplication>
#include <QDialog>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace testsupport {
inline void pressSettleKey(QDialog *d)
{
    QPushButton *settle = nullptr;
    for (QPushButton *b : d->findChildren<QPushButton *>())
        if (b->text() == QStringLiteral("结算(&P)"))
            settle = b;
    ASSERT_NE(settle, nullptr);
    QSignalSpy clicked(settle, &QPushButton::clicked);
    QApplication::setActiveWindow(d);
    QTest::keyClick(d, Qt::Key_P, Qt::AltModifier);
    ASSERT_TRUE(clicked.count() > 0 || clicked.wait(3000)) << "Alt+P pressed no 结算";
}
}
