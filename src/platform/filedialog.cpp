#include "platform/filedialog.h"
#include "platform/modal.h"

#include <QComboBox>
#include <QDir>
#include <QFileDialog>

namespace platform {

namespace {
// The position of the filter left chosen in the dialog's own list; -1 when none is. With the details
// hidden, selectedNameFilter() answers the type box's shortened text, which names no entry of
// nameFilters(), so the widget dialog is asked for its type box's row.
int chosenFilter(const QFileDialog &dialog)
{
    const QStringList filters = dialog.nameFilters();
    if (const auto *types = dialog.findChild<QComboBox *>(QStringLiteral("fileTypeCombo"))) {
        const int row = types->currentIndex();
        if (row >= 0 && row < filters.size())
            return row;
    }
    // a dialog of the platform's own names the filter as given, or as it showed it
    const QString chosen = dialog.selectedNameFilter();
    if (const qsizetype exact = filters.indexOf(chosen); exact >= 0)
        return int(exact);
    for (qsizetype i = 0; i < filters.size(); ++i) {
        const QString &f = filters[i];
        const qsizetype open = f.lastIndexOf(QStringLiteral(" ("));
        if (open > 0 && f.endsWith(u')') && f.left(open) == chosen)
            return int(i);
    }
    return -1;
}
}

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
        *filterIndex = chosenFilter(dialog);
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
