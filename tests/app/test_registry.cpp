// After the program's registration every entry is filled: a forgotten entry would make the desk
// silently do nothing.
#include "app/wiring.h"
#include "desk/upcalls.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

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
        ENTRY(readerid, ReadRedr),
        ENTRY(readerid, OpenCardMailbox),
        ENTRY(readerid, ShowUpLend),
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
        ENTRY(printing, ShowSlip),
        ENTRY(printing, ShowReport),
        ENTRY(iteminfo, ShowBookInfo),
        ENTRY(readerinfo, ShowRedrInfo),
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

template <typename S> constexpr size_t entryCount()
{
    return sizeof(S) / sizeof(std::function<void()>);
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
        {"readerid", entryCount<upcalls::ReaderId>()},
        {"returning", entryCount<upcalls::Returning>()},
        {"fines", entryCount<upcalls::Fines>()},
        {"reservations", entryCount<upcalls::Reservations>()},
        {"printing", entryCount<upcalls::Printing>()},
        {"iteminfo", entryCount<upcalls::ItemInfo>()},
        {"readerinfo", entryCount<upcalls::ReaderInfo>()},
        {"extensions", entryCount<upcalls::Extensions>()},
    };
    for (const auto &s : structs)
        EXPECT_EQ(listed(s.provider), s.declared) << s.provider << ": an entry is missing from this test's table";
}

TEST(Registry, EveryEntryOfTheBuiltSubsystemsIsFilledByTheProgramsRegistration)
{
    app::RegisterAll();
    for (const Entry &e : entries())
        EXPECT_TRUE(e.filled) << qPrintable(e.name) << " is left empty by app::RegisterAll()";
    // each moment of the desk loads the settings it needs
    for (upcalls::LoadAt at : {upcalls::LoadAt::Start, upcalls::LoadAt::Login, upcalls::LoadAt::DeskWindow})
        EXPECT_TRUE(std::any_of(upcalls::Get().loads.cbegin(), upcalls::Get().loads.cend(),
                                [at](const upcalls::Load &l) { return l.at == at && l.run; }))
            << "no load at moment " << int(at);
    upcalls::Reset();
}
