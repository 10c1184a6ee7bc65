/*
 * Turns one input line into a scrambled password, then unscrambles it again to prove the round
 * trip before anything is written to out.
 */
#include "app/tools.h"

#include "runtime/basLibCommon.h"

#include <QIODevice>

namespace app {

int RunTool(const QStringList &arguments, QIODevice &in, QIODevice &out, QIODevice &err)
{
    if (arguments != QStringList{QStringLiteral("--scramble-password")})
        return -1;
    QByteArray line = in.readLine();
    // Strips \n as well as \r\n but no blanks, which belong to the password.
    while (line.endsWith('\n') || line.endsWith('\r'))
        line.chop(1);
    const QString password = QString::fromLocal8Bit(line);
    const QString stored = basLibCommon::ScramblePwd(password);
    // the stored form holds GBK bytes: a character GBK lacks would never read back
    if (basLibCommon::UnscramblePwd(stored) != password) {
        err.write("zovi: the password holds a character that tarvex.ini cannot hold (GBK)\n");
        return 2;
    }
    out.write(stored.toLatin1() + '\n');
    return 0;
}
}
