/*
 * One switch turns errno values into Windows codes, the other turns codes into English text, and
 * the two chain: ENOENT becomes 2, then "The system cannot find the file specified."
 */
#include "platform/winerror.h"

#include <cerrno>

namespace platform {

int windowsErrorFromErrno(int err)
{
    switch (err) {
    case ENOENT: return 2;
    case EMFILE:
    case ENFILE: return 4;
    case EACCES:
    case EPERM: return 5;
    case ENOMEM: return 8;
    case ENOSPC: return 112;
    case EINVAL: return 87;
    case ENAMETOOLONG: return 206;
    case EEXIST: return 183;
    // An errno not listed becomes 31, which has a text below, so each code answered here yields a
    // message.
    default: return 31;
    }
}

QString windowsErrorText(int code)
{
    const char *text = nullptr;
    switch (code) {
    case 2: text = "The system cannot find the file specified."; break;
    case 4: text = "The system cannot open the file."; break;
    case 5: text = "Access is denied."; break;
    case 8: text = "Not enough memory resources are available to process this command."; break;
    case 31: text = "A device attached to the system is not functioning."; break;
    case 87: text = "The parameter is incorrect."; break;
    case 112: text = "There is not enough space on the disk."; break;
    // No errno above maps to this code: SharedMemory::open sets it itself for a name with a slash
    // or null character.
    case 123: text = "The filename, directory name, or volume label syntax is incorrect."; break;
    case 160: text = "One or more arguments are not correct."; break;
    case 183: text = "Cannot create a file when that file already exists."; break;
    case 206: text = "The filename or extension is too long."; break;
    default: return {};
    }
    return QString::fromLatin1(text) + QStringLiteral("\r\n");
}
}
