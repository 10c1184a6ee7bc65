// Reserving at the desk: the checks and the write are the reservations' (PregJob); the window hands
// them its reader and shows the reservation once it is stored.
#include "desk/frmCircMain.h"

#include "desk/deskservices.h"
#include "reservations/frmPregSelect.h"
#include "reservations/pregplace.h"
#include "runtime/basLibCommon.h"
#include "runtime/raisederror.h"

using namespace basLibCommon;

int frmCircMain::intPregBook(const QString &strCallNo, const QString &strLoca, int intCheck, QString &strCheck)
{
    try {
        reservations::PregJob job(reservations::PregReader::fromCert(m_varCert), strCallNo, strLoca, intCheck == 1,
                                  reservations::PregDesk::fromGlobals());
        const int ret = job.run();
        if (job.check && !job.strCheck.isEmpty())
            strCheck = job.strCheck;
        if (ret < 0)
            return -1;
        reservations::ShowPregOnDesk(this, job, reservations::ChooserTitle());
        return 0;
    } catch (const RaisedError &e) {
        basLTMore::ReportTransactionError(e.error());
    } catch (const std::exception &e) {
        basLTMore::ReportTransactionError(e, QStringLiteral("frmCircMain.intPregBook"));
    }
    return -1;
}
