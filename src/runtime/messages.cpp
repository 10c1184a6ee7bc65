// Messages by id from the cached msg_mst, their boxes and sounds, and the system facts by index.
#include "runtime/basLibCommon.h"
#include "platform/modal.h"
#include "platform/sound.h"

namespace basLibCommon {

// Rows count from 2; column 0 is the id, 1 the text and 2 the sound file.
QueryResult gvarMsgCache;
QString gstrWkrNo, gstrWkrPwd, gstrCurLoca, gstrComputer;

namespace {
void replaceFirst(QString &text, const QString &marker, const QString &with)
{
    // Only the first occurrence is replaced, in either case.
    const int at = text.indexOf(marker, 0, Qt::CaseInsensitive);
    if (at >= 0)
        text.replace(at, marker.size(), with);
}
}

// The first six characters are the id and the rest is the argument for "%S": "E00001abc" puts
// "abc" into message E00001. Fetching the text also starts the message's sound. An unknown id
// returns the request unchanged, which MsgBoxText uses to detect a miss.
QString GetMsgText(const QString &request)
{
    const QString id = request.left(6);
    for (int row = 2; row < gvarMsgCache.recordCount() + 2; ++row) {
        if (gvarMsgCache.text(row, 0) != id)
            continue;
        const QString sound = gvarMsgCache.text(row, 2);
        if (!sound.isEmpty())
            platform::playSoundAsync(LocalPath(gstrPath[3] + QStringLiteral("sound\\") + sound));
        QString text = gvarMsgCache.text(row, 1);
        replaceFirst(text, QStringLiteral("%S"), request.mid(6));
        // Runs after the argument is in, so a "\N" inside the argument can be the one replaced.
        replaceFirst(text, QStringLiteral("\\N"), QStringLiteral("\r"));
        return text;
    }
    return request;
}

QString MsgBoxText(const QString &request)
{
    const QChar kind = request.isEmpty() ? QChar() : request.at(0);
    if (!QStringLiteral("EIWQS").contains(kind))
        return request;
    QString text = GetMsgText(request);
    // No such message: the request is itself the text, shown without its kind letter, so "Edisk
    // full" reads "disk full".
    if (text == request)
        text = text.mid(1);
    // A lone carriage return does not break a line in Qt's boxes.
    return text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
}

int ShowMsg(const QString &request)
{
    FlushPendingCommit();  // no box waits with rows still locked
    platform::MessageBoxRequest box;
    box.title = variantText(GetSysPara(1));
    const QChar kind = request.isEmpty() ? QChar() : request.at(0);
    box.text = MsgBoxText(request);
    bool beepFirst = true;
    // The first letter picks icon, buttons and default. W and Q start on Cancel, so a stray Enter
    // does not confirm; S starts on OK. Any other letter gives an error box without a beep, its
    // text left whole.
    switch (kind.unicode()) {
    case 'E': box.icon = platform::BoxIcon::Error; break;
    case 'I': box.icon = platform::BoxIcon::Information; beepFirst = false; break;
    case 'W': box.icon = platform::BoxIcon::Warning; box.okCancel = true; box.defaultOk = false; break;
    case 'Q': box.icon = platform::BoxIcon::Question; box.okCancel = true; box.defaultOk = false; break;
    case 'S': box.icon = platform::BoxIcon::Question; box.okCancel = true; box.defaultOk = true; break;
    default:
        box.icon = platform::BoxIcon::Error;
        beepFirst = false;
        break;
    }
    if (beepFirst)
        platform::beep();
    return platform::messageBox(box);
}

QVariant GetSysInfo(int index)
{
    switch (index) {
    // The date entries ask GetServerDate anew on every call, so a date and a time fetched
    // separately can belong to different moments.
    case 0: return GetServerDate();
    case 1: return GetServerDate().left(10);
    case 2: return GetServerDate().right(8);
    case 3: return gstrCurLoca;
    case 4: return gstrWkrNo;
    case 5: return gstrWkrPwd;
    case 7: return GetServerDate().left(4);
    case 8: return true;
    case 9: {
        const QString d = GetServerDate();
        // Rejoins date and time with exactly one blank; an empty answer stays empty instead of
        // becoming a lone blank.
        return d.isEmpty() ? QString() : d.left(10) + u' ' + d.right(8);
    }
    default:
        if (index >= 10 && index <= 20) {
            // Indexes 10 to 20 map to gstrPath in order except for three: 13 gives entry 5, 14
            // gives 3 and 15 gives 4.
            static const int folder[] = {0, 1, 2, 5, 3, 4, 6, 7, 8, 9, 10};
            return gstrPath[folder[index - 10]];
        }
        return QString();
    }
}
}
