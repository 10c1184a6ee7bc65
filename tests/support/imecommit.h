#pragma once
// Text from the desk's input method, as the platform hands it over: to the object that has the focus,
// the composition as it grows, then the commit that ends it; and the question the platform asks a box
// when it gets the focus, whether it takes an input method at all.
#include <QCoreApplication>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QInputMethodQueryEvent>
#include <QStringList>

#include <gtest/gtest.h>

namespace testsupport {

// composing: the texts shown while the word is composed ("s", "sh", "shu"), each in its own event.
inline void imeCommit(const QString &text, const QStringList &composing = {})
{
    QObject *target = QGuiApplication::focusObject();
    ASSERT_NE(target, nullptr) << "nothing has the focus";
    for (const QString &step : composing) {
        const QList<QInputMethodEvent::Attribute> caret{
            QInputMethodEvent::Attribute(QInputMethodEvent::Cursor, int(step.size()), 1, QVariant())};
        QInputMethodEvent composed(step, caret);
        QCoreApplication::sendEvent(target, &composed);
    }
    QInputMethodEvent commit;
    commit.setCommitString(text);
    QCoreApplication::sendEvent(target, &commit);
}

inline bool focusTakesInputMethod()
{
    QObject *target = QGuiApplication::focusObject();
    if (!target)
        return false;
    QInputMethodQueryEvent query(Qt::ImEnabled);
    QCoreApplication::sendEvent(target, &query);
    return query.value(Qt::ImEnabled).toBool();
}
}
