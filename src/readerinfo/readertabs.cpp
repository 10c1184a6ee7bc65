/*
 * Supplies what the reader tabs share: running a statement into the window's grid, finding titles
 * for the rows, and choosing the loader for a tab key. Titles come by two routes. BriefTitle and
 * BriefAuthor read the cache that LoadBriefs must have filled before; RecordTitles collects rows
 * during a fill and reads their records afterwards in write.
 */
#include "readerinfo/readertabs.h"

#include "controls/flexgrid.h"
#include "readerinfo/frmRedrInfo.h"
#include "readerinfo/readertabs_p.h"
#include "runtime/basLibCommon.h"
#include "runtime/db.h"
#include "runtime/marc/marcdisplay.h"

#include <QSet>

namespace readerinfo {

QString CardStateText(const QString &flag)
{
    return iteminfo::tabrules::CodeText(flag, {"0", "注销", "2", "挂失", "3", "停借"}, QStringLiteral("有效"));
}

namespace tabs {
QString Cert(const frmRedrInfo *w) { return basLibCommon::SqlStr(w->m_strCertId); }

int Load(frmRedrInfo *w, const QString &sql, const iteminfo::tabrules::Fill &fill, Keep keep)
{
    const int n = iteminfo::tabrules::FillGrid(w->vsInfo, sql, fill);
    // The global result is copied at once, as a later statement may replace it. After a failure
    // varResult keeps its earlier content.
    if (n >= 0 && keep == Keep::Result)
        w->varResult = basLibCommon::gvarResult;
    // An appending fill without rows must not cut the grid, or the rows listed earlier would be
    // lost.
    if (n == 0 && !fill.append)
        w->vsInfo->setRows(1);
    return n;
}

void LoadBriefs(const QString &recordSubquery) { basBMFunc::GetBriefMarcInfo(recordSubquery, 0); }

namespace {
// The position found is checked against the range and the record number, so a miss gives a null
// pointer and not a neighbour's title. The pointer leads into the global cache; callers copy the
// text at once and must not keep it across a reload.
const basBMFunc::MarcBrief *brief(const QString &recNo)
{
    const long at = basBMFunc::FindMarcBrief(recNo);
    if (at < 0 || at >= basBMFunc::gudtMarcBrief.size())
        return nullptr;
    const basBMFunc::MarcBrief &b = basBMFunc::gudtMarcBrief[at];
    return !recNo.isEmpty() && b.MarcRecNo == recNo ? &b : nullptr;
}
}

QString BriefTitle(const QString &recNo)
{
    const basBMFunc::MarcBrief *b = brief(recNo);
    return b ? b->Title : QString();
}

QString BriefAuthor(const QString &recNo)
{
    const basBMFunc::MarcBrief *b = brief(recNo);
    return b ? b->Author : QString();
}

void RecordTitles::write(controls::FlexGrid *g) const
{
    // Copies of the same record share one read: rows with records 7, 9 and 7 ask for 7 and 9.
    QStringList numbers;
    QSet<QString> seen;
    for (const Cell &c : m_cells)
        if (!c.recNo.isEmpty() && !seen.contains(c.recNo)) {
            seen.insert(c.recNo);
            numbers << c.recNo;
        }
    QHash<QString, basBMFunc::MarcRecord> records;
    bool failed = false;
    if (!numbers.isEmpty())
        records = basBMFunc::ReadMarcRecords(numbers, &failed);
    // the batch read leaves out what it cannot read in one go (short-form texts among them); after a
    // failed read the others would fail the same way
    for (const QString &n : numbers) {
        if (failed)
            break;
        if (!records.contains(n))
            records.insert(n, basBMFunc::ReadMarcRecord(n, &failed));
    }
    // Goes through the noted cells, not the distinct numbers, so that repeated records fill all
    // their rows. A record missing from the hash yields a default-constructed one.
    for (const Cell &c : m_cells) {
        const basBMFunc::MarcRecord rec = records.value(c.recNo);
        g->setText(c.row, c.col, c.recNo.isEmpty() ? QString() : basBMFunc::GetMarcTitle(rec, 0));
        g->setText(c.row, c.col + 1, c.recNo.isEmpty() ? QString() : basBMFunc::GetMarcTitle(rec, 1));
    }
    // once, after the rows: they stay, without the titles that could not be read
    if (failed)
        basLibCommon::ShowDbError();
}
}

// The key must match exactly, including case. A caller has to test the returned function before
// calling it, because an unknown key gives an empty one.
TabLoader ReaderTabLoader(const QString &key)
{
    static const std::pair<const char *, int (*)(frmRedrInfo *)> loaders[] = {
        {"BaseAuth", ShowPageBaseAuth},         {"PartInfo", ShowPagePartInfo},
        {"Rule", ShowPageRule},                 {"CertLost", ShowPageCertLost},
        {"CertInfo", ShowPageCertInfo},         {"LendInfo", ShowPageLendInfo},
        {"LendHistoryInfo", ShowPageLendHistInfo}, {"LendHistoryBak", ShowPageLendHistBak},
        {"VoltInfo", ShowPageVoltInfo},         {"ExceedInfo", ShowPageExceedInfo},
        {"PregInfo", ShowPagePregInfo},         {"PregArriInfo", ShowPagePregArriInfo},
        {"LostInfo", ShowPageLostInfo},         {"ReleInfo", ShowPageReleInfo},
        {"ReleArriInfo", ShowPageReleArriInfo}, {"Deposit", ShowPageDeposit},
        {"Limit", ShowPageLimit},               {"Class", ShowPageClass},
        {"Credit", ShowPageCredit},             {"Suggest", ShowPageSuggest},
        {"ReadStat", ShowPageReadStat},
    };
    for (const auto &[name, loader] : loaders)
        if (key == QLatin1String(name))
            return loader;
    return {};
}
}
