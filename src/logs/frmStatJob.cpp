/*
 * Sums the signed-in worker's counters in wkr_job_qty per job type and shows them in a grid, one
 * row per type. The job types are read while the window is constructed, by the pattern in
 * m_strJobHead, so that has to be set beforehand. The calendar supplies the day, month or year to
 * count; for a range its clicks fill one of two read-only boxes, and the colour stored with a box
 * tells whether it is the target. cmdStat_Click turns these choices into one statement and puts
 * the sums in the rows laid out at loading.
 */
#include "logs/frmStatJob.h"
#include "controls/inputhelpers.h"

#include "controls/legacycontrol.h"
#include "controls/spreadsheet.h"
#include "platform/busycursor.h"
#include "platform/modal.h"
#include "runtime/basLibCommon.h"
#include "dialogs/dialogutil.h"
#include "runtime/textutil.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QButtonGroup>
#include <QCalendarWidget>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

using controls::SpreadSheet;
using namespace basLibCommon;

QString frmStatJob::m_strJobHead;

frmStatJob::frmStatJob(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmStatJob"));
    lblTitle[0] = new QLabel(this);
    lblTitle[1] = new QLabel(QStringLiteral("-"), this);
    for (int i = 0; i < 2; ++i)
        controls::nameControls({{lblTitle[i], "lblTitle"}}, i);
    auto *fraStatType = new QGroupBox(QStringLiteral("类型"), this);
    fraStatType->setObjectName(QStringLiteral("fraStatType"));
    const char *const captions[4] = {"年", "月", "日", "区间"};
    auto *opts = new QHBoxLayout(fraStatType);
    for (int i = 0; i < 4; ++i) {
        optStatType[i] = new QRadioButton(QString::fromUtf8(captions[i]), fraStatType);
        optStatType[i]->setObjectName(QStringLiteral("optStatType"));
        opts->addWidget(optStatType[i]);
        connect(optStatType[i], &QRadioButton::clicked, this, &frmStatJob::optStatType_Click);
    }
    calJob = new QCalendarWidget(this);
    calJob->setObjectName(QStringLiteral("calJob"));
    txtBgnDay = new QLineEdit(this);
    txtBgnDay->setObjectName(QStringLiteral("txtBgnDay"));
    txtEndDay = new QLineEdit(this);
    txtEndDay->setObjectName(QStringLiteral("txtEndDay"));
    for (QLineEdit *day : {txtBgnDay, txtEndDay})
        basLibCommon::DeclareBox(day, basLibCommon::BoxTakes::Number);
    // the calendar's own year box
    for (QAbstractSpinBox *year : calJob->findChildren<QAbstractSpinBox *>())
        basLibCommon::DeclareBox(year, basLibCommon::BoxTakes::Number);
    spdJob = new SpreadSheet(this);
    spdJob->setObjectName(QStringLiteral("spdJob"));
    spdJob->setMaxCols(3);
    spdJob->setMaxRows(0);
    spdJob->setUserEditing(false);
    cmdStat = dialogs::plainButton(QStringLiteral("统计(&S)"), this, QStringLiteral("cmdStat"));
    cmdExit = dialogs::plainButton(QStringLiteral("退出(&X)"), this, QStringLiteral("cmdExit"));

    auto *range = new QHBoxLayout;
    range->addWidget(txtBgnDay);
    range->addWidget(lblTitle[1]);
    range->addWidget(txtEndDay);
    auto *left = new QVBoxLayout;
    left->addWidget(lblTitle[0]);
    left->addWidget(fraStatType);
    left->addWidget(calJob);
    left->addLayout(range);
    // the buttons stand under both columns: the grid beside the choices reaches as low as the range
    // boxes, so Tab goes down the choices, on to the grid and then to the buttons, as the window reads
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdStat);
    buttons->addWidget(cmdExit);
    auto *columns = new QHBoxLayout;
    columns->addLayout(left);
    columns->addWidget(spdJob, 1);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(columns, 1);
    layout->addLayout(buttons);

    // QLineEdit has no clicked signal, so presses on the range boxes are caught in eventFilter.
    for (QLineEdit *box : {txtBgnDay, txtEndDay})
        box->installEventFilter(this);
    connect(calJob, &QCalendarWidget::clicked, this, &frmStatJob::calJob_Click);
    // a day walked to by the arrow keys and taken with Return, as a click takes it
    connect(calJob, &QCalendarWidget::activated, this, &frmStatJob::calJob_Click);
    connect(cmdStat, &QPushButton::clicked, this, &frmStatJob::cmdStat_Click);
    connect(cmdExit, &QPushButton::clicked, this, [this] {
        frmStatJob *self = this;
        UnloadForm(self);
    });
    Form_Load();
}

// Runs at the end of the constructor, since it fills and paints the widgets made there. If the job
// types cannot be read, the error is shown and the window opens with a grid of no rows.
void frmStatJob::Form_Load()
{
    CenterForm(this, 0);
    setWindowTitle(QStringLiteral("工作量统计"));
    // The sheet is addressed column first. Row 0 holds the headings, column 0 the job names, and
    // columns 1 to 3 follow the order of the sums selected in cmdStat_Click.
    spdJob->setText(1, 0, QStringLiteral("种数"));
    spdJob->setText(2, 0, QStringLiteral("册数"));
    spdJob->setText(3, 0, QStringLiteral("价格"));
    lblTitle[0]->setText(QStringLiteral("工号:") + GetSysInfo(4).toString());
    gstrSql = QStringLiteral("SELECT job_type,job_name FROM job_type WHERE job_type LIKE ") + SqlStr(m_strJobHead)
        + QStringLiteral(" ORDER BY job_type");
    if (DbSelect(gstrSql, m_jobTypes) < 0) {
        m_jobTypes = QueryResult();
        ShowDbError();
    }
    spdJob->setMaxRows(m_jobTypes.recordCount());
    // Records of a QueryResult start at row 2 and sheet rows at 1, hence k + 1: the first job type
    // is read from row 2 and named in sheet row 1.
    for (int k = 1; k <= m_jobTypes.recordCount(); ++k)
        spdJob->setText(0, k, m_jobTypes.text(k + 1, 1));
    const QString today = GetSysInfo(1).toString();
    calJob->setSelectedDate(basLibCommon::DayOfText(today));
    for (QLineEdit *box : {txtBgnDay, txtEndDay}) {
        box->setText(today);
        box->setReadOnly(true);
        box->setEnabled(false);
        paint(box, kTarget);
    }
    // setChecked does not emit clicked, so optStatType_Click does not run here; the loop above has
    // already disabled the boxes, as this type needs.
    optStatType[2]->setChecked(true);
}

// The property is what boxColor reads to find the target; the style sheet is just its look. Both
// have to change together, or the white box would not be the one the calendar fills.
void frmStatJob::paint(QLineEdit *box, int color)
{
    box->setProperty("backColor", color);
    box->setStyleSheet(color == kTarget ? QStringLiteral("color: black; background: white;")
                                        : QStringLiteral("color: black; background: rgb(212, 212, 212);"));
}

int frmStatJob::boxColor(const QLineEdit *box) const { return box->property("backColor").toInt(); }

// Choosing 区间 enables both boxes and greys both, so a calendar click changes neither date until
// the operator has pressed a box. The other types disable the boxes but leave their text and
// colours.
void frmStatJob::optStatType_Click()
{
    const bool range = optStatType[3]->isChecked();
    for (QLineEdit *box : {txtBgnDay, txtEndDay}) {
        box->setEnabled(range);
        if (range)
            paint(box, kOther);
    }
}

void frmStatJob::txtDay_Click(QLineEdit *box)
{
    paint(txtBgnDay, box == txtBgnDay ? kTarget : kOther);
    paint(txtEndDay, box == txtEndDay ? kTarget : kOther);
}

bool frmStatJob::eventFilter(QObject *o, QEvent *e)
{
    if (e->type() == QEvent::MouseButtonPress && (o == txtBgnDay || o == txtEndDay))
        txtDay_Click(static_cast<QLineEdit *>(o));
    return QDialog::eventFilter(o, e);
}

void frmStatJob::calJob_Click(const QDate &date)
{
    // For the other types nothing is copied, because cmdStat_Click reads the calendar's selection
    // itself.
    if (optStatType[3]->isChecked())
        for (QLineEdit *box : {txtBgnDay, txtEndDay})
            if (boxColor(box) == kTarget)
                box->setText(date.toString(QStringLiteral("yyyy-MM-dd")));
    cmdStat->setFocus();
}

void frmStatJob::cmdStat_Click()
{
    platform::BusyCursor busy;
    const QString day = calJob->selectedDate().toString(QStringLiteral("yyyy-MM-dd"));
    const QString worker = SqlStr(GetSysInfo(4).toString());
    const QString head = QStringLiteral(" SELECT job_type, SUM(kind),SUM(volume),SUM(amount) FROM wkr_job_qty WHERE wkr_no_f=") + worker;
    // Both end days are included. Dates written yyyy-MM-dd sort as text in calendar order; a start
    // after the end matches no record.
    if (optStatType[3]->isChecked()) {
        gstrSql = head + QStringLiteral(" AND oper_date >= ") + SqlStr(txtBgnDay->text()) + QStringLiteral(" AND oper_date<=")
            + SqlStr(txtEndDay->text());
    } else {
        // The shorter the key, the longer the period: with 2024-03-15 selected, 年 searches 2024%,
        // 月 2024-03% and 日 2024-03-15%. The selected day counts, not the month page being shown.
        const QString key = optStatType[0]->isChecked() ? day.left(4) : optStatType[1]->isChecked() ? day.left(7) : day;
        gstrSql = head + QStringLiteral(" AND oper_date LIKE ") + SqlStr(key + u'%');
    }
    gstrSql += QStringLiteral(" GROUP BY job_type ORDER BY job_type");
    QueryResult rows;
    if (DbSelect(gstrSql, rows) < 0) {
        // the sheet keeps what it showed
        busy.release();
        ShowDbError();
        return;
    }
    spdJob->clearData();
    // The statement does not apply m_strJobHead, so it may return types that have no row here;
    // they match nothing and are skipped. A listed type without counters stays blank after the
    // clearing. For example, a record whose type equals m_jobTypes.text(4, 0) matches at k = 3 and
    // fills columns 1 to 3 of sheet row 3.
    for (int r = 2; r < rows.recordCount() + 2; ++r)
        for (int k = 1; k <= m_jobTypes.recordCount(); ++k)
            if (rows.text(r, 0) == m_jobTypes.text(k + 1, 0))
                for (int c = 1; c <= 3; ++c)
                    spdJob->setText(c, k, rows.text(r, c));
    busy.release();
}
