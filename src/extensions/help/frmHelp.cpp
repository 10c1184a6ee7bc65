/*
 * Shows one module's help, with a contents tree on the left and a browser on the right. The
 * constructor builds the widgets, then LoadModuleHelp finds the module's folder and LoadTocFile
 * turns each book's help_toc.xml into tree nodes through addTocNode. Page nodes carry a file path,
 * which a click sends to the browser. m_nodes maps keys to the book and section nodes of all books
 * together, and m_splitter holds the width of the contents pane in twips. The widgets have to
 * exist before loading and arranging begin.
 */
#include "extensions/help/frmHelp.h"

#include "controls/webbrowser.h"
#include "desk/librarymodules.h"
#include "platform/modal.h"
#include "runtime/basLibCommon.h"
#include "runtime/cProfile.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QResizeEvent>
#include <QSplitter>
#include <QStyle>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QUrl>
#include <QVBoxLayout>

namespace {
// Pane widths are kept in twips and turned into pixels only for the splitter: 2500 twips make 166
// pixels, the fraction dropped.
constexpr int kTwipsPerPixel = 15;
constexpr int TagRole = Qt::UserRole;

// A contents entry that cannot be placed: reported centrally, and the book stops there.
struct TocError {
    QString text;
};

// A page path that stays inside its book: relative, no "..", no drive.
bool isBookPath(const QString &href)
{
    // Backslashes are turned first, so that "..\x.htm" is caught as well. "a/../b.htm" is refused
    // although it would end up inside the book, while "a/b..c.htm" passes, as only a whole part
    // equal to ".." counts.
    const QString path = QString(href).replace(u'\\', u'/');
    if (path.isEmpty() || path.startsWith(u'/') || path.contains(u':'))
        return false;
    for (const QString &part : path.split(u'/'))
        if (part == u"..")
            return false;
    return true;
}
}

frmHelp::frmHelp(const QString &moduleId, QWidget *parent) : QMainWindow(parent, Qt::Window), m_strModuleID(moduleId)
{
    setObjectName(QStringLiteral("frmHelp"));
    setAttribute(Qt::WA_DeleteOnClose);
    setMinimumWidth(kMinWidthPixels);
    resize(900, 640);

    tbStandard = addToolBar(QStringLiteral("tbStandard"));
    tbStandard->setMovable(false);
    const struct { const char *key, *text; QStyle::StandardPixmap icon; } buttons[] = {
        {"Prev", "历史记录回退", QStyle::SP_ArrowBack}, {"Next", "历史记录前进", QStyle::SP_ArrowForward},
        {"Cata", "目录", QStyle::SP_FileDialogListView}, {"Search", "查找", QStyle::SP_FileDialogContentsView},
        {"Print", "打印", QStyle::SP_DialogSaveButton},   {"Upgrade", "检查更新", QStyle::SP_BrowserReload}};
    for (const auto &b : buttons) {
        QAction *a = tbStandard->addAction(style()->standardIcon(b.icon), QString::fromUtf8(b.text));
        a->setObjectName(QString::fromLatin1(b.key));
        const QString key = QString::fromLatin1(b.key);
        connect(a, &QAction::triggered, this, [this, key] { tbStandard_ButtonClick(key); });
    }
    action(QStringLiteral("Cata"))->setCheckable(true);
    action(QStringLiteral("Cata"))->setChecked(true);
    action(QStringLiteral("Cata"))->setToolTip(QStringLiteral("隐藏目录"));
    action(QStringLiteral("Prev"))->setEnabled(false);
    action(QStringLiteral("Next"))->setEnabled(false);

    tbsHelp = new QTabWidget;
    tbsHelp->setObjectName(QStringLiteral("tbsHelp"));
    picBack = new QSplitter;
    picBack->setChildrenCollapsible(true);
    auto *contents = new QWidget;
    auto *contentsLayout = new QVBoxLayout(contents);
    contentsLayout->setContentsMargins(0, 0, 0, 0);
    picHead = new QWidget;
    picHead->setObjectName(QStringLiteral("picHead"));
    auto *head = new QHBoxLayout(picHead);
    head->setContentsMargins(4, 2, 4, 2);
    head->addWidget(new QLabel(QStringLiteral("目录")), 1);
    imgClose = new QToolButton;
    imgClose->setIcon(style()->standardIcon(QStyle::SP_TitleBarCloseButton));
    imgClose->setAutoRaise(true);
    connect(imgClose, &QToolButton::clicked, this, &frmHelp::imgClose_Click);
    head->addWidget(imgClose);
    contentsLayout->addWidget(picHead);
    tvHelp = new QTreeWidget;
    tvHelp->setObjectName(QStringLiteral("tvHelp"));
    tvHelp->setHeaderHidden(true);
    connect(tvHelp, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem *node) { tvHelp_NodeClick(node); });
    connect(tvHelp, &QTreeWidget::itemExpanded, this,
            [this](QTreeWidgetItem *n) { n->setIcon(0, style()->standardIcon(QStyle::SP_DirOpenIcon)); });
    connect(tvHelp, &QTreeWidget::itemCollapsed, this,
            [this](QTreeWidgetItem *n) { n->setIcon(0, style()->standardIcon(QStyle::SP_DirClosedIcon)); });
    contentsLayout->addWidget(tvHelp, 1);
    picBack->addWidget(contents);
    wbHelp = new WebBrowser;
    connect(wbHelp, &WebBrowser::CommandStateChange, this, [this](bool back, bool forward) {
        action(QStringLiteral("Prev"))->setEnabled(back);
        action(QStringLiteral("Next"))->setEnabled(forward);
    });
    picBack->addWidget(wbHelp);
    picBack->setStretchFactor(1, 1);
    tbsHelp->addTab(picBack, QStringLiteral("帮助"));
    setCentralWidget(tbsHelp);

    setWindowTitle(SetHelpCaption(m_strModuleID));
    LoadModuleHelp();
    ArrangePanes(m_splitter);
    const QString start = StartPage();
    if (!start.isEmpty())
        wbHelp->Navigate(start);
}

// Finds a button by the object name it was given in the constructor. An unknown key gives null, so
// callers must pass a key from the table there.
QAction *frmHelp::action(const QString &key) const { return tbStandard->findChild<QAction *>(key); }

QString frmHelp::SetHelpCaption(const QString &moduleId)
{
    for (int module = 0; module < 10; ++module)
        if (moduleId.compare(desk::LibraryModuleCode(module), Qt::CaseInsensitive) == 0)
            return QStringLiteral("澄枢帮助【") + desk::LibraryModuleName(module) + QStringLiteral("】");
    return QStringLiteral("澄枢帮助");
}

bool frmHelp::IsModuleHelpFolder(const QString &folderName, const QString &moduleId)
{
    // The name must have exactly three parts between dots, so a further dot, as in an added
    // suffix, makes it no match.
    const QStringList parts = folderName.split(u'.');
    return parts.size() == 3 && parts[0].compare(QLatin1String("cshelp"), Qt::CaseInsensitive) == 0
        && parts[1].compare(QLatin1String("tarvex"), Qt::CaseInsensitive) == 0
        && parts[2].compare(moduleId, Qt::CaseInsensitive) == 0;
}

QString frmHelp::StartPage()
{
    cProfile ini;
    if (!ini.ReadFile(basLibCommon::gstrPath[0] + QStringLiteral("help/help.ini")))
        return {};
    const QString address = ini.GetValues(QStringLiteral("Help"), QStringLiteral("StartPage"), QString()).trimmed();
    // QUrl gives the scheme in lower case, so an address typed with "HTTPS" passes too. Other
    // schemes and a bare host name give an empty string, and the constructor then opens no page.
    const QString scheme = QUrl(address).scheme();
    return scheme == u"http" || scheme == u"https" ? address : QString();
}

void frmHelp::LoadModuleHelp()
{
    bool found = false;
    const QDir root(basLibCommon::gstrPath[0] + QStringLiteral("help"));
    // Sorted by name, so "the first one found" is the same on every machine.
    for (const QString &folder : root.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
        if (!IsModuleHelpFolder(folder, m_strModuleID))
            continue;
        const QDir module(root.filePath(folder));
        for (const QString &book : module.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
            const QString toc = module.filePath(book) + QStringLiteral("/help_toc.xml");
            if (QFile::exists(toc) && LoadTocFile(toc, module.filePath(book)))
                found = true;
        }
        // Only the first matching folder counts, even when no book in it could be loaded.
        break;
    }
    if (!found) {
        platform::MessageBoxRequest box;
        box.title = QStringLiteral("提示");
        box.text = QStringLiteral("没有找到相关帮助文档！");
        box.icon = platform::BoxIcon::Information;
        platform::messageBox(box);
    }
}

bool frmHelp::LoadTocFile(const QString &tocFile, const QString &bookFolder)
{
    QFile file(tocFile);
    QDomDocument doc;
    if (!file.open(QIODevice::ReadOnly) || !doc.setContent(&file))
        return true;
    const QDomElement root = doc.documentElement();
    const QString title = root.attribute(QStringLiteral("title"));
    try {
        const QString bookKey = QStringLiteral("K") + title;
        // m_nodes spans all books, so a second book with the same title is refused.
        if (m_nodes.contains(bookKey))
            throw TocError{QStringLiteral("关键字不唯一: ") + bookKey};
        auto *book = new QTreeWidgetItem(tvHelp, QStringList{title});
        book->setIcon(0, style()->standardIcon(QStyle::SP_DirClosedIcon));
        m_nodes.insert(bookKey, book);
        // Element n is the key of the latest entry at depth n, with the book at 0. After a first
        // level1 section the list holds two keys, so a level2 entry may follow, but a level3 one
        // fails because 3 is greater than 2. A page leaves an empty key in its place, so nothing
        // can hang below it.
        QStringList levels{bookKey};
        // Repainting is off while the nodes are added; both ways out must turn it on again, or the
        // tree stays frozen.
        tvHelp->setUpdatesEnabled(false);
        for (QDomElement e = root.firstChildElement(); !e.isNull(); e = e.nextSiblingElement()) {
            bool ok = false;
            // The number starts at the sixth character of the tag: "level2" gives 2, and a tag
            // without a number there stops the book.
            const int level = e.tagName().mid(5).toInt(&ok);
            if (!ok)
                throw TocError{QStringLiteral("类型不匹配: ") + e.tagName()};
            if (level < 1 || level > levels.size() || levels.at(level - 1).isEmpty())
                throw TocError{QStringLiteral("无效的目录层次: ") + e.tagName()};
            const QString href = e.attribute(QStringLiteral("href"));
            // A null pointer tells a section from a page. An empty href attribute still means a
            // page, which isBookPath then rejects.
            const QString key = addTocNode(levels.at(level - 1), e.tagName(), e.attribute(QStringLiteral("name")),
                                           e.hasAttribute(QStringLiteral("href")) ? &href : nullptr, bookFolder);
            if (level == levels.size())
                levels.append(key);
            else
                levels[level] = key;
        }
        tvHelp->setUpdatesEnabled(true);
    } catch (const TocError &error) {
        // Nodes added before the error stay in the tree, and LoadModuleHelp goes on with the next
        // book.
        tvHelp->setUpdatesEnabled(true);
        basLibCommon::RuntimeError raised;
        raised.Number = 35602;
        raised.Description = error.text;
        raised.Source = QStringLiteral("frmHelp");
        basLibCommon::ReportRuntimeError(raised);
        return false;
    }
    return true;
}

QString frmHelp::addTocNode(const QString &parentKey, const QString &elementName, const QString &name,
                            const QString *href, const QString &bookFolder)
{
    QTreeWidgetItem *parent = m_nodes.value(parentKey);
    if (href) {
        // A page that would lie outside its book is left out.
        if (isBookPath(*href)) {
            auto *page = new QTreeWidgetItem(parent, QStringList{name});
            page->setIcon(0, style()->standardIcon(QStyle::SP_FileIcon));
            page->setData(0, TagRole, bookFolder + u'/' + QString(*href).replace(u'\\', u'/'));
        }
        return {};
    }
    // Pages have no key, so their names may repeat. Section keys join tag and name, as in
    // "Tlevel1Intro", so two sections with the same tag and name collide, even under different
    // parents or in different books.
    const QString key = QStringLiteral("T") + elementName + name;
    if (m_nodes.contains(key))
        throw TocError{QStringLiteral("关键字不唯一: ") + key};
    auto *section = new QTreeWidgetItem(parent, QStringList{name});
    section->setIcon(0, style()->standardIcon(QStyle::SP_DirClosedIcon));
    m_nodes.insert(key, section);
    return key;
}

void frmHelp::tvHelp_NodeClick(QTreeWidgetItem *node)
{
    // Books and sections carry no path, so a click on them opens nothing.
    const QString tag = node ? node->data(0, TagRole).toString() : QString();
    if (!tag.isEmpty())
        wbHelp->Navigate(QUrl::fromLocalFile(tag).toString());
}

void frmHelp::ArrangePanes(int x)
{
    const int total = picBack->width();
    // The limit leaves the right pane 1500 twips, or 100 pixels: at a width of 900 pixels it is
    // 13500 - 1500 = 12000 twips, or 800 pixels. The inner qMax keeps the upper bound from falling
    // below 0 in a narrow window.
    x = qBound(0, x, qMax(0, total * kTwipsPerPixel - 1500));
    m_splitter = x;
    const int left = x / kTwipsPerPixel;
    picBack->setSizes({left, qMax(0, total - left)});
}

void frmHelp::tbStandard_ButtonClick(const QString &key)
{
    if (key == u"Prev") {
        wbHelp->GoBack();
    } else if (key == u"Next") {
        wbHelp->GoForward();
    } else if (key == u"Print") {
        wbHelp->PrintPage(m_printFile);
    } else if (key == u"Cata") {
        QAction *cata = action(key);
        // A checkable action has changed its state before triggered is sent, so this is the new
        // state.
        const bool shown = cata->isChecked();
        picHead->setVisible(shown);
        tvHelp->setVisible(shown);
        cata->setToolTip(shown ? QStringLiteral("隐藏目录") : QStringLiteral("显示目录"));
        ArrangePanes(shown ? 2500 : 0);
    }
}

void frmHelp::imgClose_Click()
{
    QAction *cata = action(QStringLiteral("Cata"));
    // setChecked does not send triggered, so tbStandard_ButtonClick does not run and its steps are
    // repeated here; the two must be changed together.
    cata->setChecked(false);
    cata->setToolTip(QStringLiteral("显示目录"));
    picHead->setVisible(false);
    tvHelp->setVisible(false);
    ArrangePanes(0);
}

void frmHelp::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    // ArrangePanes stores the clamped width, so running it at a minimised size could lose the
    // width to come back to.
    if (isMinimized())
        return;
    ArrangePanes(m_splitter);
}
