#include "platform/filedialog.h"
#include "platform/modal.h"

#include <QDir>
#include <QFileDialog>

namespace platform {

QString qtFileFilter(const QString &windowsFilter)
{
    const QStringList parts = windowsFilter.split(QChar(0));
    QStringList filters;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        if (parts[i].isEmpty() && parts[i + 1].isEmpty())
            break;
        QStringList patterns = parts[i + 1].split(u';', Qt::SkipEmptyParts);
        // "*.*" takes every file on Windows, also a name without a dot
        for (QString &pattern : patterns)
            if (pattern.trimmed() == QLatin1String("*.*"))
                pattern = QStringLiteral("*");
        filters.append(parts[i] + QStringLiteral(" (") + patterns.join(u' ') + u')');
    }
    return filters.join(QStringLiteral(";;"));
}

QString showOpenFileDialog(QWidget *owner, const QString &title, const QString &filter, const QString &initialFolder,
                           int *filterIndex)
{
    QFileDialog dialog(owner, title, QDir::fromNativeSeparators(QString(initialFolder).replace(u'\\', u'/')),
                       qtFileFilter(filter));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    // the descriptions as given, which name their patterns themselves
    dialog.setOption(QFileDialog::HideNameFilterDetails);
    if (runModal(&dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    const QString chosen = dialog.selectedFiles().first();
    if (filterIndex)
        *filterIndex = int(dialog.nameFilters().indexOf(dialog.selectedNameFilter()));
    // a scripted or typed name must name an existing file, as the system dialog insists
    return QFileInfo(chosen).isFile() ? QFileInfo(chosen).absoluteFilePath() : QString();
}

bool setCurrentFolder(const QString &path)
{
    if (path.isEmpty())
        return false;
    return QDir::setCurrent(QString(path).replace(u'\\', u'/'));
}
}
