/*
 * Fills the program-wide tables for searching and display from database queries and two ini files.
 * InitMarcIdxPara empties the group lists, then loads groups, title fields, stop words and
 * captions in turn; it stops at the first failure and leaves in place what was loaded by then. A
 * failed query returns at once, while unusable data travels as a BadData exception to one handler
 * that writes the log line. LoadMarcIdxIni works apart from this and fills the search kinds.
 */
#include "runtime/marc/marcidxpara.h"
#include "platform/privateprofile.h"
#include "runtime/basLibCommon.h"
#include "runtime/marc/MarcRecord.h"

namespace basBMFunc {

QVector<MarcIdxGroup> gudtIdxGroup[4];
QVector<MarcIdxGroup> gudtDispField[4];
int gintIdxGroupMax = 0;
QVector<QString> gstrTitleFieldCN;
QVector<QString> gstrTitleFieldUS;
QString gstrStopword[4];
MarcInfoItem gudtMarcInfo[2][151];
int gintMarcInfoCount[2] = {0, 0};
QVector<IndexFieldItem> gudtIndexField;
int gintIndexFieldCount = 0;

namespace {
struct BadData {};

// The number a text begins with, as the old runtime's Val reads it; 0 when it begins with none.
int leadingInt(const QString &text)
{
    // Takes an optional sign and ASCII digits: " 12a" gives 12. A lone sign or a number too large
    // for int gives 0, because toInt fails on it.
    const QString t = text.trimmed();
    qsizetype i = (t.startsWith(u'-') || t.startsWith(u'+')) ? 1 : 0;
    while (i < t.size() && t.at(i).isDigit() && t.at(i).unicode() < 0x80)
        ++i;
    return t.left(i).toInt();
}

// 7 becomes "007"; a number of four digits is not cut.
QString key3(int n) { return QStringLiteral("%1").arg(n, 3, 10, QLatin1Char('0')); }

QString baseParamFile(const char *name)
{
    // The name is joined on without a separator, so the setting has to end in one.
    return basLibCommon::GetSysInfo(17).toString() + QString::fromLatin1(name);
}

bool loadGroups(int useType, int format)
{
    using namespace basLibCommon;
    gstrSql = QStringLiteral(" SELECT marc_idx_grp,marc_idx_grp_name,stopword_flag,marc_field")
        + QStringLiteral("   FROM marc_idx_para ") + QStringLiteral("  WHERE marc_type_id=") + SqlStr(format)
        + QStringLiteral("    AND use_type=") + SqlStr(useType) + QStringLiteral("  ORDER BY marc_idx_grp");
    QueryResult rows;
    if (DbSelect(gstrSql, rows) < 0)
        return false;
    const int count = rows.recordCount();
    // The maximum only grows during a load, so the resize below never cuts off groups already
    // stored for another format: after 5 groups in format 0 and 3 in format 1, the lists keep 6
    // elements.
    if (count > gintIdxGroupMax)
        gintIdxGroupMax = count;
    QVector<MarcIdxGroup> *groups = useType == 0 ? gudtIdxGroup : gudtDispField;
    for (int f = 0; f < 4; ++f)
        groups[f].resize(gintIdxGroupMax + 1);
    for (int k = 0; k < count; ++k) {
        // Data rows of a result start at 2, so group k comes from row k + 2.
        MarcIdxGroup &g = groups[format][k];
        g.Code = FixedText(rows.text(k + 2, 0), 2);
        g.Name = rows.text(k + 2, 1);
        g.StopwordFlag = int(rows.number(k + 2, 2));
        g.MarcField = rows.text(k + 2, 3);
    }
    return true;
}

bool loadTitleFields(int format, QVector<QString> &fields)
{
    using namespace basLibCommon;
    gstrSql = QStringLiteral(" SELECT marc_field") + QStringLiteral("   FROM title_field ")
        + QStringLiteral("  WHERE marc_type_id=") + SqlStr(format) + QStringLiteral("  ORDER BY serial");
    QueryResult rows;
    if (DbSelect(gstrSql, rows) < 0)
        return false;
    fields.resize(rows.recordCount() + 1);
    for (int k = 0; k < rows.recordCount(); ++k)
        fields[k] = rows.text(k + 2, 0);
    // A resize keeps old elements: when a reload goes from 5 rows to 3, element 3 still holds the
    // former fourth reference until it is cleared here.
    fields.last().clear();
    return true;
}

void loadMarcInfo()
{
    const QString file = baseParamFile("MarcInfo.ini");
    const QString sections[2] = {QStringLiteral("CN"), QStringLiteral("US")};
    for (int s = 0; s < 2; ++s) {
        gintMarcInfoCount[s] = 0;
        for (int i = 0;; ++i) {
            QString value;
            // Keys run 001, 002 and on without gaps; the first that yields nothing ends the
            // section.
            if (platform::getPrivateProfileString(sections[s], key3(i + 1), QString(), &value, 256, file) == 0)
                break;
            const qsizetype bar = value.indexOf(u'|');
            // The array takes 151 entries, so key 152 is refused, as is an entry without the bar
            // between caption and field code.
            if (i > 150 || bar < 0)
                throw BadData();
            gudtMarcInfo[s][i].Caption = value.left(bar);
            gudtMarcInfo[s][i].FieldCode = value.mid(bar + 1).trimmed();
            // Counted entry by entry, so the count covers just what is stored even when a later
            // entry throws.
            gintMarcInfoCount[s] = i + 1;
        }
    }
}
}

int InitMarcIdxPara()
{
    using namespace basLibCommon;
    gintIdxGroupMax = 0;
    // Emptied first because the resize in loadGroups keeps old elements, which would show up as
    // groups behind a format's last one.
    for (int f = 0; f < 4; ++f) {
        gudtIdxGroup[f].clear();
        gudtDispField[f].clear();
    }
    try {
        for (int u = 0; u <= 1; ++u)
            for (int f = 0; f <= 3; ++f)
                if (!loadGroups(u, f))
                    return -1;
        if (!loadTitleFields(0, gstrTitleFieldCN) || !loadTitleFields(1, gstrTitleFieldUS))
            return -1;

        // Groups of use types 2 and 3 belong to the cataloguing side; the desk only needs them to load.
        for (int u = 2; u <= 3; ++u) {
            gstrSql = QStringLiteral("SELECT marc_idx_grp,marc_field FROM marc_idx_para WHERE use_type=") + SqlStr(u);
            QueryResult rows;
            if (DbSelect(gstrSql, rows) < 0)
                return -1;
        }

        gstrSql = QStringLiteral(" SELECT stopword_cont,stopword_type ") + QStringLiteral("   FROM stopword")
            + QStringLiteral("  ORDER BY stopword_type");
        QueryResult words;
        if (DbSelect(gstrSql, words) < 0)
            return -1;
        // The fourth list may be missing (it reads the result's spare row); fewer rows are bad data.
        if (words.recordCount() < 3)
            throw BadData();
        for (int i = 0; i < 4; ++i)
            gstrStopword[i] = words.text(i + 2, 0);

        loadMarcInfo();
        return 0;
    } catch (const BadData &) {
        LIB_WriteLogFile(QStringLiteral("系统初始化"),
                         QStringLiteral("初始化MARC索引参数出错，请代码管理员检查marc_idx_para数据是否正确。"), 0);
        return -1;
    }
}

int LoadMarcIdxIni()
{
    const QString file = baseParamFile("BM_MarcIDX.ini");
    for (int n = 1;; ++n) {
        QString value;
        if (platform::getPrivateProfileString(QStringLiteral("使用检索途径"), key3(n), QString(), &value, 256, file) == 0)
            break;
        // The first pass cuts the old list to one element and each later pass adds one. When key
        // 001 yields nothing, the loop ends before this and the old list stays.
        gudtIndexField.resize(n);
        const QStringList parts = value.split(u':');
        // An entry is a caption, a code and an optional number parted by colons. One without a
        // colon is reported and logged and ends the load, with its element still in the list.
        if (parts.size() < 2) {
            basLibCommon::RaiseRuntimeError(9, QStringLiteral("下标越界"), QStringLiteral("LoadMarcIdxIni"));
            basLibCommon::ShowDbError();
            basLibCommon::LIB_WriteLogFile(QStringLiteral("系统初始化"),
                                           QStringLiteral("初始化编目数据参数出错，请请恢复cfg\\bm\\baseparam。"), 0);
            basLibCommon::LIB_WriteLogFile(QStringLiteral("编目参数文件初始化错"), QStringLiteral("文件出错在") + file, 0);
            break;
        }
        IndexFieldItem &item = gudtIndexField[n - 1];
        item.Caption = parts[0];
        item.Code = parts[1];
        item.Number = parts.size() > 2 ? leadingInt(parts[2]) : 0;
    }
    return -1;
}

int GetIdxTermMaxBytes() { return 60; }
}
