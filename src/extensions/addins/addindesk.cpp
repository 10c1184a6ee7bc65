/*
 * Ties the add-in collection to the desk: builds it at login, turns extension points into menu
 * commands, runs shortcuts by key and takes everything down at close. The functions that work on
 * gobjAddins return at once when it is null, so the collection has to be made first. Shortcuts are
 * copied out of the collection before the first one runs, because running one may replace the
 * collection.
 */
#include "extensions/addins/addindesk.h"
#include "controls/commandbar.h"
#include "desk/frmCircMain.h"
#include "runtime/basLibCommon.h"
#include "runtime/fileutil.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace addins {

std::unique_ptr<cAddinsCollection> gobjAddins;

namespace {

const QString kMainMenuPath = QStringLiteral("%frmMain%\\%MainMenu%");

template <typename F>
void ignoringErrors(F step)
{
    try {
        step();
    } catch (const basLibCommon::ProgramEnded &) {
        // Passed on, so that the end of the program is not swallowed as one more failed step.
        throw;
    } catch (...) {
    }
}

// Thrown and caught within LoadAddinMenus, to leave its nested loops in one step.
struct MenuPassFailed {};

} // namespace

void LoadAddins(frmCircMain *w)
{
    ignoringErrors([] { gobjAddins = std::make_unique<cAddinsCollection>(); });
    if (!gobjAddins)
        return;
    ignoringErrors([w] { gobjAddins->setMainForm(w); });
    ignoringErrors([] { gobjAddins->ConfigFile = QStringLiteral("addin.xml"); });
    ignoringErrors([] { gobjAddins->LoadAddins(basLibCommon::gstrPath[0] + QStringLiteral("addins")); });
    ignoringErrors([] { mCommonPlus3::RunAddinInitProcesses(); });
    // The start processes have run by now and may have replaced the collection; this pass uses
    // whichever one gobjAddins holds.
    ignoringErrors([w] { LoadAddinMenus(w); });
}

void LoadAddinMenus(frmCircMain *w)
{
    if (!gobjAddins || !w || !w->cmdBar)
        return;
    QList<const cExtension *> points;
    gobjAddins->GetExtensByPath(kMainMenuPath, points);
    controls::CommandBar *bars[] = {w->cmdBar, w->tbToolBar};
    for (controls::CommandBar *b : bars)
        if (b)
            b->setRedraw(false);
    try {
        for (const cExtension *point : points) {
            // A point at "%frmMain%\%MainMenu%\File" gives "File"; one that ends at "%MainMenu%"
            // gives an empty key, finds no menu and is skipped.
            const QString parentKey = point->GetChildPathKey(QStringLiteral("%MainMenu%"));
            controls::CommandBar *bar = nullptr;
            controls::CommandBarBar *menu = nullptr;
            for (controls::CommandBar *b : bars)
                if (b && !parentKey.isEmpty() && (menu = b->bar(parentKey))) {
                    bar = b;
                    break;
                }
            if (!menu)
                continue;
            for (const cExtenItem &item : point->Items) {
                if (item.ItemKey != QLatin1String("MenuItem"))
                    continue;
                const QString id = item.GetAttributeValue(QStringLiteral("id"));
                // the menus and the toolbar share one set of command keys
                if (id.isEmpty() || std::any_of(std::begin(bars), std::end(bars), [&id](controls::CommandBar *b) {
                        return b && b->item(id);
                    }))
                    continue;
                const QString after = item.GetAttributeValue(QStringLiteral("insertafter"));
                const QString before = item.GetAttributeValue(QStringLiteral("insertbefore"));
                // Neighbours are looked up only in the bar that owns the menu, while the key test
                // above covers both bars.
                controls::CommandBarItem *afterItem = after.isEmpty() ? nullptr : bar->item(after);
                controls::CommandBarItem *beforeItem = before.isEmpty() ? nullptr : bar->item(before);
                // Tested before addItem, so a missing neighbour leaves no half-placed command
                // behind.
                if ((!after.isEmpty() && !afterItem) || (!before.isEmpty() && !beforeItem))
                    throw MenuPassFailed{};
                const bool dropDown = item.GetAttributeValue(QStringLiteral("menu")) == QLatin1String("true");
                controls::CommandBarItem *command = bar->addItem(id, 0, QString(), controls::CommandBarItem::Plain);
                command->setCreationFlag(true);
                command->setCaption(item.GetAttributeValue(QStringLiteral("label")));
                command->setPopup(dropDown);
                // With both neighbours given, "insertafter" decides the place, though both must
                // exist to get here.
                if (afterItem)
                    menu->insertAfter(afterItem, command);
                else if (beforeItem)
                    menu->insertBefore(beforeItem, command);
                else
                    menu->append(command);
                // The new bar carries the item's own key, so a later extension point whose path
                // names that key after "%MainMenu%" finds it as its menu.
                if (dropDown && !bar->bar(id))
                    command->setDropDown(bar->addBar(id, QString()));
            }
        }
    } catch (const basLibCommon::ProgramEnded &) {
        throw;
    } catch (...) {
        // the pass ends here; the commands added so far stay
    }
    // Reached after a pass that broke off as well, so the bars do not stay frozen.
    for (controls::CommandBar *b : bars)
        if (b)
            b->setRedraw(true);
}

void ReleaseAddins()
{
    // Objects go before the folders that may hold their libraries are deleted; the collection goes
    // last because both steps read it.
    ignoringErrors([] { mCommonPlus3::ReleaseAddinAssemblies(); });
    ignoringErrors([] { mCommonPlus3::RemoveUninstalledAddins(); });
    gobjAddins.reset();
}

} // namespace addins

namespace mCommonPlus3 {

using addins::gobjAddins;

void RunAddinInitProcesses()
{
    if (!gobjAddins)
        return;
    QList<cAddinShortCut> processes;
    for (const cAddin *a : gobjAddins->Addins())
        processes += a->AddinInitProcess;
    // taken first: a start process may replace the collection (a re-login) under the loop
    for (const cAddinShortCut &p : processes)
        if (gobjAddins)
            gobjAddins->ExcuteExtenShortcut(p.ClassName, p.ShortCut);
}

void ExecuteExtensionItem(const QString &path, const QString &kind, const QString &key)
{
    if (!gobjAddins)
        return;
    QList<const cExtension *> points;
    gobjAddins->GetExtensByPath(path, points);
    // Holds copies, since the pointers in points would dangle once a shortcut replaced the
    // collection.
    QList<cAddinShortCut> matches;
    for (const cExtension *point : points)
        for (const cExtenItem &item : point->Items)
            if (item.ItemKey.compare(kind, Qt::CaseInsensitive) == 0
                && item.GetAttributeValue(QStringLiteral("id")).compare(key, Qt::CaseInsensitive) == 0)
                matches.append({item.GetAttributeValue(QStringLiteral("Shortcut")), item.GetAttributeValue(QStringLiteral("class"))});
    for (const cAddinShortCut &m : matches)
        if (gobjAddins)
            gobjAddins->ExcuteExtenShortcut(m.ClassName, m.ShortCut);
}

void ReleaseAddinAssemblies()
{
    if (!gobjAddins)
        return;
    // The cAssembly entries stay and lose only their objects; UnRegisteLibrary still needs their
    // file names afterwards.
    for (cAddin *a : gobjAddins->Addins())
        for (const auto &assembly : a->Assemblys())
            assembly->Release();
}

void RemoveUninstalledAddins()
{
    if (!gobjAddins)
        return;
    // canonicalFilePath resolves links and ".." and is empty for a path that does not exist, so
    // real locations are compared below and a missing folder deletes nothing.
    const QString addinsFolder = QFileInfo(basLibCommon::LocalPath(gobjAddins->Path)).canonicalFilePath();
    // Remove changes the list being walked, so the search starts afresh after each removal. The
    // loop ends only because Remove takes the marked add-in out.
    for (;;) {
        cAddin *marked = nullptr;
        for (cAddin *a : gobjAddins->Addins())
            if (a->Status == 2) {
                marked = a;
                break;
            }
        if (!marked)
            return;
        for (const auto &assembly : marked->Assemblys())
            assembly->UnRegisteLibrary();
        // Read before Remove, after which marked may no longer be used. Below "D:/desk/addins",
        // the folder "D:/desk/addins/Foo" passes the test that follows; "D:/desk/addins/Foo/bin"
        // does not.
        const QString folder = QFileInfo(basLibCommon::LocalPath(marked->AddinPath)).canonicalFilePath();
        gobjAddins->Remove(marked);
        // only an add-in's own folder directly below the add-ins folder is ever deleted
        if (!folder.isEmpty() && !addinsFolder.isEmpty() && folder != addinsFolder
            && QFileInfo(folder).path() == addinsFolder)
            mUtility::DeleteFolder(folder, true);
    }
}

} // namespace mCommonPlus3
