#pragma once
// 工作量统计: the signed-in worker's workload counters per job type, summed over a day, a month, a
// year or a range of days. Reads only.
#include "runtime/QueryResult.h"
#include "runtime/forms.h"

#include <QDialog>

class QCalendarWidget;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
namespace controls {
class SpreadSheet;
}

class frmStatJob : public QDialog, public basLibCommon::OneInstance<frmStatJob>
{
    Q_OBJECT
public:
    static constexpr int kTarget = 16777215;  // white: the range box the calendar writes into
    static constexpr int kOther = 13948116;   // light grey

    static QString m_strJobHead;  // LIKE pattern of the job types shown; read when the window loads

    QLabel *lblTitle[2];
    QRadioButton *optStatType[4];  // 年, 月, 日, 区间
    QCalendarWidget *calJob;
    QLineEdit *txtBgnDay, *txtEndDay;
    controls::SpreadSheet *spdJob;
    QPushButton *cmdStat, *cmdExit;

    void cmdStat_Click();
    void txtDay_Click(QLineEdit *box);
    void calJob_Click(const QDate &date);
    int boxColor(const QLineEdit *box) const;

protected:
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    friend class basLibCommon::OneInstance<frmStatJob>;
    explicit frmStatJob(QWidget *parent = nullptr);
    void Form_Load();
    void optStatType_Click();
    void paint(QLineEdit *box, int color);

    QueryResult m_jobTypes;  // job_type, job_name
};
