/*
 * Runs the dialog that edits the start and length pairs by which a reader barcode is cut.
 * ShowBarReadRule fills the window from the rule globals of basLTFunc, and from then on the list
 * rows are the working copy. rowText lays each row out in fixed columns, which renumber and
 * cmdOK_Click cut apart again by the same widths. OK stores the segment file first, then the two
 * settings, and only then changes the globals and reloads the rule; when the settings fail it goes
 * back to the old file.
 */
#include "settings/frmBarReadRule.h"
#include "controls/inputhelpers.h"

#include "circ/barreadrule.h"
#include "platform/gbk.h"
#include "dialogs/windowkit.h"
#include "platform/settingsstore.h"
#include "runtime/basLibCommon.h"
#include "dialogs/dialogutil.h"
#include "runtime/raisederror.h"

#include <QCheckBox>
#include <QFile>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSaveFile>
#include <QVBoxLayout>

using namespace basLibCommon;

namespace {
// Column widths of a list row: the number fills characters 0 to 9, the start 10 to 23, and the
// length follows from 24. Writing and cutting of rows both rely on them.
constexpr int kNumberWidth = 10;
constexpr int kStartWidth = 14;
constexpr int kLargest = 32767;  // the applier reads positions as 16-bit whole numbers

// A position or length the applier can use: ASCII digits only, from 1 to kLargest.
bool isSegmentNumber(const QString &text)
{
    if (text.isEmpty())
        return false;
    // toInt alone would also take a sign, as in "+5", so each character is checked first.
    for (QChar c : text)
        if (c < u'0' || c > u'9')
            return false;
    bool ok = false;
    const int v = text.toInt(&ok);
    // ok is false for a number too large for an int; the range then refuses 0 and 32768.
    return ok && v >= 1 && v <= kLargest;
}

QString ruleFilePath()
{
    return LocalPath(GetSysInfo(14).toString() + QStringLiteral("LT\\BarReadRule.ini"));
}
}

frmBarReadRule::frmBarReadRule(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmBarReadRule"));
    setWindowTitle(QStringLiteral("读者条码读取规则"));

    fraType = new QGroupBox(QStringLiteral("读者条码读取规则"), this);
    fraType->setObjectName(QStringLiteral("fraType"));
    optType << new QRadioButton(QStringLiteral("按起始位置及长度读取"), fraType)
            << new QRadioButton(QStringLiteral("按分隔符读取"), fraType);
    optType[0]->setObjectName(QStringLiteral("optType_0"));
    optType[1]->setObjectName(QStringLiteral("optType_1"));
    // Only a starting state: Form_Load sets the kind from the globals before the window is shown.
    optType[1]->setChecked(true);
    chkBarReadRule = new QCheckBox(QStringLiteral("使用读者条码读取规则"), fraType);
    chkBarReadRule->setObjectName(QStringLiteral("chkBarReadRule"));
    auto *typeBox = new QVBoxLayout(fraType);
    typeBox->addWidget(optType[0]);
    typeBox->addWidget(optType[1]);
    typeBox->addWidget(chkBarReadRule);

    const char *const titles[] = {"起始位置：", "截取长度：", "序号      起始位置      截取长度"};
    for (int i = 0; i < 3; ++i) {
        lblTitle << new QLabel(QString::fromUtf8(titles[i]), this);
        lblTitle[i]->setObjectName(QStringLiteral("lblTitle_%1").arg(i));
    }
    txtStart = new QLineEdit(this);
    txtStart->setObjectName(QStringLiteral("txtStart"));
    txtLength = new QLineEdit(this);
    txtLength->setObjectName(QStringLiteral("txtLength"));
    for (QLineEdit *place : {txtStart, txtLength})
        basLibCommon::DeclareBox(place, basLibCommon::BoxTakes::Number);
    lstContent = new QListWidget(this);
    lstContent->setObjectName(QStringLiteral("lstContent"));
    // The columns are made with blanks, so they line up only in a font of equal character widths.
    // The header label gets the same font.
    QFont mono = lstContent->font();
    mono.setStyleHint(QFont::TypeWriter);
    mono.setFamily(QStringLiteral("monospace"));
    lstContent->setFont(mono);
    lblTitle[2]->setFont(mono);

    auto button = [this](const char *caption, const char *name) {
        return dialogs::plainButton(QString::fromUtf8(caption), this, QLatin1String(name));
    };
    cmdNew = button("新增(&N)", "cmdNew");
    cmdDelete = button("删除(&D)", "cmdDelete");
    cmdOK = button("确定(&O)", "cmdOK");
    cmdCancel = button("退出(&Q)", "cmdCancel");

    auto *inputs = new QGridLayout;
    inputs->addWidget(lblTitle[0], 0, 0);
    inputs->addWidget(txtStart, 0, 1);
    inputs->addWidget(lblTitle[1], 1, 0);
    inputs->addWidget(txtLength, 1, 1);
    inputs->addWidget(cmdNew, 0, 2);
    inputs->addWidget(cmdDelete, 1, 2);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    auto *main = new QVBoxLayout(this);
    main->addWidget(fraType);
    main->addLayout(inputs);
    main->addWidget(lblTitle[2]);
    main->addWidget(lstContent, 1);
    main->addLayout(buttons);
    resize(420, 420);
    // Tab row by row: each button after the box it stands beside, then the list
    const QList<QWidget *> rows{txtStart, cmdNew, txtLength, cmdDelete, lstContent};
    dialogs::tabChain(rows);

    connect(cmdNew, &QPushButton::clicked, this, [this] { cmdNew_Click(); });
    connect(cmdDelete, &QPushButton::clicked, this, [this] { cmdDelete_Click(); });
    connect(cmdOK, &QPushButton::clicked, this, [this] { cmdOK_Click(); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { reject(); });
}

QString frmBarReadRule::rowText(int number, const QString &start, const QString &length)
{
    // Segment 3 with start 5 and length 8 becomes "03", eight blanks, "5", thirteen blanks, "8".
    // leftJustified pads but does not cut, so a start longer than its column would push the length
    // out of place; callers check that beforehand.
    return QStringLiteral("%1").arg(number, 2, 10, QLatin1Char('0')).leftJustified(kNumberWidth)
        + start.leftJustified(kStartWidth) + length;
}

void frmBarReadRule::Form_Load()
{
    // A true global means by position, which is button 0.
    optType[basLTFunc::gblnBarReadRuleType ? 0 : 1]->setChecked(true);
    chkBarReadRule->setChecked(basLTFunc::gintBarReadRuleUsed == 1);
    lstContent->clear();
    int n = 0;
    for (const basLTFunc::BarReadSegment &s : basLTFunc::gvarBarReadRule) {
        if (s.start.size() > kStartWidth)
            break;  // a start that does not fit its column ends the list here
        lstContent->addItem(rowText(++n, s.start, s.length));
    }
}

void frmBarReadRule::cmdNew_Click()
{
    const QString start = txtStart->text().trimmed();
    const QString length = txtLength->text().trimmed();
    // A press with either box empty is passed over without a message.
    if (start.isEmpty() || length.isEmpty())
        return;
    // the applier fails at every scan on a segment that is no whole number
    if (start.size() > kStartWidth || !isSegmentNumber(start) || !isSegmentNumber(length)) {
        // Leading zeros pass isSegmentNumber, so the start's width is checked apart from its
        // value: fifteen characters ending in 5 are refused although the number is 5.
        ShowMsg(QStringLiteral("E起始位置和截取长度必须为正整数!"));
        return;
    }
    lstContent->addItem(rowText(lstContent->count() + 1, start, length));
}

void frmBarReadRule::renumber()
{
    for (int i = 0; i < lstContent->count(); ++i) {
        const QString text = lstContent->item(i)->text();
        // Only the number column is rewritten; start and length are carried over as they stand.
        lstContent->item(i)->setText(QStringLiteral("%1").arg(i + 1, 2, 10, QLatin1Char('0')).leftJustified(kNumberWidth)
                                     + text.mid(kNumberWidth));
    }
}

void frmBarReadRule::cmdDelete_Click()
{
    const int row = lstContent->currentRow();
    // The current row can be one that is not selected, so both are asked for before a row is
    // dropped.
    if (row < 0 || !lstContent->item(row)->isSelected())
        return;
    // takeItem hands the item's ownership to the caller, hence the delete.
    delete lstContent->takeItem(row);
    // The list makes a neighbour current after a removal. Clearing it means the next delete needs
    // a fresh choice.
    lstContent->setCurrentRow(-1);
    renumber();
}

void frmBarReadRule::cmdOK_Click()
{
    // the segments first: a rule kind stored without its segments would cut codes the old way
    QByteArray bytes;
    for (int i = 0; i < lstContent->count(); ++i) {
        // Each row becomes one line of start, comma, length: the row with start 5 and length 8 is
        // stored as "5,8". The row number is not stored, since the line order carries it.
        const QString text = lstContent->item(i)->text();
        bytes += platform::toGbk(text.mid(kNumberWidth, kStartWidth).trimmed() + u','
                                 + text.mid(kNumberWidth + kStartWidth).trimmed())
            + "\r\n";
    }
    // what the file held, to put back when the kind cannot be stored beside the new segments
    QFile before(ruleFilePath());
    const bool existed = before.exists();
    QByteArray oldBytes;
    // known is false when the file is there but cannot be read. Its old content is then not
    // available, and the failure path below leaves the file alone.
    const bool known = !existed || before.open(QIODevice::ReadOnly);
    if (existed && known)
        oldBytes = before.readAll();
    // Closed before the save, because Windows may refuse to replace a file that is still open.
    before.close();
    const auto writeFile = [](const QByteArray &content, QString *why) {
        // QSaveFile writes beside the target and replaces it only in commit, so a failed write
        // leaves the old file whole.
        QSaveFile file(ruleFilePath());
        if (file.open(QIODevice::WriteOnly) && file.write(content) == content.size() && file.commit())
            return true;
        if (why)
            *why = file.errorString();
        return false;
    };
    QString why;
    if (!writeFile(bytes, &why)) {
        ShowMsg(QStringLiteral("E读者条码读取规则文件保存失败: ") + why);
        // The window stays open with its rows, and neither settings nor globals have been touched.
        return;
    }
    const bool byPosition = optType[0]->isChecked();
    const int used = chkBarReadRule->isChecked() ? 1 : 0;
    const bool stored =
        platform::SaveSetting(QStringLiteral("LT"), QStringLiteral("BarReadRule"), QStringLiteral("Type"),
                              byPosition ? QStringLiteral("True") : QStringLiteral("False"))
        && platform::SaveSetting(QStringLiteral("LT"), QStringLiteral("BarReadRule"), QStringLiteral("Used"),
                                 QString::number(used));
    if (!stored) {
        // the desk goes on with the rule it had, at the next login too; OK can be pressed again
        if (existed && known)
            writeFile(oldBytes, nullptr);
        else if (!existed)
            QFile::remove(ruleFilePath());
        ShowMsg(QStringLiteral("E读者条码读取规则的类型和启用设置保存失败!"));
        return;
    }
    // The globals follow only after file and settings are stored, so scans do not use a rule that
    // failed to save.
    basLTFunc::gblnBarReadRuleType = byPosition;
    basLTFunc::gintBarReadRuleUsed = used;
    basLTFunc::LoadBarReadRule();
    accept();
}

namespace settings {

void ShowBarReadRule(QWidget *owner)
{
    frmBarReadRule *w = frmBarReadRule::instance();
    // Each showing starts from the globals, so rows left over from a cancelled edit do not come
    // back.
    w->Form_Load();
    dialogs::runOwned(w, owner);
    UnloadForm(w);
}
}
