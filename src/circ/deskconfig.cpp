/*
 * Fills the desk's global tables from small configuration files. LoadReaderIni and LoadBookIni ask
 * for numbered keys one at a time through profileValue, while LoadSoundSettings takes whole GBK
 * files through ReadTextLines and cuts each line with SplitSoundLine. The sounds are written into
 * the message and location caches, so those need their rows before LoadSoundSettings runs: a line
 * whose id or location is not found there is dropped.
 */
#include "circ/deskconfig.h"

#include "circ/barcoderules.h"
#include "desk/basZE1Main.h"
#include "platform/gbk.h"
#include "platform/privateprofile.h"
#include "runtime/basCodeFunc.h"
#include "runtime/basLibCommon.h"
#include "runtime/marc/marcidxpara.h"

#include <QFile>
#include <cmath>
#include <optional>

namespace basLTFunc {

QString gstrCertFieldCap[32];
QString gstrRedrIniFieldCap[40];
QList<LendBookField> gudtLendBookField;
int gintLendBookFieldCount = 0;
OtherLocaSound gstrOtherLocaSound[4];

namespace {

QString cfgFile(const QString &relative)
{
    return basLibCommon::LocalPath(basLibCommon::GetSysInfo(14).toString() + relative);
}

// The default is empty, so callers cannot tell an absent key from an empty one; the numbered lists
// end at either.
QString profileValue(const QString &file, const QString &section, const QString &key)
{
    QString value;
    platform::getPrivateProfileString(section, key, QString(), &value, 256, file);
    return value;
}

// Accepts text such as " 12 " or "2.6" (giving 3); under the default rounding mode a half goes to
// the even neighbour, so "2.5" gives 2. Text that is no number, or far outside the 16-bit range,
// gives nullopt.
std::optional<int> wholeNumber(const QString &text)
{
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    if (!ok || v < -32768.5 || v > 32767.5)
        return std::nullopt;
    return int(std::nearbyint(v));
}

}

std::optional<QStringList> ReadTextLines(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return std::nullopt;
    // Splitting bytes before decoding is sound because no GBK character contains the byte of a
    // line feed. A final line feed leaves one empty piece, removed below, so an empty file gives
    // an empty list rather than nullopt.
    QList<QByteArray> raw = f.readAll().split('\n');
    if (!raw.isEmpty() && raw.last().isEmpty())
        raw.removeLast();
    QStringList lines;
    for (QByteArray line : raw) {
        if (line.endsWith('\r'))
            line.chop(1);
        lines.append(platform::fromGbk(line));
    }
    return lines;
}

// Nothing is trimmed, and later commas stay in the second part: "12,a,b.wav" gives "12" and
// "a,b.wav".
std::pair<QString, QString> SplitSoundLine(const QString &line)
{
    const qsizetype comma = line.indexOf(u',');
    if (comma < 0)
        return {line, QString()};
    return {line.left(comma), line.mid(comma + 1)};
}

QString SoundFolder()
{
    return cfgFile(QStringLiteral("sound\\"));
}

namespace {

int loadLendBookFields()
{
    const QString file = cfgFile(QStringLiteral("LT\\LT_book.ini"));
    gudtLendBookField.resize(11);
    int count = 0;
    for (; count < 11; ++count) {
        // Keys count from one and are padded to three digits: count 0 asks for "001", count 9 for
        // "010".
        const QString value = profileValue(file, QStringLiteral("LEND"), QStringLiteral("%1").arg(count + 1, 3, 10, QLatin1Char('0')));
        if (value.isEmpty())
            break;
        const qsizetype first = value.indexOf(u';');
        const qsizetype second = first < 0 ? -1 : value.indexOf(u';', first + 1);
        if (second < 0)
            return -1;
        // For "Title;12;3" the separators are at 5 and 8, so two characters from position 6 give
        // 12; everything after the second separator, further semicolons included, becomes the
        // code.
        const std::optional<int> number = wholeNumber(value.mid(first + 1, second - first - 1));
        if (!number)
            return -1;
        gudtLendBookField[count] = LendBookField{value.left(first), *number, value.mid(second + 1)};
    }
    // Set only once the whole list has been read; entries from this count on may still hold values
    // of an earlier load.
    gintLendBookFieldCount = count;
    return 0;
}

int loadSearchKinds()
{
    const QString file = basLibCommon::LocalPath(basLibCommon::GetSysInfo(17).toString() + QStringLiteral("BM_MarcIDX.ini"));
    basBMFunc::gudtIndexField = QVector<basBMFunc::IndexFieldItem>(21);
    int count = 0;
    for (; count < 21; ++count) {
        const QString value =
            profileValue(file, QStringLiteral("使用检索途径"), QStringLiteral("%1").arg(count + 1, 3, 10, QLatin1Char('0')));
        if (value.isEmpty())
            break;
        const QStringList parts = value.split(u':');
        if (parts.size() < 2)
            return -1;
        basBMFunc::IndexFieldItem &item = basBMFunc::gudtIndexField[count];
        item.Caption = parts[0];
        item.Code = parts[1];
        // A missing or unreadable number becomes 0 here, whereas in the LEND list it ends the
        // loading.
        item.Number = parts.size() > 2 ? wholeNumber(parts[2]).value_or(0) : 0;
    }
    basBMFunc::gintIndexFieldCount = count;
    return 0;
}
}

int LoadReaderIni()
{
    const QString file = cfgFile(QStringLiteral("LT\\LT_reader.ini"));
    for (int i = 0; i <= 33; ++i) {
        const QString value = profileValue(file, QStringLiteral("读者"), QStringLiteral("R%1").arg(i, 3, 10, QLatin1Char('0')));
        if (!value.isEmpty())
            gstrRedrIniFieldCap[i] = value;
    }
    for (int i = 0; i <= 7; ++i) {
        const QString value = profileValue(file, QStringLiteral("读者证件"), QStringLiteral("R%1").arg(i, 3, 10, QLatin1Char('0')));
        if (!value.isEmpty())
            gstrCertFieldCap[i] = value;
    }
    return 0;
}

int LoadBookIni()
{
    // The search kinds are not read when the display fields fail, so their table and count stay
    // untouched.
    if (loadLendBookFields() < 0)
        return -1;
    return loadSearchKinds();
}

void LoadSoundSettings()
{
    const std::optional<QStringList> messages = ReadTextLines(SoundFolder() + QStringLiteral("snd.ini"));
    if (!messages)
        return;
    QueryResult &cache = basLibCommon::gvarMsgCache;
    for (const QString &line : *messages) {
        const auto [id, wave] = SplitSoundLine(line);
        // the cache is ordered by msg_id descending: past the id, it is not there
        for (int i = 0; i < cache.recordCount(); ++i) {
            // Data rows start at row 2, hence i + 2 in all these loops.
            const QString cached = cache.text(i + 2, 0);
            // Ids are compared as texts, so the descending order must be text order too: "9" comes
            // before "10". With rows in numeric order this would stop too early.
            if (cached < id)
                break;
            // No break after a hit: further rows with the same id get the sound as well.
            if (cached == id)
                cache.set(i + 2, 2, wave);
        }
    }

    // Clearing the column first keeps a location that has left the file from holding its old
    // sound. It happens even when snd_loca.ini cannot be opened, but not when snd.ini could not.
    QueryResult &locations = basCodeFunc::gvarOperLoca;
    for (int i = 0; i < locations.recordCount(); ++i)
        locations.set(i + 2, 8, QString());
    const std::optional<QStringList> locaLines = ReadTextLines(SoundFolder() + QStringLiteral("snd_loca.ini"));
    if (!locaLines)
        return;
    for (const QString &line : *locaLines) {
        const auto [field, wave] = SplitSoundLine(line);
        // The first character of the field is not part of the location: "1A01" looks for "A01".
        const QString loca = field.mid(1);
        for (int i = 0; i < locations.recordCount(); ++i) {
            if (locations.text(i + 2, 0) == loca) {
                locations.set(i + 2, 8, wave);
                break;
            }
        }
    }

    // Back to the defaults, so that a transaction without a line stays at flag "0" with no file.
    for (OtherLocaSound &sound : gstrOtherLocaSound)
        sound = OtherLocaSound();
    const std::optional<QStringList> otherLines = ReadTextLines(SoundFolder() + QStringLiteral("other_loca.ini"));
    if (!otherLines)
        return;
    // The line's position picks the sound, in the order of OtherLocaSoundKind: the first line is
    // SoundLendDone. An empty line therefore still uses up its place, and lines after the fourth
    // are ignored.
    for (qsizetype k = 0; k < otherLines->size() && k < 4; ++k) {
        const auto [flag, wave] = SplitSoundLine(otherLines->at(k));
        gstrOtherLocaSound[k].flag = variantText(basLTMore::LeadingNumber(flag));
        gstrOtherLocaSound[k].file = wave;
    }
}
}
