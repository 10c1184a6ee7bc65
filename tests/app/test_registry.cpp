// After the program's registration every entry is filled: a forgotten entry would make the desk
// silently do nothing.
#include "app/wiring.h"
#include "circ/barcoderules.h"
#include "circ/barreadrule.h"
#include "circ/deskconfig.h"
#include "desk/upcalls.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// An entry's name and whether it held a function when entries() ran. It is a snapshot, so the
// table has to be built after the registration it is to judge.
struct Entry {
    QString name;
    bool filled;
};

// Makes the name and the member access from the same two words, so they cannot disagree:
// ENTRY(fines, ShowLendFine) gives "fines.ShowLendFine" and tests
// upcalls::Get().fines.ShowLendFine.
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

// Counts a provider's members by size, at compile time. This holds while S has nothing but
// std::function members, whose size does not depend on their signature: three entries take three
// times the size of one.
template <typename S> constexpr size_t entryCount()
{
    return sizeof(S) / sizeof(std::function<void()>);
}

// A settings load by the function it runs.
QString loadName(const upcalls::Load &load)
{
    const struct {
        const char *name;
        int (*counted)();
        void (*plain)();
    } known[] = {
        {"LoadReaderIni", basLTFunc::LoadReaderIni, nullptr},
        {"LoadBookIni", basLTFunc::LoadBookIni, nullptr},
        {"LoadSoundSettings", nullptr, basLTFunc::LoadSoundSettings},
        {"LoadBarReadRule", nullptr, basLTFunc::LoadBarReadRule},
        {"InitItemBarcodeRules", nullptr, basLTMore::InitItemBarcodeRules},
    };
    // target gives a pointer only when run holds exactly that function pointer type, so at most
    // one of these two is set, and a load registered as a lambda leaves both null.
    const auto *counted = load.run.target<int (*)()>();
    const auto *plain = load.run.target<void (*)()>();
    // The nullptr in a row matches nothing, because a std::function made from a null function
    // pointer is empty and has no target.
    for (const auto &k : known)
        if ((counted && *counted == k.counted) || (plain && *plain == k.plain))
            return QLatin1String(k.name);
    return load.run ? QStringLiteral("<another load>") : QStringLiteral("<empty>");
}

size_t listed(const char *provider)
{
    size_t n = 0;
    // Adds 1 for each match. The dot ends the provider's name, so a longer name that starts the
    // same way is not counted.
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
    // Needs no registration, as only names are counted. A ninth member in Extensions would give 8
    // listed against 9 declared until the table gets its row.
    for (const auto &s : structs)
        EXPECT_EQ(listed(s.provider), s.declared) << s.provider << ": an entry is missing from this test's table";
}

TEST(Registry, EveryEntryOfTheBuiltSubsystemsIsFilledByTheProgramsRegistration)
{
    app::RegisterAll();
    for (const Entry &e : entries())
        EXPECT_TRUE(e.filled) << qPrintable(e.name) << " is left empty by app::RegisterAll()";
    // each moment of the desk loads the settings it needs, in the order of the start-up: the start
    // the field captions before the book settings, the login the sounds before the read rule
    using upcalls::LoadAt;
    const struct {
        LoadAt at;
        QStringList loads;
    } moments[] = {
        {LoadAt::Start, {"LoadReaderIni", "LoadBookIni"}},
        {LoadAt::Login, {"LoadSoundSettings", "LoadBarReadRule"}},
        {LoadAt::DeskWindow, {"InitItemBarcodeRules"}},
    };
    for (const auto &m : moments) {
        QStringList registered;
        for (const upcalls::Load &l : upcalls::Get().loads)
            if (l.at == m.at)
                registered << loadName(l);
        // The joined texts compare names, order and repeats at once: a load registered twice for a
        // moment appears twice and fails.
        EXPECT_EQ(registered.join(u',').toStdString(), m.loads.join(u',').toStdString()) << "at moment " << int(m.at);
    }
    // The registry outlives this test. The checks above are EXPECTs, which do not return early, so
    // this line is reached after a failed one too.
    upcalls::Reset();
}
