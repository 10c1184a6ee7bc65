#pragma once
// The location alert and the shared wait box of the desk module. None of them reports anything.
#include <QString>

class QueryResult;

namespace basLTMore {

// For a copy of a location whose sound is set (column 8 of gvarOperLoca, filled from
// sound\snd_loca.ini): plays the sound without waiting and raises the notice "馆藏地提示" with the
// location's name. The first row of the location decides; no row or no sound: nothing happens.
void PromptLocation(const QString &strLoca);
void PromptLocation(const QueryResult &operLoca, const QString &strLoca);

// Shows the wait box with the text of a message id or a literal text; errors are ignored.
void ShowWaitMsg(const QString &strMsg);
// Unloads the wait box; errors are ignored.
void CloseWaitMsg();
}
