// The help viewer on a help folder of the test's own.
#include "extensions/help/frmHelp.h"

#include "controls/webbrowser.h"
#include "pdftext.h"
#include "platform/modal.h"
#include "runtime/basLibCommon.h"

#include <QAction>
#include <functional>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace {

class HelpViewer : public ::testing::Test
{
protected:
    void SetUp() override
    {
        savedPath = basLibCommon::gstrPath[0];
        // The viewer looks for help under this global program path. Pointing it to a temporary
        // folder keeps installed help out of the results, and the old value must be put back for
        // other tests.
        basLibCommon::gstrPath[0] = program.path() + u'/';
        platform::seam::clear();
    }
    void TearDown() override
    {
        // The pointer is null when a test opened no viewer, and deleting null does nothing.
        delete w;
        basLibCommon::gstrPath[0] = savedPath;
    }
    void write(const QString &relative, const QByteArray &content)
    {
        const QString path = program.path() + "/help/" + relative;
        // The parent folders are created first, because opening a file for writing does not create
        // them.
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
    }
    frmHelp *open(const QString &module = "ze1")
    {
        // TearDown deletes only the viewer held in w, so a test should call this once.
        w = new frmHelp(module);
        w->show();
        return w;
    }
    // The tree as "text" lines indented by two blanks per level.
    QStringList tree() const
    {
        QStringList out;
        // A std::function is used because the lambda calls itself. Parents are written before
        // their children, so the list reads like the tree on screen.
        std::function<void(QTreeWidgetItem *, int)> walk = [&](QTreeWidgetItem *n, int depth) {
            out << QString(depth * 2, u' ') + n->text(0);
            for (int i = 0; i < n->childCount(); ++i)
                walk(n->child(i), depth + 1);
        };
        for (int i = 0; i < w->tvHelp->topLevelItemCount(); ++i)
            walk(w->tvHelp->topLevelItem(i), 0);
        return out;
    }
    QStringList boxTexts() const
    {
        QStringList out;
        for (const auto &b : platform::seam::shownBoxes())
            out << b.text;
        return out;
    }

    QTemporaryDir program;
    QString savedPath;
    frmHelp *w = nullptr;
};

TEST_F(HelpViewer, ModuleFolderAndCaption)
{
    // A folder matches when it has exactly three dotted parts, the expected first two and the
    // module last, in any case. A fourth part or another first part is enough to refuse it.
    const struct { const char *folder; const char *module; bool is; } folders[] = {
        {"cshelp.tarvex.ze1", "ze1", true},      {"CSHELP.TARVEX.ZE1", "ze1", true},
        {"cshelp.tarvex.ze1.x", "ze1", false},   {"cshelp.tarvex", "ze1", false},
        {"cshelp.tarvex.cf1", "ze1", false},     {"help.tarvex.ze1", "ze1", false}};
    for (const auto &f : folders)
        EXPECT_EQ(frmHelp::IsModuleHelpFolder(f.folder, f.module), f.is) << f.folder;
    // The module code is looked up without regard to case. An unknown or empty code gives the
    // caption without brackets.
    const struct { const char *module; const char *caption; } captions[] = {
        {"ze1", "澄枢帮助【zovi】"}, {"ZE1", "澄枢帮助【zovi】"}, {"cf1", "澄枢帮助【采访】"}, {"xyz", "澄枢帮助"}, {"", "澄枢帮助"}};
    for (const auto &c : captions)
        EXPECT_EQ(frmHelp::SetHelpCaption(c.module), QString::fromUtf8(c.caption)) << c.module;
}

// The digit at the end of an element's name sets its depth, whatever the word before it: entry2
// goes under the last entry1, and topic1 works the same way. The entry whose link leads out of the
// book's folder is left out of the tree, while its neighbours load. The book with broken XML adds
// no root and shows no message.
TEST_F(HelpViewer, BooksBecomeRootsAndPagesOpen)
{
    // Books sorted by name; a folder with a fourth name part and a book without contents are not read.
    write("CSHELP.TARVEX.ZE1/a/help_toc.xml",
          "<toc title=\"借还手册\"><entry1 name=\"入门\"/><entry2 name=\"登录\" href=\"pages/login.htm\"/>"
          "<entry2 name=\"越界\" href=\"../../secret.htm\"/><entry1 name=\"借书\" href=\"lend.htm\"/>"
          "<entry1 name=\"还书\"/><entry2 name=\"逾期\"/><entry3 name=\"罚款\" href=\"fine.htm\"/></toc>");
    write("CSHELP.TARVEX.ZE1/a/pages/login.htm", "<html><body><p>login page</p></body></html>");
    // The script would add "run" to the page text if it were executed. The later comparison with
    // "lend page" alone shows that it is not.
    write("CSHELP.TARVEX.ZE1/a/lend.htm", "<html><body><p>lend page</p><script>document.write('run')</script></body></html>");
    write("CSHELP.TARVEX.ZE1/b/help_toc.xml", "<root title=\"第二册\"><topic1 name=\"简介\" href=\"i.htm\"/></root>");
    write("CSHELP.TARVEX.ZE1/c/readme.txt", "no contents here");
    write("CSHELP.TARVEX.ZE1/d/help_toc.xml", "<toc title=\"broken\"><entry1 name=");
    write("cshelp.tarvex.ze1.old/a/help_toc.xml", "<toc title=\"旧\"><entry1 name=\"x\"/></toc>");
    open();
    EXPECT_EQ(w->windowTitle(), "澄枢帮助【zovi】");
    EXPECT_TRUE(platform::seam::shownBoxes().isEmpty()) << qPrintable(boxTexts().join(' '));
    EXPECT_EQ(tree(), QStringList({"借还手册", "  入门", "    登录", "  借书", "  还书", "    逾期", "      罚款", "第二册", "  简介"}));

    QTreeWidgetItem *login = w->tvHelp->topLevelItem(0)->child(0)->child(0);
    QTreeWidgetItem *lend = w->tvHelp->topLevelItem(0)->child(1);
    w->tvHelp_NodeClick(w->tvHelp->topLevelItem(0));  // a book opens nothing
    EXPECT_TRUE(w->wbHelp->LocationURL().isEmpty());
    w->tvHelp_NodeClick(login);
    EXPECT_EQ(w->wbHelp->toPlainText().trimmed(), "login page");
    // The first page has nothing before it in the history. Clicking a book did not count as a
    // visit.
    EXPECT_FALSE(w->action("Prev")->isEnabled());
    w->tvHelp_NodeClick(lend);
    EXPECT_EQ(w->wbHelp->toPlainText().trimmed(), "lend page");
    EXPECT_TRUE(w->action("Prev")->isEnabled());
    EXPECT_FALSE(w->action("Next")->isEnabled());
    w->tbStandard_ButtonClick("Prev");
    EXPECT_EQ(w->wbHelp->toPlainText().trimmed(), "login page");
    EXPECT_TRUE(w->action("Next")->isEnabled());
    w->tbStandard_ButtonClick("Next");
    EXPECT_EQ(w->wbHelp->toPlainText().trimmed(), "lend page");

    // Print goes to the file given.
    w->m_printFile = program.filePath("page.pdf");
    w->tbStandard_ButtonClick("Print");
    const QStringList pages = testsupport::pdfPages(w->m_printFile);
    ASSERT_FALSE(pages.isEmpty());
    EXPECT_TRUE(pages[0].contains("lend page"));
}

TEST_F(HelpViewer, ContentsThatDoNotFitStopTheirBookPartlyLoaded)
{
    // A book that loads without fault comes first, so the bad ones are added to a tree already in
    // use.
    write("cshelp.tarvex.ze1/a/help_toc.xml", "<toc title=\"好\"><entry1 name=\"x\" href=\"x.htm\"/></toc>");
    open();
    const struct { const char *name; const char *toc; const char *tree; } cases[] = {
        {"level jump", "<toc title=\"跳\"><entry1 name=\"a\"/><entry3 name=\"b\"/><entry1 name=\"c\"/></toc>", "跳|  a"},
        {"duplicate section", "<toc title=\"重\"><entry1 name=\"d\"/><entry1 name=\"d\"/></toc>", "重|  d"},
        {"no number", "<toc title=\"名\"><entry1 name=\"n\"/><entry name=\"b\"/></toc>", "名|  n"},
        // section keys are unique across the whole tree, books included
        {"key of another book", "<toc title=\"另\"><entry1 name=\"n\"/></toc>", "另"},
        {"under a page", "<toc title=\"页\"><entry1 name=\"a\" href=\"a.htm\"/><entry2 name=\"b\"/></toc>", "页|  a"},
        {"level zero", "<toc title=\"零\"><entry0 name=\"a\"/></toc>", "零"},
    };
    // All cases load into the same viewer, so their order matters: "key of another book" fails
    // because the "no number" case has already added a section called "n". Keep that pair in this
    // order when adding cases.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString folder = program.filePath(QString("bad/") + c.name);
        QDir().mkpath(folder);
        QFile f(folder + "/help_toc.xml");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(c.toc);
        f.close();
        // Forgets the boxes of the case before, so that the count of one below belongs to this
        // file alone.
        platform::seam::clear();
        const int before = w->tvHelp->topLevelItemCount();
        EXPECT_FALSE(w->LoadTocFile(f.fileName(), folder));
        EXPECT_EQ(platform::seam::shownBoxes().size(), 1);
        // The book's root stays in the tree although the load returned false. Entries read before
        // the bad one stay too: in the level jump, "a" is kept, "b" skips from level 1 to 3, and
        // "c" is not reached.
        ASSERT_EQ(w->tvHelp->topLevelItemCount(), before + 1);
        QStringList loaded;
        QTreeWidgetItem *book = w->tvHelp->topLevelItem(before);
        loaded << book->text(0);
        for (int i = 0; i < book->childCount(); ++i)
            loaded << "  " + book->child(i)->text(0);
        EXPECT_EQ(loaded.join('|'), QString::fromUtf8(c.tree));
    }

    // A large contents file loads whole.
    QByteArray big = "<toc title=\"大\">";
    // The sections need different names, s0 to s9999, because section keys must be unique. The
    // pages can all be called "p", since pages are not held to that rule. This makes 20000
    // entries, with half of them directly under the book.
    for (int i = 0; i < 10000; ++i)
        big += "<entry1 name=\"s" + QByteArray::number(i) + "\"/><entry2 name=\"p\" href=\"p.htm\"/>";
    big += "</toc>";
    const QString folder = program.filePath("big");
    QDir().mkpath(folder);
    QFile f(folder + "/help_toc.xml");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(big);
    f.close();
    EXPECT_TRUE(w->LoadTocFile(f.fileName(), folder));
    EXPECT_EQ(w->tvHelp->topLevelItem(w->tvHelp->topLevelItemCount() - 1)->childCount(), 10000);
}

// Help for another module and a folder without a contents file both count as no help. The viewer
// still opens, with an empty tree and one message.
TEST_F(HelpViewer, NoHelpAndThePanes)
{
    write("cshelp.tarvex.cf1/a/help_toc.xml", "<toc title=\"别的模块\"><entry1 name=\"x\"/></toc>");
    write("cshelp.tarvex.ze1/empty/readme.txt", "");
    open();
    EXPECT_EQ(boxTexts(), QStringList({"没有找到相关帮助文档！"}));
    EXPECT_EQ(platform::seam::shownBoxes()[0].title, "提示");
    EXPECT_EQ(w->tvHelp->topLevelItemCount(), 0);

    // "目录" hides and shows the contents; the close image hides them too.
    EXPECT_TRUE(w->tvHelp->isVisible());
    w->action("Cata")->trigger();
    EXPECT_FALSE(w->tvHelp->isVisible());
    EXPECT_FALSE(w->picHead->isVisible());
    EXPECT_EQ(w->action("Cata")->toolTip(), "显示目录");
    w->action("Cata")->trigger();
    EXPECT_TRUE(w->tvHelp->isVisible());
    EXPECT_EQ(w->action("Cata")->toolTip(), "隐藏目录");
    // Closing by the image must also uncheck the action, or the next trigger would switch the
    // wrong way.
    w->imgClose_Click();
    EXPECT_FALSE(w->tvHelp->isVisible());
    EXPECT_FALSE(w->action("Cata")->isChecked());

    // The window is never narrower than 3000 twips.
    w->resize(80, 400);
    EXPECT_EQ(w->width(), frmHelp::kMinWidthPixels);
}
}
