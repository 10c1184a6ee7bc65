#include "extensions/packages/packagewindow.h"
#include "extensions/packages/cUnzip.h"
#include "platform/modal.h"

#include <QAction>
#include <QLabel>
#include <QSizeGrip>
#include <QTimer>
#include <QToolBar>
#include <QTreeWidget>

PackageWindow::PackageWindow(QWidget *owner, const QString &name, const QString &title)
    : QWidget(owner, Qt::Window)
{
    setObjectName(name);
    setWindowTitle(title);
    setAttribute(Qt::WA_DeleteOnClose);
    if (owner)
        setWindowIcon(owner->windowIcon());
    resize(7200 / 15, 5400 / 15);
}

void PackageWindow::buildToolbar(std::initializer_list<ToolButton> buttons)
{
    tbStandard = new QToolBar(this);
    tbStandard->setObjectName(QStringLiteral("tbStandard"));
    tbStandard->setIconSize(QSize(24, 24));
    tbStandard->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    for (const ToolButton &b : buttons) {
        const QString key = QLatin1String(b.key);
        QAction *a = tbStandard->addAction(style()->standardIcon(b.icon), QString::fromUtf8(b.caption));
        a->setObjectName(key);
        connect(a, &QAction::triggered, this, [this, key] { tbStandard_ButtonClick(key); });
        m_buttons.insert(key, a);
    }
}

void PackageWindow::buildTree()
{
    tvTree = new QTreeWidget(this);
    tvTree->setObjectName(QStringLiteral("tvTree"));
    tvTree->setHeaderHidden(true);
    tvTree->setRootIsDecorated(false);
    tvTree->setIconSize(QSize(24, 24));
    connect(tvTree, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem *node) { tvTree_NodeClick(node); });
}

void PackageWindow::buildBusyStrip()
{
    picProcess = new QWidget(tvTree->viewport());
    picProcess->setObjectName(QStringLiteral("picProcess"));
    picProcess->setGeometry(420 / 15, 75 / 15, 2400 / 15, 16);
    QList<QLabel *> ends;
    for (const char *end : {"imgProcessLeft", "imgProcessRight"}) {
        auto *piece = new QLabel(picProcess);
        piece->setObjectName(QLatin1String(end));
        piece->setGeometry(ends.isEmpty() ? 0 : picProcess->width() - 4, 0, 4, 16);
        piece->setStyleSheet(QStringLiteral("background: palette(mid)"));
        ends << piece;
    }
    imgProcess = new QLabel(picProcess);
    imgProcess->setObjectName(QStringLiteral("imgProcess"));
    imgProcess->setGeometry(0, 2, 30, 12);
    imgProcess->setStyleSheet(QStringLiteral("background: palette(highlight)"));
    imgProcess->hide();
    for (QLabel *end : ends)
        end->raise();
    picProcess->hide();
    tmProcess = new QTimer(this);
    tmProcess->setObjectName(QStringLiteral("tmProcess"));
    connect(tmProcess, &QTimer::timeout, this, &PackageWindow::tmProcess_Timer);

    m_corner = new QSizeGrip(this);
    m_corner->setObjectName(QStringLiteral("imgCorner"));

    m_cUnzip = new cUnzip;
    m_cUnzip->setParent(this);
}

void PackageWindow::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (!isMinimized() && m_corner)
        m_corner->move(width() - m_corner->sizeHint().width(), height() - m_corner->sizeHint().height());
}

QString PackageWindow::nodeKey(const QTreeWidgetItem *node)
{
    return node ? node->data(0, kKeyRole).toString() : QString();
}

QString PackageWindow::imageKey(const QTreeWidgetItem *node)
{
    return node ? node->data(0, kImageRole).toString() : QString();
}

void PackageWindow::setNodeImage(QTreeWidgetItem *node, const QString &key)
{
    const QString used = m_images.contains(key) ? key : QStringLiteral("Default");
    node->setData(0, kImageRole, used);
    node->setIcon(0, m_images.value(used));
}

void PackageWindow::ShowProgress()
{
    auto *busy = new QTreeWidgetItem;
    busy->setData(0, kKeyRole, QStringLiteral("Default"));
    setNodeImage(busy, QStringLiteral("Default"));
    tvTree->insertTopLevelItem(0, busy);
    picProcess->show();
    tmProcess->setInterval(20);
    imgProcess->show();
    tmProcess->start();
}

void PackageWindow::HideProgress()
{
    picProcess->hide();
    imgProcess->hide();
    tmProcess->stop();
    for (int i = tvTree->topLevelItemCount() - 1; i >= 0; --i)
        if (nodeKey(tvTree->topLevelItem(i)) == QLatin1String("Default"))
            delete tvTree->takeTopLevelItem(i);
}

void PackageWindow::tmProcess_Timer()
{
    if (imgProcess->x() > picProcess->width() - 100 / 15)
        imgProcess->move(-200 / 15, imgProcess->y());
    else
        imgProcess->move(imgProcess->x() + 1, imgProcess->y());
}

int PackageWindow::box(const QString &title, const QString &text, platform::BoxIcon icon, bool okCancel)
{
    platform::MessageBoxRequest request;
    request.title = title;
    request.text = text;
    request.icon = icon;
    request.okCancel = okCancel;
    return platform::messageBox(request);
}
