#include "logs/basStat.h"

#include "runtime/basCodeFunc.h"

namespace basStat {
QString gstrSelLocaList;
QString gstrSelLocaNames;

QString GetLocationCode(const QString &name)
{
    const QueryResult &loca = basCodeFunc::gvarLocation;
    for (int r = 0; r < loca.recordCount(); ++r)
        if (loca.text(r + 2, 1) == name)
            return loca.text(r + 2, 0);
    return {};
}
}
