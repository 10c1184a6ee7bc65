#pragma once
// The desk's small configuration files below CFG: reader captions (LT/LT_reader.ini), the display
// fields of the reservation list (LT/LT_book.ini), the search kinds (BM/BaseParam/BM_MarcIDX.ini)
// and the sounds of messages, locations and transactions (sound/*.ini).
#include <QList>
#include <QString>
#include <optional>
#include <utility>

namespace basLTFunc {

struct LendBookField {
    QString text;
    int number = 0;
    QString code;  // the display-field number (basBMFunc::GetMarcTitle's kind), as written
};

// Card field captions, entries 0 .. 31 (0 .. 7 are read).
extern QString gstrCertFieldCap[32];
// Reader field captions of LT_reader.ini, entries 0 .. 33, for the reader information windows. The
// desk's reader panel has its own table (basZE1Main::gstrRedrFieldCap, from ze1_readershow.ini).
extern QString gstrRedrIniFieldCap[40];
// Entries 0 .. 10; gintLendBookFieldCount of them are in use.
extern QList<LendBookField> gudtLendBookField;
extern int gintLendBookFieldCount;

// The transaction sounds, in this order.
enum OtherLocaSoundKind { SoundLendDone = 0, SoundReturnDone = 1, SoundReturnOverdue = 2, SoundPasswordReminder = 3 };
struct OtherLocaSound {
    QString flag = QStringLiteral("0");  // "1": play
    QString file;                        // wave file in the sound folder
};
extern OtherLocaSound gstrOtherLocaSound[4];

// Captions of keys R000..R033 (section 读者) and R000..R007 (读者证件); an absent or empty key leaves
// its caption as it was. 0, or -1 after an error.
int LoadReaderIni();
// Section LEND of LT_book.ini from key "001" ("text;number;display-field number") and then the search kinds
// (section 使用检索途径 of BM_MarcIDX.ini from key "001", "caption:code[:number]"), each list up to
// its first absent key. A value that does not split ends the loading with -1, and the count of that
// list keeps its earlier value.
int LoadBookIni();
// snd.ini into the sound column (2) of basLibCommon::gvarMsgCache, snd_loca.ini into column 8 of
// basCodeFunc::gvarOperLoca, other_loca.ini into gstrOtherLocaSound. A file that cannot be opened
// ends the loading there.
void LoadSoundSettings();

// The sound folder (the wave files and the three sound files), ending in "/".
QString SoundFolder();
// A sound file's line: the text before the first "," and the whole rest (empty without a ",").
std::pair<QString, QString> SplitSoundLine(const QString &line);
// The GBK lines of a text file, CR LF or LF; nullopt when it cannot be opened.
std::optional<QStringList> ReadTextLines(const QString &path);
}
