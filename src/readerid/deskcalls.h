#pragma once
// What the reader loading and the password prompt need of subsystems built above this one (lending,
// fines and violations, reservations). Each registers its entries at start-up; an empty entry does
// nothing visible: no window, no picture, no sound, no signature check.
#include <QString>
#include <QVariant>
#include <functional>

class QLabel;
class QPixmap;

namespace readerid {
struct ArrivalNotice;

struct DeskCalls {
    // Lending. The loan signature check: 0 good, -1 bad or empty, 1 where the site does not check.
    std::function<int(const QString &propNo, const QVariant &lendDate, const QString &signature)> VerifyLendSignature;
    // The reader's stored portrait into the picture; the default picture when he has none.
    std::function<void(const QString &certId, QLabel *picture, const QPixmap &defaultPicture)> GetReaderPortrait;
    // The first read GetReaderPortrait sends, so the loading can send it ahead.
    std::function<QString(const QString &certId)> ReaderPortraitRead;
    // The wave file of the password reminder when its sound is on, else "".
    std::function<QString()> PasswordReminderWave;

    // Fines and violations. The violation window for the scanned card, opened from the desk (it runs
    // inside the reader transaction), shown modally.
    std::function<void(const QString &cardBarcode)> ShowVoltFine;
    // The overdue-fine dialog for basZE1Main::gstrCurCertId: prepared, and shown modally unless it
    // answers that nothing needs showing. It may settle fines and lower basZE1Main::gdblCurDebt.
    std::function<void()> ShowLendFine;

    // Reservations. The arrived-reservation notice, filled from the notice and shown modally.
    std::function<void(const ArrivalNotice &notice)> ShowPregArri;
};

DeskCalls &Calls();

// Hands frmCircMain::intReadRedr to the desk's handlers (the desk's own reader-box handling).
void RegisterReaderLoading();
}
