#pragma once
// Typing, and the platform's print dialog worked as staff work it: the file printer chosen in its list, a file name
// typed, the options opened, a page range typed, the confirm button clicked.
#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

namespace testsupport {

inline QPushButton *confirmButton(QDialog *d)
{
    auto *box = d->findChild<QDialogButtonBox *>();
    return box ? box->button(QDialogButtonBox::Ok) : nullptr;
}

// Text typed as a keyboard or an input method hands it over, one character a key, any script.
inline void typeText(QWidget *w, const QString &text)
{
    for (const QChar ch : text)
        QTest::sendKeyEvent(QTest::Click, w, ch.unicode() < 0x80 ? Qt::Key(ch.toUpper().unicode()) : Qt::Key_unknown,
                            QString(ch), Qt::NoModifier);
}

inline void typeInto(QWidget *box, const QString &text)
{
    QTest::mouseClick(box, Qt::LeftButton);
    QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
    typeText(box, text);
}

// The file printer chosen and the file name typed.
inline void chooseFilePrinter(QPrintDialog *d, const QString &pdf)
{
    auto *printers = d->findChild<QComboBox *>(QStringLiteral("printers"));
    ASSERT_NE(printers, nullptr);
    // the dialog puts the file printer last
    printers->setFocus();
    QTest::keyClick(printers, Qt::Key_End);
    ASSERT_EQ(printers->currentIndex(), printers->count() - 1);
    auto *name = d->findChild<QLineEdit *>(QStringLiteral("filename"));
    ASSERT_NE(name, nullptr);
    ASSERT_TRUE(name->isEnabled());
    typeInto(name, pdf);
}

// The options shown, as they start hidden, and their tab of pages and copies chosen.
inline void showCopiesTab(QPrintDialog *d)
{
    // the third button, beside the confirm and cancel buttons, shows the options
    QAbstractButton *options = nullptr;
    auto *buttons = d->findChild<QDialogButtonBox *>();
    for (QAbstractButton *b : buttons->buttons())
        if (buttons->standardButton(b) == QDialogButtonBox::NoButton)
            options = b;
    auto *tabs = d->findChild<QTabWidget *>(QStringLiteral("tabs"));
    ASSERT_NE(tabs, nullptr);
    if (!tabs->isVisible() && options)
        QTest::mouseClick(options, Qt::LeftButton);
    QWidget *copies = d->findChild<QWidget *>(QStringLiteral("copiesTab"));
    const int at = int(tabs->indexOf(copies));
    QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, {}, tabs->tabBar()->tabRect(at).center());
}

// "Pages from … to …" ticked and the two numbers typed.
inline void typePageRange(QPrintDialog *d, const QString &from, const QString &to)
{
    showCopiesTab(d);
    auto *range = d->findChild<QRadioButton *>(QStringLiteral("printRange"));
    ASSERT_TRUE(range && range->isVisible());
    QTest::mouseClick(range, Qt::LeftButton, {}, QPoint(5, range->height() / 2));
    typeInto(d->findChild<QSpinBox *>(QStringLiteral("from")), from);
    typeInto(d->findChild<QSpinBox *>(QStringLiteral("to")), to);
}

inline void clickConfirm(QDialog *d)
{
    QPushButton *ok = confirmButton(d);
    ASSERT_NE(ok, nullptr);
    QTest::mouseClick(ok, Qt::LeftButton);
    QApplication::processEvents();
}

} // namespace testsupport
