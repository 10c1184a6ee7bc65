#include "dialogs/fontchoice.h"

#include <QCheckBox>
#include <QFontDatabase>
#include <QFontDialog>
#include <QGroupBox>
#include <QListView>
#include <QStringListModel>

#include <memory>

namespace dialogs {

namespace {
// The style list is refilled for every family chosen; each fill leaves only the upright styles,
// unless a family has no other.
void keepUprightStyles(QListView *families, QListView *styles)
{
    auto *model = qobject_cast<QStringListModel *>(styles->model());
    if (!model)
        return;
    auto filtering = std::make_shared<bool>(false);
    auto filter = [families, model, filtering] {
        if (*filtering)
            return;
        const QString family = families->currentIndex().data().toString();
        QStringList upright;
        for (const QString &style : model->stringList())
            if (!QFontDatabase::italic(family, style))
                upright << style;
        if (upright.isEmpty() || upright.size() == model->rowCount())
            return;
        *filtering = true;
        model->setStringList(upright);
        *filtering = false;
    };
    QObject::connect(model, &QAbstractItemModel::modelReset, styles, filter);
    filter();
}
}

void offerOnlyTaken(QFontDialog &dialog, FontTaken taken)
{
    // a dialog of the desktop's own would offer everything again
    dialog.setOption(QFontDialog::DontUseNativeDialog);
    for (QCheckBox *effect : dialog.findChildren<QCheckBox *>())
        if (auto *group = qobject_cast<QGroupBox *>(effect->parentWidget()))
            group->hide();
        else
            effect->hide();
    if (taken == FontTaken::NameSizeBoldItalic)
        return;
    // the family, style and size lists, in the order the dialog makes them
    const QList<QListView *> lists = dialog.findChildren<QListView *>(Qt::FindDirectChildrenOnly);
    if (lists.size() == 3)
        keepUprightStyles(lists[0], lists[1]);
}
}
