/*
 * Lets the user stage circulation log files, list the staged rows for a period, then check,
 * replay, delete or export them. Importing puts lines in the table; cmdSeek_Click reads them into
 * a Recovery object and fills the sheet, and check, replay and clear then walk that listing row by
 * row. Sheet row r + 1 stands for listing row r, so the two must be filled together. The loops
 * pump window events between rows, so after each pump they test the guard and m_stop before
 * touching the window. Label 0 carries the status text, which is also what some runs write to the
 * operation log.
 */
#include "recovery/frmCircRecover.h"

#include "controls/legacycontrol.h"
#include "controls/spreadsheet.h"
#include "desk/frmCircMain.h"
#include "exports/basExport.h"
#include "recovery/circrecover.h"
#include "platform/filedialog.h"
#include "platform/gbk.h"
#include "platform/modal.h"
#include "platform/process.h"
#include "platform/sound.h"
#include "runtime/basLibCommon.h"
#include "runtime/db.h"
#include "dialogs/dialogutil.h"
#include "dialogs/windowkit.h"
#include "runtime/textutil.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QTimeEdit>
#include <QVBoxLayout>

using controls::SpreadSheet;
using controls::VbColor;
using namespace basLibCommon;
using recovery::Recovery;
using recovery::RowOutcome;

namespace {
// Red sits in the low byte, blue in the third: rgb(0, 0, 128) gives 128 << 16 = 0x800000.
constexpr VbColor rgb(int r, int g, int b) { return VbColor(r) | VbColor(g) << 8 | VbColor(b) << 16; }
constexpr VbColor kBlack = rgb(0, 0, 0);
constexpr VbColor kNavy = rgb(0, 0, 128);
constexpr VbColor kPaleBlue = rgb(240, 251, 255);
constexpr VbColor kPink = rgb(255, 225, 225);
constexpr VbColor kGrey = rgb(212, 212, 212);

// These two texts serve as combo entries, as file filter captions and, for kOffline, as the value
// cmdSeek_Click compares with. Changing the combo entry without the constant would make that
// comparison fail and list online rows.
const QString kOnline = QStringLiteral("在线流通日志");
const QString kOffline = QStringLiteral("脱机流通日志");

QString typeName(const QString &type)
{
    if (type == QLatin1String("L"))
        return QStringLiteral("借");
    if (type == QLatin1String("R"))
        return QStringLiteral("还");
    if (type == QLatin1String("OL"))
        return QStringLiteral("脱机借");
    if (type == QLatin1String("OR"))
        return QStringLiteral("脱机还");
    // An unknown type is shown as staged, so the row stays recognisable in the sheet.
    return type;
}

QPushButton *button(QWidget *parent, const char *name, const QString &caption, const QString &tip = {})
{
    QPushButton *b = dialogs::plainButton(caption, parent, QString::fromLatin1(name));
    if (!tip.isEmpty())
        b->setToolTip(tip);
    return b;
}
}

frmCircRecover::frmCircRecover(QWidget *parent) : QueryWindow(parent)
{
    setObjectName(QStringLiteral("frmCircRecover"));
    setWindowTitle(QStringLiteral("流通记录恢复"));

    auto *Frame1 = new QGroupBox(QStringLiteral("检索条件"), this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    cboType = new QComboBox(Frame1);
    cboType->setObjectName(QStringLiteral("cboType"));
    makePeriod(Frame1);
    // The index is the label's number, not its place on screen. Label 0 is the status text and
    // belongs to the window; the other three caption the fields in the group box.
    const char *const captions[4] = {"", "截止时间：", "日志类型：", "起始时间："};
    for (int i = 0; i < 4; ++i) {
        m_lblInfo[i] = new QLabel(QString::fromUtf8(captions[i]), i == 0 ? static_cast<QWidget *>(this) : Frame1);
        m_lblInfo[i]->setObjectName(QStringLiteral("lblInfo"));
        controls::setControlIndex(m_lblInfo[i], i);
    }
    m_lblInfo[0]->setWordWrap(true);
    auto *range = new QGridLayout(Frame1);
    range->addWidget(m_lblInfo[2], 0, 0);
    range->addWidget(cboType, 0, 1, 1, 2);
    placePeriodRows(range, 1, m_lblInfo[3], m_lblInfo[1]);

    cmdSeek = button(this, "cmdSeek", QStringLiteral("查询"));
    cmdFile = button(this, "cmdFile", QStringLiteral("汇总(&I)"), QStringLiteral("导入流通日志文件至汇总表"));
    cmdCheck = button(this, "cmdCheck", QStringLiteral("检查(&C)"), QStringLiteral("检查汇总表日志记录情况"));
    cmdRecover = button(this, "cmdRecover", QStringLiteral("恢复(&R)"), QStringLiteral("根据汇总表日志恢复流通记录"));
    cmdClear = button(this, "cmdClear", QStringLiteral("清理(&D)"), QStringLiteral("清理日志汇总表记录"));
    cmdTruncate = button(this, "cmdTruncate", QStringLiteral("清空所有汇总"), QStringLiteral("清理日志汇总表记录"));
    cmdExport = button(this, "cmdExport", QStringLiteral("导出"));

    spdCircRecover = new SpreadSheet(this);
    spdCircRecover->setObjectName(QStringLiteral("spdCircRecover"));
    spdCircRecover->setMaxCols(ColCount);
    spdCircRecover->setMaxRows(0);
    // The titles follow recovery::ListCol, shifted by one because sheet columns start at 1: LCheck
    // is 6, so its title stands in column 7. Both arrays are read up to ColCount, so a new column
    // needs an entry in each.
    const char *const titles[] = {"操作类型", "时间", "读者证件/条码号", "书刊财产/条码号", "借/还书地",
                                  "借/还书经手人", "检查状态", "恢复状态", "其他", ""};
    const double widths[] = {7, 17, 14, 14, 9, 11, 28, 34, 60, 20};
    for (int c = 1; c <= ColCount; ++c) {
        spdCircRecover->setText(c, 0, QString::fromUtf8(titles[c - 1]));
        spdCircRecover->setColWidth(c, widths[c - 1]);
    }
    spdCircRecover->setColHidden(ColId, true);
    spdCircRecover->setOperationMode(SpreadSheet::ModeSingleSelect);
    spdCircRecover->setUserEditing(false);
    // Qt delivers mouse moves without a pressed button only to widgets that track the mouse. The
    // sheet's child widgets receive moves of their own, so each needs tracking and the filter too,
    // or the tooltip in eventFilter would not follow.
    spdCircRecover->setMouseTracking(true);
    spdCircRecover->installEventFilter(this);
    for (QWidget *child : spdCircRecover->findChildren<QWidget *>()) {
        child->setMouseTracking(true);
        child->installEventFilter(this);
    }

    auto *top = new QHBoxLayout;
    top->addWidget(Frame1);
    auto *buttons = new QGridLayout;
    QPushButton *const order[] = {cmdSeek, cmdFile, cmdCheck, cmdRecover, cmdClear, cmdTruncate, cmdExport};
    // Four buttons to a row: cmdClear, index 4, starts the second row, and cmdExport, index 6,
    // lands in its third column.
    for (int i = 0; i < 7; ++i)
        buttons->addWidget(order[i], i / 4, i % 4);
    top->addLayout(buttons);
    top->addStretch();
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(spdCircRecover, 1);
    layout->addWidget(m_lblInfo[0]);
    resize(13500 / 15, 8400 / 15);

    connect(cmdSeek, &QPushButton::clicked, this, &frmCircRecover::cmdSeek_Click);
    connect(cmdFile, &QPushButton::clicked, this, &frmCircRecover::cmdFile_Click);
    connect(cmdCheck, &QPushButton::clicked, this, &frmCircRecover::cmdCheck_Click);
    connect(cmdRecover, &QPushButton::clicked, this, &frmCircRecover::cmdRecover_Click);
    connect(cmdClear, &QPushButton::clicked, this, &frmCircRecover::cmdClear_Click);
    connect(cmdTruncate, &QPushButton::clicked, this, &frmCircRecover::cmdTruncate_Click);
    connect(cmdExport, &QPushButton::clicked, this, &frmCircRecover::cmdExport_Click);

    // Runs last because it fills the combo box and period fields, which have to exist by then.
    Form_Load();
}

// Defined here, where Recovery is a complete type, which destroying the object m_recovery owns
// requires.
frmCircRecover::~frmCircRecover() = default;

void frmCircRecover::Form_Load()
{
    CenterForm(this);
    if (frmCircMain::exists())
        setWindowIcon(frmCircMain::instance()->windowIcon());
    cboType->addItems({kOnline, kOffline});
    cboType->setCurrentIndex(0);
    const QDate today = basLibCommon::DayOfText(GetSysInfo(1).toString());
    dtpFrom->setDate(today);
    dtpTo->setDate(today);
    // With both dates set to the same day, these times make the first query cover that whole day
    // to its last second.
    dtpFromTime->setTime(QTime(0, 0, 0));
    dtpToTime->setTime(QTime(23, 59, 59));
}

// The query and export buttons are left alone; their handlers still go through claim() before
// doing anything.
void frmCircRecover::setWriteButtons(bool on)
{
    for (QPushButton *b : {cmdFile, cmdCheck, cmdRecover, cmdClear, cmdTruncate})
        b->setEnabled(on);
}

// ---- import -----------------------------------------------------------------------------------

void frmCircRecover::cmdFile_Click()
{
    // The claim comes first, so the user right is not even asked about when the window cannot take
    // on a new run.
    if (!claim() || !CheckModuleRight(QStringLiteral("4063"), 0, true))
        return;
    int filter = 0;
    // The filter is a list of caption and pattern pairs, each part ended by a null character,
    // which is why QChar(0) is appended piece by piece.
    const QString file = platform::showOpenFileDialog(
        this, QStringLiteral("打开"),
        kOnline + QStringLiteral("(*_LTLog.txt)") + QChar(0) + QStringLiteral("*_LTLog.txt") + QChar(0) + kOffline
            + QStringLiteral("(*_OffLTLog.txt)") + QChar(0) + QStringLiteral("*_OffLTLog.txt") + QChar(0),
        QString(), &filter);
    if (file.isEmpty())
        return;
    const recovery::LogFormat format = filter == 1 ? recovery::LogFormat::Offline : recovery::LogFormat::Online;

    dialogs::BusyGuard self(this, m_busy);
    self.withCursor();
    const QString importTime = GetSysInfo(0).toString();
    const QString name = QFileInfo(file).fileName();
    // Copies the file name and captures nothing of the window; five staged and one refused line
    // end the text in 5/1.
    auto status = [name](const recovery::ImportResult &r) {
        return QStringLiteral("导入文件：") + name + QStringLiteral("，成功/失败：") + QString::number(r.imported) + u'/'
            + QString::number(r.rejected);
    };
    // Called before and after each line. DoEvents may close the window, so the guard is tested
    // before m_stop and the label, both members of the window; answering false ends the import at
    // that line.
    const recovery::ImportResult res = recovery::ImportLogFile(file, format, importTime, [&](const recovery::ImportResult &r) {
        DoEvents();
        if (!self || m_stop)
            return false;
        lblInfo(0)->setText(status(r));
        return true;
    });
    // A missing file comes back with an empty error and ends the run without a message. The wait
    // cursor is released before any box is shown.
    if (!res.opened) {
        self.releaseCursor();
        if (!res.error.isEmpty() && self)
            ShowMsg(QStringLiteral("E无法创建文件：") + res.error);
        return;
    }
    // staged lines are in the table whether or not the window is still there
    if (WriteOperLog(QStringLiteral("42044"), QString(), QString(), QString(), QString::number(res.imported), file,
                     QString()) < 0) {
        self.releaseCursor();
        ShowDbError();
    }
    if (!self || m_stop)
        return;
    lblInfo(0)->setText(status(res));
    self.releaseCursor();
    ShowMsg(QStringLiteral("ICM300"));
    // The window can be closed while the message box is up, so the guard is tested again. The
    // rejected-lines file exists even when empty, hence the count decides whether to open it.
    if (self && res.rejected > 0) {
        // Yields the same name the import wrote to: for "a_LTLog.txt" that is "a_LTLog_err.txt".
        const QString errFile = recovery::ErrFileName(file);
        platform::openWithDesktop(errFile);
        lblInfo(0)->setText(lblInfo(0)->text() + u'\n' + QStringLiteral("日志文件：") + errFile);
    }
}

// ---- listing ----------------------------------------------------------------------------------

void frmCircRecover::cmdSeek_Click()
{
    if (!claim())
        return;
    // Date and time are joined without a space, the form ListingSql expects: 5 March 2024, 08:00
    // becomes "2024-03-0508:00:00".
    const QString from = dtpFrom->date().toString(QStringLiteral("yyyy-MM-dd")) + dtpFromTime->time().toString(QStringLiteral("HH:mm:ss"));
    const QString to = dtpTo->date().toString(QStringLiteral("yyyy-MM-dd")) + dtpToTime->time().toString(QStringLiteral("HH:mm:ss"));
    gstrSql = recovery::ListingSql(from, to, cboType->currentText() == kOffline);
    QueryResult rows;
    // A failed query leaves the sheet and m_recovery as they were, so the two still match.
    if (DbSelect(gstrSql, rows) < 0) {
        ShowDbError();
        return;
    }
    m_varCircRecover = rows;
    // A new object forgets which rows were replayed since the last listing; from here the flags
    // just read decide what is done.
    m_recovery = std::make_unique<Recovery>(rows);

    dialogs::BusyGuard self(this, m_busy);
    // Registered with the guard so that redrawing is switched on again on the early return in the
    // loop as well.
    self.withCursor().atEnd([this] { spdCircRecover->setRedraw(true); });
    const int n = rows.recordCount();
    SpreadSheet *spd = spdCircRecover;
    spd->setMaxRows(0);
    spd->setMaxRows(n);
    spd->setText(0, 0, QString::number(n));
    spd->setRedraw(false);
    for (int r = 0; r < n; ++r) {
        // Events are pumped once per 200 rows, starting with the first, to keep a long fill quick
        // yet stoppable.
        if (r % 200 == 0) {
            DoEvents();
            if (!self || m_stop)
                return;
        }
        // Three numberings meet here: r counts from 0, sheet row 0 is the header, and rows.text()
        // finds the first record at 2. So r = 0 goes to sheet row 1 from record row 2.
        const int row = r + 1;
        // Copies each column raw first; type, time, check and flag are then overwritten with
        // readable text.
        for (int c = 0; c < ColCount; ++c)
            spd->setText(c + 1, row, rows.text(r + 2, c));
        spd->setText(ColType, row, typeName(rows.text(r + 2, recovery::LType)));
        const QString t = rows.text(r + 2, recovery::LTime);
        // Splits the joined form again: the first ten characters are the date, the rest the time.
        spd->setText(ColTime, row, t.left(10) + u' ' + t.mid(10));
        // Anything other than "0" counts as checked, an empty value included; the flag below is
        // read the same way.
        const bool checked = rows.text(r + 2, recovery::LCheck) != QLatin1String("0");
        spd->setText(ColCheck, row, checked ? QStringLiteral("已检查") : QStringLiteral("未检查"));
        // Text colour tells the check state and background the replay state, so check and replay
        // can each update a row without erasing the other's mark.
        spd->setForeColor(-1, row, checked ? kNavy : kBlack);
        const bool flagged = rows.text(r + 2, recovery::LFlag) != QLatin1String("0");
        spd->setText(ColFlag, row, flagged ? QStringLiteral("已处理") : QStringLiteral("未处理"));
        spd->setBackColor(-1, row, flagged ? kPink : kPaleBlue);
    }
    if (n > 0)
        lblInfo(0)->setText(QStringLiteral("记录数：") + QString::number(n));
}

// ---- check ------------------------------------------------------------------------------------

void frmCircRecover::cmdCheck_Click()
{
    if (!claim() || !m_recovery)
        return;
    dialogs::BusyGuard self(this, m_busy);
    // The reference points at the object m_recovery owns, so m_recovery must not be replaced while
    // the loop runs.
    Recovery &rec = *m_recovery;
    // The matcher calls this before every row it walks, so a close or stop can arrive in the
    // middle of check(); that is why both are tested again right after it returns.
    rec.tick = [] { DoEvents(); };
    const int n = spdCircRecover->maxRows();
    for (int r = 0; r < n && r < rec.rows(); ++r) {
        DoEvents();
        if (!self || m_stop)
            return;
        const RowOutcome o = rec.check(r);
        if (!self || m_stop)
            return;
        const int row = r + 1;
        // A row skipped as already checked keeps the text and colour the listing gave it.
        if (!o.skipped) {
            spdCircRecover->setText(ColCheck, row, o.passed ? QStringLiteral("检查成功") : QStringLiteral("检查失败：") + o.reason);
            spdCircRecover->setForeColor(-1, row, o.passed ? kNavy : kBlack);
        }
        lblInfo(0)->setText(QStringLiteral("当前检查记录：") + QString::number(row) + u'/' + QString::number(n) + u'\n'
                            + (o.passed ? QStringLiteral("检查成功") : QStringLiteral("检查失败")) + QStringLiteral("  ")
                            + o.reason);
    }
}

// ---- replay -----------------------------------------------------------------------------------

void frmCircRecover::cmdRecover_Click()
{
    if (!claim() || !CheckModuleRight(QStringLiteral("4064"), 0, true))
        return;
    // The name depends on the day alone, so later runs on the same day append to the same file.
    const QString logName = recovery::RecoveryLogFileName(ClientNow().date());
    QDir().mkpath(QFileInfo(logName).absolutePath());
    QFile log(logName);
    // Opened before the first row is touched: if the log cannot be written to, nothing is
    // replayed.
    if (!log.open(QIODevice::WriteOnly | QIODevice::Append)) {
        ShowMsg(QStringLiteral("E无法打开文件：") + logName + QStringLiteral("：") + log.errorString());
        return;
    }
    // Encoded as GBK with an explicit CR LF; the file is not opened in text mode, so Qt does not
    // translate the line end.
    auto write = [&log](const QString &line) { log.write(platform::toGbk(line + QStringLiteral("\r\n"))); };

    dialogs::BusyGuard self(this, m_busy);
    setWriteButtons(false);
    self.atEnd([this] { setWriteButtons(true); });
    write(QStringLiteral("====================") + ClientNow().time().toString(QStringLiteral("HH:mm:ss")));
    // With nothing listed yet, an empty object lets the run go through with zero rows instead of
    // needing separate handling.
    if (!m_recovery)
        m_recovery = std::make_unique<Recovery>(QueryResult());
    Recovery &rec = *m_recovery;
    rec.tick = [] { DoEvents(); };
    int succeeded = 0, failed = 0;
    for (int r = 0; r < rec.rows(); ++r) {
        DoEvents();
        if (!self || m_stop)
            break;
        const int row = r + 1;
        // The star in the row header marks the row as reached, for example "5*", and remains after
        // the run.
        spdCircRecover->setText(0, row, QString::number(row) + u'*');
        QStringList lines;
        const RowOutcome o = rec.replay(r, &lines);
        // Written and flushed before the window is tested, so a row whose replay has finished gets
        // its log lines even if the window was closed meanwhile.
        for (const QString &line : lines)
            write(line);
        log.flush();
        // An uncounted row adds to neither total, though its outcome is still shown in the sheet.
        if (o.counted)
            (o.passed ? succeeded : failed) += 1;
        if (!self || m_stop)
            break;
        spdCircRecover->setText(ColFlag, row,
                                (o.passed ? QStringLiteral("恢复成功") : QStringLiteral("恢复失败"))
                                    + (o.reason.isEmpty() ? QString() : QStringLiteral("：") + o.reason));
        if (o.passed)
            spdCircRecover->setBackColor(-1, row, kPink);
        lblInfo(0)->setText(QStringLiteral("流通数据恢复（成功/失败：") + QString::number(succeeded) + u'/'
                            + QString::number(failed) + QStringLiteral("）"));
    }
    // The loop is left by break, not return, so this point is reached after a stop too. Once the
    // window is gone its label cannot be read, and the same text is rebuilt from the local counts.
    const QString statusText = self ? lblInfo(0)->text()
                                    : QStringLiteral("流通数据恢复（成功/失败：") + QString::number(succeeded) + u'/'
            + QString::number(failed) + QStringLiteral("）");
    if (WriteOperLog(QStringLiteral("42045"), QString(), QString(), QString(), statusText, QString(), QString()) < 0)
        ShowDbError();
    log.close();
    if (!self || m_stop)
        return;
    ShowMsg(QStringLiteral("ICM300"));
    if (self && failed > 0) {
        platform::openWithDesktop(logName);
        lblInfo(0)->setText(lblInfo(0)->text() + u'\n' + QStringLiteral("日志文件：") + logName);
    }
}

// ---- clear, empty, export ---------------------------------------------------------------------

void frmCircRecover::cmdClear_Click()
{
    if (!claim() || !CheckModuleRight(QStringLiteral("4065"), 0, true))
        return;
    if (ShowMsg(QStringLiteral("Q是否清理流通记录日志？")) != 1)
        return;
    // Only the answer 1 limits the run to done rows. Any other answer, cancelling included, goes
    // on to delete every listed row, as the question says.
    const bool processedOnly = ShowMsg(QStringLiteral("S是否仅清理“已处理”状态流通记录日志？") + u'\n'
                                       + QStringLiteral("（取消则清理当前全部日志）"))
        == 1;
    dialogs::BusyGuard self(this, m_busy);
    int deleted = 0, failed = 0;
    const int n = spdCircRecover->maxRows();
    for (int r = 0; m_recovery && r < n && r < m_recovery->rows(); ++r) {
        DoEvents();
        if (!self || m_stop)
            return;
        // done() also covers rows replayed since the listing, whose flag in the listing itself
        // still reads as unprocessed.
        if (processedOnly && !m_recovery->done(r))
            continue;
        const int row = r + 1;
        // The id comes from the listing, not from the hidden sheet column. Each row has its own
        // transaction, so one failure does not undo the others.
        const bool ok = recovery::DeleteStagedRow(m_recovery->listing().text(r + 2, recovery::LId)) == 0;
        // Drops the failure DeleteStagedRow leaves pending; it is reported by the row's text and
        // the count instead of a box per row.
        ClearDbError();
        (ok ? deleted : failed) += 1;
        spdCircRecover->setText(ColFlag, row, ok ? QStringLiteral("已删除") : QStringLiteral("删除失败"));
        if (ok)
            spdCircRecover->setBackColor(-1, row, kGrey);
        lblInfo(0)->setText(QStringLiteral("当前删除记录：") + QString::number(row) + u'/' + QString::number(n) + u'\n'
                            + (ok ? QStringLiteral("删除成功") : QStringLiteral("删除失败")));
    }
    lblInfo(0)->setText(QStringLiteral("清理日志记录（成功/失败：") + QString::number(deleted) + u'/'
                        + QString::number(failed) + QStringLiteral("）"));
    if (WriteOperLog(QStringLiteral("42046"), QString(), QString(), QString(), lblInfo(0)->text(), QString(), QString()) < 0)
        ShowDbError();
    ShowMsg(QStringLiteral("ICM003"));
}

void frmCircRecover::cmdTruncate_Click()
{
    if (!claim() || !CheckModuleRight(QStringLiteral("4065"), 0, true))
        return;
    if (ShowMsg(QStringLiteral("Q是否清空所有汇总流通记录日志？")) != 1)
        return;
    // This box only informs: its answer is not read, and the table is emptied next.
    ShowMsg(QStringLiteral("I清空所有汇总流通记录日志后，无法恢复，可重新汇总日志文件"));
    // A table in use by another desk fails at once rather than waiting; the error is shown and no
    // operation log entry is made.
    if (recovery::TruncateStaging() < 0) {
        ShowDbError();
        return;
    }
    lblInfo(0)->setText(QStringLiteral("清理日志记录成功"));
    if (WriteOperLog(QStringLiteral("42046"), QString(), QString(), QString(), lblInfo(0)->text(), QString(), QString()) < 0)
        ShowDbError();
    ShowMsg(QStringLiteral("ICM003"));
}

void frmCircRecover::cmdExport_Click()
{
    if (!claim())
        return;
    basExport::SaveSpreadToFile(spdCircRecover, this);
}

// ---- events -----------------------------------------------------------------------------------

bool frmCircRecover::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseMove) {
        const int c = spdCircRecover->activeCol(), r = spdCircRecover->activeRow();
        // The tooltip shows the active cell's text in full, not that of the cell under the
        // pointer. The bounds leave out the header and a sheet without rows.
        if (r >= 1 && r <= spdCircRecover->maxRows() && c >= 1 && c <= spdCircRecover->maxCols())
            spdCircRecover->setToolTipText(spdCircRecover->text(c, r));
    }
    return QDialog::eventFilter(watched, event);
}

void frmCircRecover::keyPressEvent(QKeyEvent *event)
{
    // Escape while a run goes on would end it after the current row with no summary and no log: it is
    // refused like the window's other input; the close box still ends the run
    if (event->matches(QKeySequence::Cancel) && m_busy) {
        platform::beep();
        // Accepting the event keeps it from travelling on to a parent widget, and returning here
        // keeps it from the base class.
        event->accept();
        return;
    }
    QueryWindow::keyPressEvent(event);
}

// QDialog's own reject() hides the dialog without a close event; going through close() puts it on
// the same path as the close box.
void frmCircRecover::reject() { close(); }
