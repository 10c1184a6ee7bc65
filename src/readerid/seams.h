#pragma once
// The reader identification's stand-ins (platform/seams.h): empty members run the folder's own code.
#include "platform/seams.h"

#include <QString>
#include <functional>

class frmCircMain;
class QLabel;
class QPixmap;

namespace readerid {

struct ReaderIdSeams {
    // the shared circulation rules the reader box and the reader loading call
    std::function<QString(const QString &)> ApplyBarReadRule;
    std::function<QString(const QString &)> ApplySingleBoxItemRules;  // with the BookBar setting
    std::function<void(const QString &certId, QLabel *picture, const QPixmap &fallback)> GetReaderPortrait;
    // the reader loading of txtRedrBarCode (frmCircMain::intReadRedr): 0 or -1
    std::function<int(frmCircMain *)> LoadReader;
    // the wait between two reads of the card mailbox (one second)
    std::function<void()> CardMailboxWait;
};
inline ReaderIdSeams &Seams() { return platform::seam::folderSeams<ReaderIdSeams>(); }
}
