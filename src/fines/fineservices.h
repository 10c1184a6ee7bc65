#pragma once
// The shared services of the fine and violation records, and the small helpers of the transactions
// that take money.
#include "runtime/money.h"

#include <QAbstractButton>
#include <QList>
#include <QPair>
#include <QPointer>
#include <QString>

#include <initializer_list>

namespace fines {
// Buttons off while a payment runs, each back to its own state after it on every exit (its window may
// be gone by then).
class ButtonsOff
{
public:
    explicit ButtonsOff(std::initializer_list<QAbstractButton *> buttons)
    {
        for (QAbstractButton *b : buttons) {
            m_kept.append({b, b->isEnabled()});
            b->setEnabled(false);
        }
    }
    ~ButtonsOff()
    {
        for (const auto &k : m_kept)
            if (k.first)
                k.first->setEnabled(k.second);
    }
    ButtonsOff(const ButtonsOff &) = delete;
    ButtonsOff &operator=(const ButtonsOff &) = delete;

private:
    QList<QPair<QPointer<QAbstractButton>, bool>> m_kept;
};
// A failed write of a paying transaction: rolled back, then reported.
void FailWrite();
// The reader's open violations (states 1, 2 and 3) counted. 0, or -1 with the failure pending.
int CountOpenViolations(const QString &certId, int &count);
// The INSERT_DEPOSIT_ACCOUNT_LST call of an income (payment_flag '1') booked by the logged-in worker.
QString DepositCall(const QString &certId, const QString &item, const QString &type, const QString &time,
                    const QString &bill, Money money, const QString &remark);
}

namespace basLTMore {

// Counts the reader's open violations (states 1, 2 and 3) and stores the count in reader.volt_flag.
// Runs in the caller's transaction. 0; -1 with the failed count or store left pending for the caller,
// which rolls back and then reports it.
int UpdateReaderVoltCount(const QString &certId);

// One credit-point movement of the reader through XT_reader_credit, by the logged-in worker. 0, or -1
// with the failure pending; shows nothing.
int UpdateReaderCredit(const QString &certId, const QString &creditCode, qint32 points, const QString &content,
                       const QString &creditDate);
// The call text UpdateReaderCredit sends.
QString ReaderCreditCall(const QString &certId, const QString &creditCode, qint32 points, const QString &content,
                         const QString &creditDate);
}
