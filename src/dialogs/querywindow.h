#pragma once
// What the query windows share (the lending log, the current-location restore, the compact-store
// windows and the recovery list): the period boxes, the busy and stop marks of their long runs, and a
// close that ends a run and unloads a window the operator closed.
#include "dialogs/dialogutil.h"
#include "dialogs/windowkit.h"
#include "runtime/forms.h"

#include <QBoxLayout>
#include <QCloseEvent>
#include <QDateEdit>
#include <QGridLayout>
#include <QLabel>
#include <QString>
#include <QTimeEdit>
#include <functional>

class QListWidget;
class QueryResult;

namespace dialogs {

// A period box pair as one text, "yyyy-MM-ddHH:mm:ss".
QString periodText(const QDateEdit *date, const QTimeEdit *time);
// Sets the period from the login time to today.
void periodFromLogin(QDateEdit *from, QTimeEdit *fromTime, QDateEdit *to);
// Reads the circulation staff (wkr_name, wkr_no) into workers and lists each as caption gives it;
// false after a reported failure or when there is none (said with "ITJ008").
bool fillWorkerList(QueryResult &workers, QListWidget *list,
                    const std::function<QString(const QString &name, const QString &number)> &caption);

template <class Base> class QueryWindow : public Base
{
public:
    QDateEdit *dtpFrom = nullptr;
    QTimeEdit *dtpFromTime = nullptr;
    QDateEdit *dtpTo = nullptr;
    QTimeEdit *dtpToTime = nullptr;

    bool busy() const { return m_busy; }

protected:
    explicit QueryWindow(QWidget *parent, Qt::WindowFlags flags = {}) : Base(parent, flags) {}

    // The four period boxes in parent.
    void makePeriod(QWidget *parent)
    {
        const PeriodBoxes period = periodBoxes(parent);
        dtpFrom = period.from;
        dtpFromTime = period.fromTime;
        dtpTo = period.to;
        dtpToTime = period.toTime;
    }
    // The period on two rows of grid from row: each a caption, then the date and the time.
    void placePeriodRows(QGridLayout *grid, int row, QWidget *fromCaption, QWidget *toCaption)
    {
        grid->addWidget(fromCaption, row, 0);
        grid->addWidget(dtpFrom, row, 1);
        grid->addWidget(dtpFromTime, row, 2);
        grid->addWidget(toCaption, row + 1, 0);
        grid->addWidget(dtpTo, row + 1, 1);
        grid->addWidget(dtpToTime, row + 1, 2);
    }
    // The period on one line: the caption, the start, "至" and the end.
    void placePeriodLine(QBoxLayout *line, const QString &caption)
    {
        line->addWidget(new QLabel(caption, this));
        line->addWidget(dtpFrom);
        line->addWidget(dtpFromTime);
        line->addWidget(new QLabel(QStringLiteral("至"), this));
        line->addWidget(dtpTo);
        line->addWidget(dtpToTime);
    }
    QString fromText() const { return periodText(dtpFrom, dtpFromTime); }
    QString toText() const { return periodText(dtpTo, dtpToTime); }
    // A handler that comes while a run of the window is busy does nothing but beep.
    bool claim() { return !refuseWhenBusy(m_busy); }
    // A run in progress stops at its next row; a window the operator closed is unloaded.
    void closeEvent(QCloseEvent *event) override
    {
        m_stop = true;
        Base::closeEvent(event);
        basLibCommon::UnloadWhenClosedByOperator(this);
    }

    bool m_busy = false;
    bool m_stop = false;
};
}
