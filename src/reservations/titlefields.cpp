/*
 * Fills a list's cache of title fields, either for the whole list together or record by record on
 * demand; both ways share the failed flag. When ReadDisplayFields runs first, DisplayFieldsOf then
 * answers from the hash for the records it found.
 */
#include "reservations/titlefields.h"

#include "runtime/basLibCommon.h"
#include "runtime/marc/marcdisplay.h"

#include <QSet>

namespace reservations {

namespace {
QStringList fieldsOf(const basBMFunc::MarcRecord &rec, const QList<int> &kinds)
{
    QStringList values;
    for (int kind : kinds)
        values << basBMFunc::GetMarcTitle(rec, kind);
    return values;
}

void noteFailure(TitleFields &cache)
{
    cache.failed = true;
    basLibCommon::ShowDbError();
}
}

const QStringList &DisplayFieldsOf(TitleFields &cache, const QString &recNo, const QList<int> &kinds)
{
    auto hit = cache.byRecord.find(recNo);
    if (hit == cache.byRecord.end()) {
        bool failed = false;
        // After a failure an empty record stands in and its fields are cached like real ones.
        const basBMFunc::MarcRecord rec = cache.failed ? basBMFunc::MarcRecord() : basBMFunc::ReadMarcRecord(recNo, &failed);
        if (failed)
            noteFailure(cache);
        hit = cache.byRecord.insert(recNo, fieldsOf(rec, kinds));
    }
    // This refers into the hash, so copy the list before another insert.
    return *hit;
}

void ReadDisplayFields(TitleFields &cache, const QStringList &recNos, const QList<int> &kinds)
{
    if (cache.failed)
        return;
    QStringList missing;
    // Repeated numbers are dropped: A, B, A asks for A and B.
    QSet<QString> seen;
    for (const QString &no : recNos)
        if (!no.isEmpty() && !cache.byRecord.contains(no) && !seen.contains(no)) {
            seen.insert(no);
            missing << no;
        }
    bool failed = false;
    const QHash<QString, basBMFunc::MarcRecord> records = basBMFunc::ReadMarcRecords(missing, &failed);
    for (auto it = records.cbegin(); it != records.cend(); ++it)
        cache.byRecord.insert(it.key(), fieldsOf(*it, kinds));
    if (failed)
        noteFailure(cache);
}
}
