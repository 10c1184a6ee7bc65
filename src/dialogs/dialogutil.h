#pragma once
// What the small shared dialogs have in common.
#include <QDialog>

class QDateEdit;
class QFrame;
class QListWidget;
class QPushButton;
class QTabBar;
class QTimeEdit;

namespace dialogs {
// Window flags of a dialog without a close box: it can only be left through its buttons.
Qt::WindowFlags noCloseBoxFlags();
// A button that Return or Enter presses while it has the focus, in a dialog or any other window, and
// at no other time: it is never a default, so Enter typed into a text box does not press it.
QPushButton *plainButton(const QString &caption, QWidget *parent, const QString &name);
// The four boxes of a period, named dtpFrom, dtpFromTime, dtpTo and dtpToTime and created in that
// order: dates as "yyyy-MM-dd" with a calendar, times as "HH:mm:ss".
struct PeriodBoxes {
    QDateEdit *from;
    QTimeEdit *fromTime;
    QDateEdit *to;
    QTimeEdit *toTime;
};
PeriodBoxes periodBoxes(QWidget *parent);
// A hidden choice panel: a multiple-selection list over the buttons 全选, 全不选, 确定 and 取消, named
// as given.
QFrame *choicePanel(QWidget *parent, const char *name, QListWidget *&list, QPushButton *(&buttons)[4],
                    const char *const (&names)[4]);
// The save-file dialog: filters as "description|pattern|description|pattern...". Answers the chosen
// path ("" when cancelled) and, in *filterIndex, the 1-based filter left selected.
struct SaveDialogSetup {
    QString title;
    QString folder;
    QString filter;
    QString defaultExt;
};
QString AskSaveFile(QWidget *parent, const SaveDialogSetup &setup, int *filterIndex = nullptr);
// Unloads the dialog (UnloadForm): it closes and its shared instance is released.
void unloadSelf(QWidget *dialog);
// Tab goes through the widgets in the order given, Shift+Tab back.
void tabChain(const QList<QWidget *> &widgets);
// A filter that makes Tab and Shift+Tab leave control for the window's next and previous control:
// installed on the part of the control that gets the keys (a grid's open editor, say). It lives as long
// as the control.
QObject *tabLeavesFilter(QWidget *control);
// A date or time box left by Tab and Shift+Tab as every other box is, not walked field by field: its
// fields are reached with the arrow keys and filled by typing. It takes no input method.
void tabLeavesBox(QWidget *box);
// The arrows that scroll a long tab row are for the mouse (the arrow keys walk the tabs): Tab goes on
// from the strip to what is under it.
void tabRowArrowsForTheMouse(QTabBar *tabs);
}
