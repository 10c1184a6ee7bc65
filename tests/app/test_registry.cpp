// After the program's registration every entry of every built subsystem is filled: a forgotten entry
// would make the desk silently do nothing. Entries of subsystems not built yet stay empty until their
// folder's register.cpp fills them; move them to the built ones then.
#include "app/wiring.h"
#include "desk/upcalls.h"

#include <QSet>
#include <gtest/gtest.h>

#include <functional>
#include <type_traits>

namespace {

struct Entry {
    QString name;
    bool filled;
};

#define ENTRY(provider, entry) Entry{QStringLiteral(#provider "." #entry), bool(upcalls::Get().provider.entry)}

// Every entry of each struct, by provider. The sizes below keep this table complete.
QVector<Entry> entries()
{
    return {
        ENTRY(desk, Initialize),
        ENTRY(desk, InitFocus),
        ENTRY(desk, InitMarcIdxPara),
        ENTRY(desk, CloseWaitMsg),
        ENTRY(desk, ShowMaxPic),
        ENTRY(readerid, ReadRedr),
        ENTRY(readerid, OpenCardMailbox),
        ENTRY(readerid, ShowUpLend),
        ENTRY(lending, LendBook),
        ENTRY(lending, LoadReaderIni),
        ENTRY(lending, LoadBookIni),
        ENTRY(lending, LoadSoundSettings),
        ENTRY(lending, LoadBarReadRule),
        ENTRY(lending, InitItemBarcodeRules),
        ENTRY(lending, BarReadRuleUsed),
        ENTRY(lending, ApplyBarReadRule),
        ENTRY(lending, ApplyItemBarcodeRules),
        ENTRY(lending, VerifyLendSignature),
        ENTRY(lending, GetReaderPortrait),
        ENTRY(lending, ReaderPortraitRead),
        ENTRY(lending, PasswordReminderWave),
        ENTRY(returning, RetBook),
        ENTRY(returning, RenewBook),
        ENTRY(returning, RenewRedrBook),
        ENTRY(fines, ShowLendFine),
        ENTRY(fines, ShowVoltFine),
        ENTRY(fines, CreateCardIntf),
        ENTRY(fines, ReleaseCardIntf),
        ENTRY(reservations, LoadRedrPregList),
        ENTRY(reservations, txtPregBookCallNo_Click),
        ENTRY(reservations, ShowPregArri),
        ENTRY(reservations, HandToReservation),
        ENTRY(reservations, HandToFetchRequest),
        ENTRY(printing, ShowSlip),
        ENTRY(printing, ShowReport),
        ENTRY(iteminfo, ShowBookInfo),
        ENTRY(readerinfo, ShowRedrInfo),
        ENTRY(logs, SaveSpreadToFile),
        ENTRY(logs, ExportGridToAccess),
        ENTRY(logs, ExportGridToExcel),
        ENTRY(maintenance, ShowMultiSelectLoca),
        ENTRY(extensions, LoadAddins),
        ENTRY(extensions, ReleaseAddins),
        ENTRY(extensions, ExecuteExtensionItem),
        ENTRY(extensions, ApplyDeskTheme),
        ENTRY(extensions, ApplyTheme),
        ENTRY(extensions, RunAutoUpdate),
        ENTRY(extensions, ShowLastUpdating),
        ENTRY(extensions, ShowTextFile),
    };
}

// Entries that stay empty: their subsystem is not built.
const QSet<QString> &expectedEmpty()
{
    static const QSet<QString> names = [] {
        QSet<QString> s;
        for (const char *provider : {"fines", "reservations", "extensions"})
            for (const Entry &e : entries())
                if (e.name.startsWith(QLatin1String(provider) + u'.'))
                    s.insert(e.name);
        s.remove(QStringLiteral("fines.ShowLendFine"));
        s.remove(QStringLiteral("fines.ShowVoltFine"));
        for (const char *built : {"reservations.ShowPregArri", "reservations.HandToReservation",
                                  "reservations.HandToFetchRequest", "reservations.LoadRedrPregList",
                                  "reservations.txtPregBookCallNo_Click"})
            s.remove(QLatin1String(built));
        s.remove(QStringLiteral("fines.CreateCardIntf"));
        s.remove(QStringLiteral("fines.ReleaseCardIntf"));
        for (const char *built : {"extensions.LoadAddins", "extensions.ReleaseAddins", "extensions.ExecuteExtensionItem",
                                  "extensions.ApplyDeskTheme", "extensions.ApplyTheme",
                                  "extensions.RunAutoUpdate", "extensions.ShowLastUpdating", "extensions.ShowTextFile"})
            s.remove(QLatin1String(built));
        return s;
    }();
    return names;
}

template <typename S> constexpr size_t entryCount()
{
    return std::is_empty_v<S> ? 0 : sizeof(S) / sizeof(std::function<void()>);
}

size_t listed(const char *provider)
{
    size_t n = 0;
    for (const Entry &e : entries())
        n += e.name.startsWith(QLatin1String(provider) + u'.');
    return n;
}
}

TEST(Registry, TheTableListsEveryEntry)
{
    const struct {
        const char *provider;
        size_t declared;
    } structs[] = {
        {"desk", entryCount<upcalls::Desk>()},
        {"readerid", entryCount<upcalls::ReaderId>()},
        {"lending", entryCount<upcalls::Lending>()},
        {"returning", entryCount<upcalls::Returning>()},
        {"fines", entryCount<upcalls::Fines>()},
        {"reservations", entryCount<upcalls::Reservations>()},
        {"printing", entryCount<upcalls::Printing>()},
        {"iteminfo", entryCount<upcalls::ItemInfo>()},
        {"readerinfo", entryCount<upcalls::ReaderInfo>()},
        {"cashbook", entryCount<upcalls::CashBook>()},
        {"settings", entryCount<upcalls::Settings>()},
        {"logs", entryCount<upcalls::Logs>()},
        {"maintenance", entryCount<upcalls::Maintenance>()},
        {"extensions", entryCount<upcalls::Extensions>()},
    };
    for (const auto &s : structs)
        EXPECT_EQ(listed(s.provider), s.declared) << s.provider << ": an entry is missing from this test's table";
}

TEST(Registry, EveryEntryOfTheBuiltSubsystemsIsFilledByTheProgramsRegistration)
{
    app::RegisterAll();
    for (const Entry &e : entries()) {
        if (expectedEmpty().contains(e.name))
            EXPECT_FALSE(e.filled) << qPrintable(e.name) << " is filled now: take it off the expected-empty list";
        else
            EXPECT_TRUE(e.filled) << qPrintable(e.name) << " is left empty by app::RegisterAll()";
    }
    upcalls::Reset();
}
