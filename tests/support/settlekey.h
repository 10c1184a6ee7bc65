#pragma once
// Alt+P, the money windows' 结算(&P) key, and any other button's Alt key, pressed as staff press them. A
// mnemonic clicks its button a moment later, so the press waits for that click (and what it runs).
#include <QApplication>
#include <QDialog>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace testsupport {
// Alt+key on the button captioned caption (its mnemonic), waiting for the click it makes.
inline void pressButtonKey(QDialog *d, const QString &caption, Qt::Key key)
{
    QPushButton *button = nullptr;
    for (QPushButton *b : d->findChildren<QPushButton *>())
        if (b->text() == caption)
            button = b;
    ASSERT_NE(button, nullptr) << qPrintable(caption);
    QSignalSpy clicked(button, &QPushButton::clicked);
    QApplication::setActiveWindow(d);
    QTest::keyClick(d, key, Qt::AltModifier);
    ASSERT_TRUE(clicked.count() > 0 || clicked.wait(3000)) << "Alt key pressed no " << qPrintable(caption);
}

inline void pressSettleKey(QDialog *d) { pressButtonKey(d, QStringLiteral("结算(&P)"), Qt::Key_P); }
}
