/*
 * Runs the location chooser, keeping its answer in globals that the asking window reads
 * afterwards, and finds a location's code by name in the cached table.
 */
#include "logs/basStat.h"

#include "logs/frmMultiSelectLoca.h"
#include "logs/seams.h"
#include "runtime/basCodeFunc.h"
#include "runtime/basLibCommon.h"

namespace basStat {
QString gstrSelLocaList;
QString gstrSelLocaNames;

void ChooseLocations(const QString &preset, const QString &operType, QWidget *owner)
{
    if (const auto &seam = logs::Seams().ChooseLocations) {
        seam(preset, operType);
        return;
    }
    const LocaChoice choice = frmMultiSelectLoca::ShowModal(preset, operType, owner);
    switch (choice.answer) {
    case LocaChoice::Confirmed:
        gstrSelLocaList = choice.list;
        gstrSelLocaNames = choice.names;
        basLibCommon::gblnDlgOK = true;
        break;
    case LocaChoice::Cancelled:
        gstrSelLocaList = choice.list;
        basLibCommon::gblnDlgOK = false;
        break;
    // Closed changes nothing, gblnDlgOK included, so a caller must set that flag false before
    // asking or it may read an earlier answer.
    case LocaChoice::Closed:
        break;
    }
}

QString GetLocationCode(const QString &name)
{
    const QueryResult &loca = basCodeFunc::gvarLocation;
    for (int r = 0; r < loca.recordCount(); ++r)
        if (loca.text(r + 2, 1) == name)
            return loca.text(r + 2, 0);
    return {};
}
}
