#pragma once
// Every box of the program says what it takes where it is made: a line edit (a spin, date or combo
// box's line, a grid's cell editor) shown or focused without a declaration fails the test, and so does
// a box of codes or numbers that answers the platform's question as taking an input method. Installed
// on the application by every test program's main.
#include "platform/boxtakes.h"

#include <QAbstractItemView>
#include <QCoreApplication>
#include <QEvent>
#include <QInputMethodQueryEvent>
#include <QLineEdit>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <gtest/gtest.h>

namespace testsupport {

// The box as the worker finds it: the window's name, then the boxes it lies in, down to its own.
inline QString boxPath(const QWidget *box)
{
    QStringList names;
    for (const QWidget *w = box; w; w = w->parentWidget()) {
        names.prepend(w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : w->objectName());
        if (w->isWindow())
            break;
    }
    return names.join(u'/');
}

// The line edit the event is about, and the widget the platform asks (a spin or combo box for its line).
inline QLineEdit *lineOf(QObject *o, QWidget *&asked)
{
    if (!o->isWidgetType())
        return nullptr;
    auto *w = static_cast<QWidget *>(o);
    if (auto *line = qobject_cast<QLineEdit *>(w)) {
        QWidget *p = line->parentWidget();
        asked = p && (p->inherits("QAbstractSpinBox") || p->inherits("QComboBox")) && p->focusProxy() != line ? p : line;
        return line;
    }
    if (w->inherits("QAbstractSpinBox") || w->inherits("QComboBox")) {
        asked = w;
        return w->findChild<QLineEdit *>(QString(), Qt::FindDirectChildrenOnly);
    }
    return nullptr;
}

inline bool answersTakesInputMethod(QWidget *asked)
{
    QInputMethodQueryEvent query(Qt::ImEnabled);
    QCoreApplication::sendEvent(asked, &query);
    return query.value(Qt::ImEnabled).toBool();
}

class BoxesDeclared : public QObject
{
protected:
    bool eventFilter(QObject *o, QEvent *e) override
    {
        if (e->type() != QEvent::Show && e->type() != QEvent::FocusIn)
            return false;
        QWidget *asked = nullptr;
        QLineEdit *line = lineOf(o, asked);
        // a box shown only to be read takes nothing; made editable, it is asked at its focus. The
        // program's windows are named after their classes; a test's own scaffolding is not.
        if (!line || line->isReadOnly() || line->window()->objectName().isEmpty()
            || line->property("zoviBoxReported").toBool())
            return false;
        const platform::BoxTakes takes = platform::boxTakes(line);
        if (takes == platform::BoxTakes::Undeclared) {
            line->setProperty("zoviBoxReported", true);
            ADD_FAILURE() << "a box that does not declare what it takes: " << boxPath(line).toStdString();
        } else if ((takes == platform::BoxTakes::Code || takes == platform::BoxTakes::Number)
                   && answersTakesInputMethod(asked)) {
            line->setProperty("zoviBoxReported", true);
            ADD_FAILURE() << "a box of " << (takes == platform::BoxTakes::Code ? "codes" : "numbers")
                          << " that takes the input method: " << boxPath(line).toStdString();
        }
        return false;
    }
};
}
