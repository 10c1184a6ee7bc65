#pragma once
// Enter typed as staff type it: into a search dialog's value cell, with its editor open or not, and
// which of a window's buttons it pressed.
#include "controls/flexgrid.h"

#include <QApplication>
#include <QLineEdit>
#include <QList>
#include <QPair>
#include <QPushButton>
#include <QSharedPointer>
#include <QSignalSpy>
#include <QStringList>
#include <QTableView>
#include <QTest>

#include <functional>

#include <gtest/gtest.h>

namespace testsupport {

// Watches every push button the window holds now.
class ButtonClicks
{
public:
    explicit ButtonClicks(QWidget *window)
    {
        for (QPushButton *b : window->findChildren<QPushButton *>())
            m_spies.append({b->objectName(), QSharedPointer<QSignalSpy>::create(b, &QPushButton::clicked)});
    }
    // The names of the buttons clicked since.
    QStringList clicked() const
    {
        QStringList names;
        for (const auto &spy : m_spies)
            if (spy.second->count() > 0)
                names << spy.first;
        return names;
    }

private:
    QList<QPair<QString, QSharedPointer<QSignalSpy>>> m_spies;
};

// A code scanned into box: its characters in one burst, then Return, and what they set off.
inline void scan(QLineEdit *box, const QString &code)
{
    QTest::keyClicks(box, code);
    QTest::keyClick(box, Qt::Key_Return);
    QApplication::processEvents();
}

// A key typed into the control that has the focus in window (into window itself when none has), as a
// keyboard types it; a mnemonic that key presses clicks its button a moment later, so Alt keys wait
// for the events that follow.
inline void typeKey(QWidget *window, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QApplication::setActiveWindow(window);
    QWidget *focus = QApplication::focusWidget();
    QTest::keyClick(focus && window->isAncestorOf(focus) ? focus : window, key, modifiers);
    if (modifiers & Qt::AltModifier)
        QTest::qWait(200);
}

// Return in the value cell: with editorOpen the text is typed into the cell's open editor first;
// otherwise setValue leaves it in the cell, whose editor stays closed (the cell reached by Tab).
inline void enterInValueCell(controls::FlexGrid *cell, const QString &text, bool editorOpen,
                             const std::function<void(const QString &)> &setValue)
{
    QWidget *target = cell->view();
    if (editorOpen) {
        cell->select(1, 1);
        cell->editCell();
        QLineEdit *editor = nullptr;
        for (QLineEdit *e : cell->findChildren<QLineEdit *>())
            if (e->isVisible())
                editor = e;
        ASSERT_NE(editor, nullptr);
        if (!text.isEmpty())
            QTest::sendKeyEvent(QTest::Click, editor, Qt::Key_unknown, text, Qt::NoModifier);
        target = editor;
    } else {
        setValue(text);
    }
    QTest::keyClick(target, Qt::Key_Return);
}
}
