#pragma once
// The add-ins in the desk: loaded at every login (start processes, menu items), their commands
// dispatched by key, their objects released and the marked ones removed when the desk closes.
#include "extensions/addins/cAddinsCollection.h"

#include <memory>

class frmCircMain;

namespace addins {
// The add-in collection of the running program; a new one at every login, none after the desk closed.
extern std::unique_ptr<cAddinsCollection> gobjAddins;

// The login's add-in steps, each alone with its errors ignored: a new collection for the desk window,
// the folders of "<program folder>addins" read, the start processes run, the menu pass.
void LoadAddins(frmCircMain *w);
// Adds the add-ins' "MenuItem" items under "%frmMain%\%MainMenu%" to the desk's menus (looked up in
// cmdBar, then among the toolbar's bars). A key already present is skipped; an "insertafter" or
// "insertbefore" key that is not there ends the pass, keeping what it added.
void LoadAddinMenus(frmCircMain *w);
// The close: objects released, marked add-ins removed, the collection dropped.
void ReleaseAddins();
}

namespace mCommonPlus3 {
void RunAddinInitProcesses();
// Runs the shortcut of every item of that kind and "id" (both without regard to case) at or below path.
void ExecuteExtensionItem(const QString &path, const QString &kind, const QString &key);
void ReleaseAddinAssemblies();
// Unregisters each add-in marked for removal, takes it out and deletes its folder, when that is a
// folder directly below the add-ins folder (never the add-ins folder itself or one elsewhere).
void RemoveUninstalledAddins();
}
