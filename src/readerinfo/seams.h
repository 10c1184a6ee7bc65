#pragma once
// The reader information's stand-ins (platform/seams.h): empty members run the folder's own code.
#include "platform/seams.h"

#include <QHash>
#include <QString>
#include <functional>

namespace readerinfo {

class frmRedrInfo;

struct ReaderInfoSeams {
    // a tab's loader by tab key (readertabs.h); a key not in it takes the window's own
    QHash<QString, std::function<int(frmRedrInfo *)>> Loaders;
    // the batch search window (frmRedrSearch.h), shown modally for the lookup kind and text; true with
    // the chosen reader's cert_id and card barcode
    struct {
        std::function<bool(frmRedrInfo *, int kind, const QString &text, QString &certId, QString &barcode)> Show;
        std::function<bool()> Loaded;  // the window is still loaded from an earlier use
        std::function<void()> Unload;
    } Batch;
};
inline ReaderInfoSeams &Seams() { return platform::seam::folderSeams<ReaderInfoSeams>(); }
}
