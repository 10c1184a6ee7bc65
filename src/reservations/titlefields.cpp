#include "reservations/titlefields.h"

#include "runtime/marc/marcdisplay.h"

#include <QSet>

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

void ReadDisplayFields(TitleFields &cache, const QStringList &recNos, const QList<int> &kinds)
{
    QStringList missing;
    QSet<QString> seen;
    for (const QString &no : recNos)
        if (!no.isEmpty() && !cache.contains(no) && !seen.contains(no)) {
            seen.insert(no);
            missing << no;
        }
    const QHash<QString, basBMFunc::MarcRecord> records = basBMFunc::ReadMarcRecords(missing);
    for (auto it = records.cbegin(); it != records.cend(); ++it) {
        QStringList values;
        for (int kind : kinds)
            values << basBMFunc::GetMarcTitle(*it, kind);
        cache.insert(it.key(), values);
    }
}
}
