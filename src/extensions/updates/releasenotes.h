#pragma once
#include <QList>
#include <QString>

// Release notes: one XML file per release of one module, side by side in one folder.
namespace updates {

struct UpdatingItem {
    QString IssueID;  // the file's release time
    QString FilePath;
    QString Catalog;
    QString Date;
    QString Subject;
    QString Descript;
    QString Level;
};

// Reads every file directly in strPath (one trailing "\" or "/" is stripped from it) and appends the
// items of those that carry the signature and a release time. False when the folder cannot be read.
bool LoadUpdatings(QString &strPath, const QString &strSignature, QList<UpdatingItem> &items);
// One file; a file that is not well-formed XML adds nothing.
void LoadUpdatingFile(const QString &path, const QString &signature, QList<UpdatingItem> &items);
}
