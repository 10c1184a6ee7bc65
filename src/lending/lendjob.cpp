#include "lending/lendjob.h"

#include "circ/barcoderules.h"
#include "desk/deskglobals.h"
#include "desk/vbval.h"
#include "lending/frmAttachment.h"
#include "readerid/readerrecord.h"
#include "readerid/universalcard.h"
#include "runtime/basLibCommon.h"

namespace lending {

using namespace basLibCommon;

Money LendItem::priceValue() const
{
    return Money::leading(price);
}

LendReader LendReader::fromCert(const QueryResult &cert)
{
    using namespace readerid;
    LendReader r;
    r.certId = cert.text(kRecordRow, ColCertId);
    r.redrType = cert.text(kRecordRow, ColRedrType);
    r.lendGrd = cert.text(kRecordRow, ColLendGrd);
    r.name = cert.text(kRecordRow, ColName);
    r.dept = cert.text(kRecordRow, ColDept);
    r.depId = cert.text(kRecordRow, ColDepId);
    r.maxLendQty = cert.text(kRecordRow, ColMaxLendQty);
    r.creditNum = cert.text(kRecordRow, ColCreditNum);
    return r;
}

LendDesk LendDesk::fromGlobals()
{
    using namespace basZE1Main;
    LendDesk d;
    d.location = GetSysInfo(3).toString();
    d.worker = GetSysInfo(4).toString();
    d.attment = gintAttment;
    d.showReleLend = gintShowReleLend;
    d.releTip = gintReleTip;
    d.universalCard = gintGeneralRedr != 0;
    return d;
}

LendJob::LendJob(const LendReader &r, const QString &code, const LendDesk &d)
    : attachmentDialog([](QString &text) { frmAttachment::Ask(text); }), reader(r), desk(d), barcode(code)
{
}

int LendJob::refuseUnlocked(const QString &request)
{
    DbRollback();
    ShowMsg(request);
    refusal = request;
    return -1;
}

// Ends the checking transaction at a refusal: nothing has been written, so the commit only releases
// the lock of the reader's loans, before the refusal's box waits for its OK.
int LendJob::endChecks(const QString &shown)
{
    if (DbCommitTrans() < 0)
        ShowDbError();
    if (!shown.isEmpty())
        ShowMsg(shown);
    refusal = shown.isEmpty() ? QStringLiteral("cancel") : shown;
    return -1;
}

// A failed query inside the checking transaction: the commit ends the transaction (nothing has been
// written) and the failure is reported afterwards, so the commit must not swallow it.
int LendJob::commitAndReport()
{
    EndCheckOnlyAndReport();
    refusal = QStringLiteral("db");
    return -1;
}

// The credit code sent with the loan: none while credit points are off (system parameter 50).
QString LendJob::credit() const
{
    if (!basLTMore::CreditPointsOn())
        return QString();
    return blnCreditLend ? QStringLiteral("900001") : QStringLiteral("100001");
}
}
