#pragma once
#include <QString>

// The outside updater and the maker's cloud page.
namespace basLibCommon {

// The cloud platform (plain HTTP) and the identifier it knows this desk program by.
inline constexpr const char *kCloudBaseAddress = "http://cloud.zovi.example";
inline constexpr const char *kCloudClientId = "ZOVI_CIRC_DESK_CLNT";
// The updater's file name in the program folder.
inline constexpr const char *kUpdaterProgram = "澄枢自动升级.exe";

// Rewrites CFG/Update/ver.ini and starts the updater; silent whatever happens. Always 0.
int RunAutoUpdate();
// The text of ver.ini for these parameters (four CR LF lines, before the GBK conversion).
QString VerIniText(const QString &serverAddress, const QString &serverVersion);

// Opens the cloud page for this library in the browser.
void VisitCloud();
QString CloudVisitAddress();
// Parameter 1 without "图书馆", every UTF-8 byte as "%XX".
QString GetCloudLibName();
// Seven lower-case hexadecimal digits that change with the server's date.
QString GetCloudCheckValue();
// The same for a given name and server date "yyyy-mm-dd".
QString CloudCheckValue(const QString &libraryName, const QString &serverDate);
}
