/*
 * Builds a window whose children can be found by object name and whose invokable methods and slots
 * can be reached by name through Qt's meta-object system. A recording label appends one text per
 * call to its own list, in call order, and the window keeps a counter, so a test can compare both
 * afterwards. The window is the parent of the controls and deletes them with itself.
 */
#pragma once
// A window of our own with named controls, an array and methods a theme may call, and the record of
// what was called on it.
#include "controls/inputhelpers.h"
#include "controls/legacycontrol.h"

#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QWidget>

namespace themetest {

class RecordingLabel : public QLabel {
    Q_OBJECT
public:
    using QLabel::QLabel;
    QStringList calls;
    Q_INVOKABLE void mark() { calls << QStringLiteral("mark()"); }
    Q_INVOKABLE void mark(const QString &a) { calls << QStringLiteral("mark(%1)").arg(a); }
    // The flag is written as a number: note(3, "x", true) is recorded as "note(3,x,1)".
    Q_INVOKABLE void note(int n, const QString &s, bool b) { calls << QStringLiteral("note(%1,%2,%3)").arg(n).arg(s).arg(b); }
    // A property with an argument: the cell, then the colour.
    Q_INVOKABLE void setCellColor(int cell, int colour) { calls << QStringLiteral("cell %1=%2").arg(cell).arg(colour); }
public slots:
    // Only records the call; earlier entries in the list stay.
    void reset() { calls << QStringLiteral("reset()"); }
};

class FixtureWindow : public QWidget {
    Q_OBJECT
public:
    explicit FixtureWindow(const QString &name = QStringLiteral("frmThemeFixture")) : QWidget(nullptr, Qt::Window)
    {
        setObjectName(name);
        // Lets show() run its course without anything appearing on the screen.
        setAttribute(Qt::WA_DontShowOnScreen);
        lblTitle = new RecordingLabel(QStringLiteral("title"), this);
        lblTitle->setObjectName(QStringLiteral("lblTitle"));
        spnCount = new QSpinBox(this);
        spnCount->setObjectName(QStringLiteral("spnCount"));
        // Values outside are clamped, so setting 150 leaves 100.
        spnCount->setRange(0, 100);
        basLibCommon::DeclareBox(spnCount, basLibCommon::BoxTakes::Number);
        imgLogo = new QLabel(this);
        imgLogo->setObjectName(QStringLiteral("imgLogo"));
        cmdGo = new QPushButton(QStringLiteral("go"), this);
        cmdGo->setObjectName(QStringLiteral("cmdGo"));
        for (int i = 0; i < 3; ++i) {
            txtCell[i] = new RecordingLabel(this);
            txtCell[i]->setObjectName(QStringLiteral("txtCell"));
            // The three share one object name, so only the index tells them apart.
            controls::setControlIndex(txtCell[i], i);
        }
        // Same name again but no index set here, so a lookup by name alone can meet four labels.
        txtCellAlone = new RecordingLabel(this);
        txtCellAlone->setObjectName(QStringLiteral("txtCell"));
    }
    int counted = 0;
    Q_INVOKABLE void countUp() { ++counted; }

    RecordingLabel *lblTitle;
    QSpinBox *spnCount;
    QLabel *imgLogo;
    QPushButton *cmdGo;
    RecordingLabel *txtCell[3];
    RecordingLabel *txtCellAlone;
};

}
