#include "reservations/titlefields.h"

#include "runtime/marc/marcdisplay.h"

namespace reservations {

const QStringList &DisplayFieldsOf(TitleFields &cache, const QString &recNo, const QList<int> &kinds)
{
    auto hit = cache.find(recNo);
    if (hit == cache.end()) {
        const basBMFunc::MarcRecord rec = basBMFunc::ReadMarcRecord(recNo);
        QStringList values;
        for (int kind : kinds)
            values << basBMFunc::GetMarcTitle(rec, kind);
        hit = cache.insert(recNo, values);
    }
    return *hit;
}
}
