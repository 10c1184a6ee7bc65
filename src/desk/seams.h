#pragma once
// The desk's stand-ins (platform/seams.h): empty members run the folder's own code.
#include "platform/seams.h"

#include <QString>
#include <functional>
#include <memory>

class QIODevice;

class frmCircLogo;

namespace desk {

struct DeskSeams {
    // the login procedure of 登录 (start-up tests that only look at what reached the boxes)
    std::function<void(frmCircLogo *)> Login;
    // the desk window's set-up after a login and its first focus (frmCircMain::pInitialize, pInitFocus)
    std::function<void()> InitializeDesk;
    std::function<void()> InitDeskFocus;
    // a display kind of a bibliographic record by its number (basBMFunc::GetMarcTitle of the record)
    std::function<QString(const QString &marcRecNo, int displayKind)> MarcTitle;
    // the barcode file of the import, opened for reading (a file whose reading fails part way)
    std::function<std::unique_ptr<QIODevice>(const QString &path)> OpenBarcodeFile;
};
inline DeskSeams &Seams() { return platform::seam::folderSeams<DeskSeams>(); }
}
