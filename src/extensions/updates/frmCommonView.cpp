/*
 * Shows one document read-only in a modal window of fixed size and prints it when asked. Show
 * builds the window on the stack, loads the file and runs it, so the window and its printer last
 * for one showing. Printing takes the document straight from the box, so nothing is read from disk
 * again.
 */
#include "extensions/updates/frmCommonView.h"
#include "controls/legacycontrol.h"
#include "extensions/updates/printrichtext.h"
#include "extensions/updates/rtfreader.h"
#include "platform/modal.h"
#include "runtime/basLibCommon.h"

#include <QFile>
#include <QPushButton>
#include <QTextEdit>

using controls::twipsToPx;

frmCommonView::frmCommonView(QWidget *parent) : QDialog(parent)
{
    // Themes find a window and its controls by these object names, so renaming one cuts it off
    // from them.
    setObjectName(QStringLiteral("frmCommonView"));
    setWindowTitle(QStringLiteral("Tarvex 最终用户许可协议"));
    setFixedSize(twipsToPx(4695), twipsToPx(5280));
    rtxtLicense = new QTextEdit(this);
    rtxtLicense->setObjectName(QStringLiteral("rtxtLicense"));
    rtxtLicense->setReadOnly(true);
    rtxtLicense->setStyleSheet(QStringLiteral("QTextEdit { background: white; }"));
    rtxtLicense->setGeometry(twipsToPx(60), twipsToPx(75), twipsToPx(4590), twipsToPx(4755));
    cmdPrint = new QPushButton(QStringLiteral("打印(&P)"), this);
    cmdPrint->setObjectName(QStringLiteral("cmdPrint"));
    cmdPrint->setGeometry(twipsToPx(60), twipsToPx(4905), twipsToPx(1035), twipsToPx(300));
    cmdOk = new QPushButton(QStringLiteral("确定"), this);
    cmdOk->setObjectName(QStringLiteral("cmdOk"));
    // The right edge, 3615 + 1035 = 4650, meets that of the text box, 60 + 4590. With no layout to
    // keep them together, the two must be changed as a pair.
    cmdOk->setGeometry(twipsToPx(3615), twipsToPx(4905), twipsToPx(1035), twipsToPx(300));
    cmdOk->setDefault(true);
    connect(cmdPrint, &QPushButton::clicked, this, [this] { cmdPrint_Click(); });
    connect(cmdOk, &QPushButton::clicked, this, [this] { cmdOK_Click(); });
}

void frmCommonView::LoadTextFile(const QString &path)
{
    if (path.isEmpty())
        return;
    QFile file(basLibCommon::LocalPath(path));
    if (!file.open(QIODevice::ReadOnly))
        return;
    const QByteArray bytes = file.readAll();
    // readAll returns whatever it got before an error, so the error state is tested before the
    // document is touched; otherwise half a text could be shown as the whole.
    if (file.error() != QFileDevice::NoError)
        return;
    updates::loadTextBytes(bytes, *rtxtLicense->document());
}

void frmCommonView::Show(const QString &path, QWidget *parent)
{
    frmCommonView w(parent);
    w.LoadTextFile(path);
    platform::runModal(&w);
}

void frmCommonView::cmdPrint_Click()
{
    if (!mUtility::PrintRichText(*rtxtLicense->document(), m_printer, 1400, 1400, 1400, 1400, windowTitle(), QString()))
        basLibCommon::ShowMsg(QStringLiteral("E打印失败，请检查打印机。"));
}

void frmCommonView::cmdOK_Click() { accept(); }
