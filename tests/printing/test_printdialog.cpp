// The platform's print dialog as the print windows show it: the pages chosen there are the pages
// printed, its paper is the paper the report is laid out for, and 打印机设置 is a set-up that prints
// nothing.
#include "dialogsteps.h"
#include "pdftext.h"
#include "printfixture.h"

#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QPageSetupDialog>
#include <QTemporaryDir>
#include <functional>

using namespace testsupport;

namespace {

// The report's pages as printed: the page-number line of each, "第 N 页，共 M 页".
QStringList printedNumbers(const QString &pdf)
{
    QStringList out;
    for (const QString &page : pdfPages(pdf)) {
        const qsizetype at = page.indexOf(QStringLiteral("第 "));
        out << (at < 0 ? QString() : page.mid(at).section(QStringLiteral("页"), 0, 1) + QStringLiteral("页"));
    }
    return out;
}

}

TEST_F(PrintTest, ThePagesChosenInThePrintDialogArePrintedWithTheirOwnNumbers)
{
    QTemporaryDir dir;
    fillTable(150, 3);
    frmFlexPrint *w = open();
    w->show();
    w->Form_Resize();
    w->menuPreview->trigger();
    const int pages = w->vpOrder->pageCount();
    ASSERT_EQ(pages, 4);
    auto numbers = [&](std::initializer_list<int> ns) {
        QStringList out;
        for (int n : ns)
            out << QStringLiteral("第 %1 页，共 %2 页").arg(n).arg(pages);
        return out;
    };
    const struct {
        const char *name;
        QString from, to;   // typed; empty: the range is left unticked
        QStringList printed;
    } cases[] = {
        {"every page", {}, {}, numbers({1, 2, 3, 4})},
        {"pages 2 to 3", QStringLiteral("2"), QStringLiteral("3"), numbers({2, 3})},
        {"a single page", QStringLiteral("3"), QStringLiteral("3"), numbers({3})},
        {"the last page", QStringLiteral("4"), QStringLiteral("4"), numbers({4})},
        // the range offered reads 1 to the last page and takes no page past it: a 9 is not taken
        {"to a page past the end", QStringLiteral("3"), QStringLiteral("9"), numbers({3, 4})},
        // a "to" below "from" is raised to it
        {"reversed", QStringLiteral("3"), QStringLiteral("2"), numbers({3})},
    };
    int n = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString pdf = dir.filePath(QStringLiteral("range%1.pdf").arg(++n));
        platform::seam::clear();
        platform::seam::queueDialog([&](QDialog *d) {
            auto *pd = qobject_cast<QPrintDialog *>(d);
            ASSERT_NE(pd, nullptr);
            chooseFilePrinter(pd, pdf);
            if (!c.from.isEmpty())
                typePageRange(pd, c.from, c.to);
            clickConfirm(d);
        });
        w->menuPrint->trigger();
        EXPECT_TRUE(boxTexts().isEmpty()) << boxTexts().join(u'\n').toStdString();
        EXPECT_EQ(printedNumbers(pdf), c.printed);
    }
    // the range chosen for one print is not offered to the next
    const QString again = dir.filePath(QStringLiteral("again.pdf"));
    platform::seam::queueDialog([&](QDialog *d) {
        chooseFilePrinter(qobject_cast<QPrintDialog *>(d), again);
        clickConfirm(d);
    });
    w->menuPrint->trigger();
    EXPECT_EQ(printedNumbers(again), numbers({1, 2, 3, 4}));
}

// The order and the copies the print dialog offers are the order and the copies printed: the reverse
// tick prints the last page first, N copies print the pages N times, gathered into sets or each page
// N times as the collate tick says. The next print starts on one copy again.
TEST_F(PrintTest, ThePrintDialogsPageOrderAndCopiesArePrinted)
{
    QTemporaryDir dir;
    fillTable(100, 3);
    frmFlexPrint *w = open();
    w->show();
    w->Form_Resize();
    w->menuPreview->trigger();
    ASSERT_EQ(w->vpOrder->pageCount(), 3);
    auto numbers = [](std::initializer_list<int> ns) {
        QStringList out;
        for (int n : ns)
            out << QStringLiteral("第 %1 页，共 3 页").arg(n);
        return out;
    };
    const struct {
        const char *name;
        bool reverse;
        int copies;
        bool collate;
        QStringList printed;
    } cases[] = {
        {"last page first", true, 1, true, numbers({3, 2, 1})},
        {"two sets", false, 2, true, numbers({1, 2, 3, 1, 2, 3})},
        {"each page twice", false, 2, false, numbers({1, 1, 2, 2, 3, 3})},
        {"two sets last page first", true, 2, true, numbers({3, 2, 1, 3, 2, 1})},
        // the copies of one print are not offered to the next; its order stays ticked
        {"as the dialog opens after them", true, 0, true, numbers({3, 2, 1})},
    };
    int n = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString pdf = dir.filePath(QStringLiteral("order%1.pdf").arg(++n));
        platform::seam::clear();
        platform::seam::queueDialog([&](QDialog *d) {
            auto *pd = qobject_cast<QPrintDialog *>(d);
            ASSERT_NE(pd, nullptr);
            chooseFilePrinter(pd, pdf);
            showCopiesTab(pd);
            auto *copies = d->findChild<QSpinBox *>(QStringLiteral("copies"));
            auto *collate = d->findChild<QCheckBox *>(QStringLiteral("collate"));
            auto *reverse = d->findChild<QCheckBox *>(QStringLiteral("reverse"));
            ASSERT_TRUE(copies && collate && reverse);
            if (c.copies == 0) {
                EXPECT_EQ(copies->value(), 1);
            } else {
                ASSERT_TRUE(copies->isVisible() && copies->isEnabled() && reverse->isVisible() && reverse->isEnabled());
                typeInto(copies, QString::number(c.copies));
                if (reverse->isChecked() != c.reverse)
                    QTest::mouseClick(reverse, Qt::LeftButton, {}, QPoint(5, reverse->height() / 2));
                if (collate->isEnabled() && collate->isChecked() != c.collate)
                    QTest::mouseClick(collate, Qt::LeftButton, {}, QPoint(5, collate->height() / 2));
            }
            clickConfirm(d);
        });
        w->menuPrint->trigger();
        EXPECT_TRUE(boxTexts().isEmpty()) << boxTexts().join(u'\n').toStdString();
        EXPECT_EQ(printedNumbers(pdf), c.printed);
    }
    // the file's first page, as a reader of it opens it
    const QString first = QString::fromUtf8(runPdfToText({QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"),
                                                          QStringLiteral("1"), dir.filePath(QStringLiteral("order1.pdf")),
                                                          QStringLiteral("-")}));
    EXPECT_TRUE(first.contains(QStringLiteral("第 3 页"))) << first.toStdString();
}

TEST_F(PrintTest, PrinterSetupIsConfirmedWithOkPrintsNothingAndTheNextPrintUsesItsPrinter)
{
    QTemporaryDir dir;
    fillTable(3, 2);
    frmFlexPrint *w = open();
    w->show();
    const QString chosen = dir.filePath(QStringLiteral("setup.pdf"));
    QString title, confirm;
    bool rangeOffered = true;
    platform::seam::queueDialog([&](QDialog *d) {
        auto *pd = qobject_cast<QPrintDialog *>(d);
        ASSERT_NE(pd, nullptr);
        title = d->windowTitle();
        confirm = confirmButton(d)->text();
        rangeOffered = pd->testOption(QAbstractPrintDialog::PrintPageRange)
                       || pd->testOption(QAbstractPrintDialog::PrintCollateCopies);
        chooseFilePrinter(pd, chosen);
        clickConfirm(d);
    });
    w->menuSetup->trigger();
    EXPECT_EQ(title, QStringLiteral("打印机设置"));
    EXPECT_EQ(confirm, QStringLiteral("确定"));
    EXPECT_FALSE(rangeOffered);
    EXPECT_FALSE(QFileInfo::exists(chosen));   // a set-up prints nothing

    // the print dialog opens on the printer the set-up chose: confirmed as it stands, it prints there
    QString confirmPrint;
    platform::seam::queueDialog([&](QDialog *d) {
        confirmPrint = confirmButton(d)->text();
        clickConfirm(d);
    });
    w->menuPrint->trigger();
    EXPECT_NE(confirmPrint, QStringLiteral("确定"));
    EXPECT_EQ(pdfPages(chosen).size(), 1);
}

// 打印机设置 with its options opened, as a worker opens them: the printer and what stays with it, but
// not the pages, the copies or their order, which a set-up that prints nothing cannot apply. The
// print dialog after it still offers them.
TEST_F(PrintTest, PrinterSetupOffersNoPagesCopiesOrPrintOrder)
{
    fillTable(3, 2);
    frmFlexPrint *w = open();
    w->show();
    const QStringList printOnly{QStringLiteral("gbPrintRange"), QStringLiteral("printAll"), QStringLiteral("printRange"),
                                QStringLiteral("from"), QStringLiteral("to"), QStringLiteral("pagesRadioButton"),
                                QStringLiteral("pageSetCombo"), QStringLiteral("copies"), QStringLiteral("collate"),
                                QStringLiteral("reverse")};
    // the widgets of those a worker sees, the options shown and each tab of them chosen in turn
    auto shownOf = [&](QDialog *d) {
        QAbstractButton *options = nullptr;
        auto *buttons = d->findChild<QDialogButtonBox *>();
        for (QAbstractButton *b : buttons->buttons())
            if (buttons->standardButton(b) == QDialogButtonBox::NoButton)
                options = b;
        EXPECT_NE(options, nullptr);
        if (options)
            QTest::mouseClick(options, Qt::LeftButton);
        QStringList shown;
        auto *tabs = d->findChild<QTabWidget *>(QStringLiteral("tabs"));
        EXPECT_TRUE(tabs && tabs->isVisible());
        for (int i = 0; tabs && i < tabs->count(); ++i) {
            QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, {}, tabs->tabBar()->tabRect(i).center());
            for (QWidget *c : d->findChildren<QWidget *>())
                if (c->isVisible() && printOnly.contains(c->objectName()) && !shown.contains(c->objectName()))
                    shown << c->objectName();
        }
        return shown;
    };
    QStringList inSetup, inPrint;
    platform::seam::queueDialog([&](QDialog *d) {
        inSetup = shownOf(d);
        d->reject();
    });
    w->menuSetup->trigger();
    EXPECT_EQ(inSetup, QStringList());

    platform::seam::queueDialog([&](QDialog *d) {
        inPrint = shownOf(d);
        d->reject();
    });
    w->menuPrint->trigger();
    EXPECT_TRUE(inPrint.contains(QStringLiteral("printRange")) && inPrint.contains(QStringLiteral("copies")))
        << qPrintable(inPrint.join(u' '));
}

// Paper, orientation or margins changed in the print dialog: the report is laid out again for them
// before it prints, as 页面设置 lays it out, so no row and no page number falls off the paper.
TEST_F(PrintTest, ThePaperChosenInThePrintDialogIsThePaperTheReportIsLaidOutFor)
{
    QTemporaryDir dir;
    fillTable(80, 3);
    auto reopened = [this] {
        if (frmFlexPrint::exists())
            frmFlexPrint::unload();
        frmFlexPrint *w = open();
        w->show();
        w->Form_Resize();
        return w;
    };
    frmFlexPrint *w = reopened();
    w->menuPreview->trigger();
    const int portrait = w->vpOrder->pageCount();
    ASSERT_GT(portrait, 1);

    const struct {
        const char *name;
        std::function<void(QPrinter *)> change;
    } cases[] = {
        {"landscape", [](QPrinter *p) { p->setPageOrientation(QPageLayout::Landscape); }},
        {"A5 paper", [](QPrinter *p) { p->setPageSize(QPageSize(QPageSize::A5)); }},
        {"wider margins", [](QPrinter *p) { p->setPageMargins(QMarginsF(72, 216, 72, 216), QPageLayout::Point); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // the document 页面设置 builds for the same change
        w = reopened();
        platform::seam::queueDialog([&](QDialog *d) {
            auto *setup = qobject_cast<QPageSetupDialog *>(d);
            ASSERT_NE(setup, nullptr);
            c.change(setup->printer());
            d->done(QDialog::Accepted);
        });
        w->menuPage->trigger();
        w->menuPreview->trigger();
        const int expected = w->vpOrder->pageCount();
        EXPECT_NE(expected, portrait);

        w = reopened();
        const QString pdf = dir.filePath(QString::fromLatin1(c.name) + QStringLiteral(".pdf"));
        platform::seam::clear();
        platform::seam::queueDialog([&](QDialog *d) {
            auto *pd = qobject_cast<QPrintDialog *>(d);
            ASSERT_NE(pd, nullptr);
            pd->printer()->setOutputFormat(QPrinter::PdfFormat);
            pd->printer()->setOutputFileName(pdf);
            c.change(pd->printer());
            d->done(QDialog::Accepted);
        });
        w->menuPrint->trigger();
        EXPECT_TRUE(boxTexts().isEmpty()) << boxTexts().join(u'\n').toStdString();

        const QStringList pages = pdfPages(pdf);
        ASSERT_EQ(pages.size(), expected);
        for (int n = 1; n <= expected; ++n)
            EXPECT_TRUE(pages[n - 1].contains(QStringLiteral("第 %1 页，共 %2 页").arg(n).arg(expected))) << "page " << n;
        QVector<PdfPageBox> paper;
        const QVector<PdfWord> words = pdfWords(pdf, &paper);
        for (int r = 1; r <= 80; ++r) {
            const QString cell = QStringLiteral("%1-1").arg(r);
            const bool printed = std::any_of(words.begin(), words.end(), [&](const PdfWord &word) {
                return word.text == cell && word.bottom <= paper.value(word.page - 1).height;
            });
            EXPECT_TRUE(printed) << "row " << r;
        }
    }

    // cancelled, the dialog prints nothing and leaves the report on its paper
    w = reopened();
    const QString none = dir.filePath(QStringLiteral("cancelled.pdf"));
    platform::seam::queueDialog([&](QDialog *d) {
        auto *pd = qobject_cast<QPrintDialog *>(d);
        ASSERT_NE(pd, nullptr);
        pd->printer()->setOutputFormat(QPrinter::PdfFormat);
        pd->printer()->setOutputFileName(none);
        pd->printer()->setPageOrientation(QPageLayout::Landscape);
        pd->printer()->setPageSize(QPageSize(QPageSize::A5));
        d->reject();
    });
    w->menuPrint->trigger();
    EXPECT_FALSE(QFileInfo::exists(none));
    EXPECT_EQ(w->vpOrder->orientation(), 1);
    EXPECT_TRUE(w->vpOrder->paperSize().isEquivalentTo(QPageSize(QPageSize::A4)));
    w->menuPreview->trigger();
    EXPECT_EQ(w->vpOrder->pageCount(), portrait);
}
