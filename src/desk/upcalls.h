#pragma once
// The one registry through which the desk and the subsystems below reach the windows and work of the
// subsystems built above them. One struct per providing subsystem, the menu-command table, the
// callbacks run once the desk window exists and the settings loads of the desk's start and login.
// What a folder's library links (CMakeLists.txt) it calls directly, never through here.
//
// An empty entry does nothing: nothing opens, nothing is shown, and Call() answers the caller's
// fallback. Only a folder's register.cpp (its Register(), called from src/app/wiring.cpp in the
// order of the libraries) fills entries; tests fill the ones they stand in for and Reset() the rest.
//
// Adding a window of your subsystem that the desk or a lower subsystem opens:
// 1. declare one entry for it in your subsystem's struct below (one per window; the arguments say how
//    it was reached, e.g. ItemWindowArgs), or, for a window that is only a menu command, no entry:
//    its command key (e.g. mnuToolNews) goes into `commands`, and the key needs a row in the
//    dispatcher's table (src/desk/frmCircMain_dispatch.cpp) that hands it to `commands`: a key without
//    a row goes to the add-ins' menu items;
// 2. call it at the opening site with upcalls::Call(entry, [fallback,] args...);
// 3. fill it in your folder's register.cpp;
// 4. add it to the table of tests/app/test_registry.cpp (that test fails for an entry left empty).
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <functional>
#include <type_traits>

class frmCircMain;
class QWidget;

namespace readerid {
struct ArrivalNotice;
}
namespace basLibCommon {
class PrtTable;  // runtime/printtable.h
}
namespace printing {
struct Report;  // runtime/printtable.h
}

namespace upcalls {

// Reader identification (src/readerid).
struct ReaderId {
    std::function<int(frmCircMain *)> ReadRedr;  // load the reader in txtRedrBarCode: 0 or -1
    std::function<void()> OpenCardMailbox;       // the virtual-card mailbox, "CS999" when empty
    std::function<void(frmCircMain *)> ShowUpLend;  // failed universal-card uploads, modal (also mnuUpLend)
};

// When the desk loads the settings of the shared circulation rules (src/circ).
enum class LoadAt {
    Start,       // the program's start, once the system parameters are read
    Login,       // a login, once the code tables are read
    DeskWindow,  // the desk window set up for the worker
};
struct Load {
    LoadAt at;
    std::function<void()> run;
};

// Returning and renewal (src/returning). Each answers 0 or -1 as the method of the same name.
struct Returning {
    std::function<int(frmCircMain *)> RetBook;
    std::function<int(frmCircMain *)> RenewBook;      // renew the lend box's copy by barcode alone
    std::function<int(frmCircMain *)> RenewRedrBook;  // renew it for the reader on screen
};

// Where a fine or violation window was opened from: the menu does its own debt query first; a
// transaction (reader loading, return, renewal) has set gstrCurCertId and gdblCurDebt.
enum class FineFrom { Transaction, Menu };

// Fines and payments (src/fines).
struct Fines {
    // The overdue-fine dialog for basZE1Main::gstrCurCertId, shown modally unless nothing needs showing.
    // It may settle fines and lower basZE1Main::gdblCurDebt.
    std::function<void(frmCircMain *, FineFrom)> ShowLendFine;
    // The violation window; the scanned card when opened by the reader loading, "" from the menu.
    std::function<void(frmCircMain *, FineFrom, const QString &cardBarcode)> ShowVoltFine;
    std::function<void()> CreateCardIntf;  // a new campus one-card component
    std::function<void()> ReleaseCardIntf;
};

// Reservations (src/reservations).
struct Reservations {
    std::function<bool(frmCircMain *)> LoadRedrPregList;  // the reader's open reservations; true: failed
    std::function<void(frmCircMain *)> txtPregBookCallNo_Click;  // the search cell into editing
    std::function<void(frmCircMain *, const readerid::ArrivalNotice &)> ShowPregArri;  // modal over the desk
};

// Printing (src/printing).
struct Printing {
    // The slip window shown modally for the table (row 1 one slip whose last column names its kind).
    std::function<void(const basLibCommon::PrtTable &table, const QString &reportName)> ShowSlip;
    // The report preview of the report; nothing opens for a report without data rows unless it says so.
    std::function<void(const printing::Report &report)> ShowReport;
};

// Item information (src/iteminfo).
struct ItemWindowArgs {
    QString marcRecNo;   // the record shown; "" for none
    QString searchKind;  // the quick search's kind caption ("条码号", "标准号"), "" for none
    QString searchText;
    bool deskOwned = false;  // kept above the desk as its own window; else a window of its own
    bool deskKeepsKeyboard = false;  // shown to be looked at while the desk's handler goes on
};
struct ItemInfo {
    std::function<void(frmCircMain *owner, const ItemWindowArgs &)> ShowBookInfo;  // modeless
};

// Reader information (src/readerinfo).
struct ReaderInfo {
    std::function<void(frmCircMain *)> ShowRedrInfo;  // for basZE1Main::gstrSeekCertId
};

// Extensions: add-ins, themes, updates (src/extensions).
struct Extensions {
    std::function<void(frmCircMain *)> LoadAddins;  // collections, start processes, menu items
    std::function<void()> ReleaseAddins;            // assemblies released, removals carried out
    // Menu keys the desk does not know: the add-ins' items.
    std::function<void(frmCircMain *, const QString &path, const QString &kind, const QString &key)> ExecuteExtensionItem;
    std::function<void(frmCircMain *)> ApplyDeskTheme;  // the theme of gstrStyleID (may change it)
    std::function<void(QWidget *)> ApplyTheme;          // the current theme on a window
    std::function<void()> RunAutoUpdate;
    // The update notes viewer, shown modally.
    std::function<void(const QString &signature, const QString &loadPath)> ShowLastUpdating;
    // A rich-text or plain-text file in the text viewer, shown modally.
    std::function<void(const QString &path)> ShowTextFile;
};

struct Registry {
    ReaderId readerid;
    Returning returning;
    Fines fines;
    Reservations reservations;
    Printing printing;
    ItemInfo iteminfo;
    ReaderInfo readerinfo;
    Extensions extensions;
    // The windows behind menu commands, by command key (mnuRedrInfo, mnuOption, mnuToolNews ...). The
    // desk's own part of a command (rights, focus, the work before and after) stays the desk's.
    QHash<QString, std::function<void(frmCircMain *)>> commands;
    // Run in order once the desk window and its controls exist.
    QVector<std::function<void(frmCircMain *)>> loaded;
    // The settings loads, run in this order at their moment (RunLoads).
    QVector<Load> loads;
};

Registry &Get();
void Reset();
// Runs the loads of that moment, in the order they were added.
void RunLoads(LoadAt at);

// Calls the entry, or answers fallback when it is empty.
template <typename R, typename... P, typename... A>
    requires(!std::is_void_v<R>)
R Call(const std::function<R(P...)> &entry, std::type_identity_t<R> fallback, A &&...args)
{
    return entry ? entry(std::forward<A>(args)...) : fallback;
}

// Calls the entry when it is filled.
template <typename... P, typename... A>
void Call(const std::function<void(P...)> &entry, A &&...args)
{
    if (entry)
        entry(std::forward<A>(args)...);
}
}
