#pragma once
// The help viewer: the contents of the module's help books below "<program folder>help" on the left,
// the chosen page on the right, with back, forward, contents on and off, and printing.
#include <QHash>
#include <QMainWindow>
#include <QVector>

class QAction;
class QLabel;
class QSplitter;
class QTabWidget;
class QToolBar;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;
class WebBrowser;

class frmHelp : public QMainWindow
{
    Q_OBJECT
public:
    // Loads the window for the module: caption, contents, then the start page.
    explicit frmHelp(const QString &moduleId, QWidget *parent = nullptr);

    QString m_strModuleID;
    // Where "Print" prints: the default printer, or a PDF file when set.
    QString m_printFile;

    static QString SetHelpCaption(const QString &moduleId);
    static bool IsModuleHelpFolder(const QString &folderName, const QString &moduleId);
    // The start page's address, from the key StartPage of section Help in help\help.ini.
    static QString StartPage();
    void LoadModuleHelp();
    bool LoadTocFile(const QString &tocFile, const QString &bookFolder);
    void ArrangePanes(int x);

    void tbStandard_ButtonClick(const QString &key);
    void tvHelp_NodeClick(QTreeWidgetItem *node);
    void imgClose_Click();

    QToolBar *tbStandard;
    QTabWidget *tbsHelp;
    QWidget *picHead;
    QToolButton *imgClose;
    QTreeWidget *tvHelp;
    QSplitter *picBack;
    WebBrowser *wbHelp;
    QAction *action(const QString &key) const;

    // The smallest width the window takes, 3000 twips.
    static constexpr int kMinWidthPixels = 200;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QString addTocNode(const QString &parentKey, const QString &elementName, const QString &name,
                       const QString *href, const QString &bookFolder);

    QHash<QString, QTreeWidgetItem *> m_nodes;
    int m_splitter = 2500;
};
