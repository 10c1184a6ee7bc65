/*
 * Points the program's CFG and DOC paths at a temporary folder for the length of one test, and
 * turns grids, laid-out pages and report settings into plain values that compare with ==. A test
 * derives from OutputTest, queues an answer for a save dialog before the code that opens it, and
 * then compares files with golden ones or a snapshot() from before an action with one from after.
 * The paths are globals, so TearDown must put the old ones back for later tests.
 */
#pragma once
// What the tests of the preview's set-up, layouts and exports share: the preview on a table of the
// print fixture, with its own CFG and DOC folders, and a snapshot of everything a report shows.
#include "printfixture.h"
#include "zovi_testpaths.h"

#include "controls/printcontrol.h"
#include "platform/gbk.h"
#include "printing/frmFlexPrtCustom.h"
#include "runtime/basLibCommon.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QTemporaryDir>

using controls::FlexGrid;
using printing::frmFlexPrtCustom;

inline QByteArray readBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline void writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// A missing golden file comes back as an empty array, so it shows up as a content mismatch and not
// as an open error.
inline QByteArray goldenFile(const QString &name)
{
    return readBytes(QStringLiteral(ZOVI_SOURCE_DIR "/tests/printing/golden/") + name);
}

// Accepts the next save dialog with path.
inline void pickSaveFile(const QString &path, QString *title = nullptr, QString *folder = nullptr)
{
    // Captured by copy because the dialog opens after this function has returned; the strings
    // behind title and folder must still exist then.
    platform::seam::queueDialog([=](QDialog *d) {
        auto *fd = qobject_cast<QFileDialog *>(d);
        ASSERT_NE(fd, nullptr);
        if (title)
            *title = fd->windowTitle();
        if (folder)
            *folder = fd->directory().absolutePath();
        // Comes after folder is read, since selecting an absolute path can move the dialog to
        // another folder.
        fd->selectFile(path);
        d->accept();
    });
}

// The texts of the cells a report shows on screen.
inline QStringList shownCells(const FlexGrid *g)
{
    QStringList out;
    // Row by row: in a 2 by 3 grid with column 1 hidden the result is (0,0), (0,2), (1,0), (1,2).
    for (int r = 0; r < g->rows(); ++r)
        for (int c = 0; c < g->cols(); ++c)
            if (!g->rowHidden(r) && !g->colHidden(c))
                out << g->text(r, c);
    return out;
}

// The texts of the cells in the print the preview has laid out.
inline QStringList printedCells(frmFlexPrint *w)
{
    QStringList out;
    for (const auto &page : w->vpOrder->pages())
        for (const auto &item : page.items)
            if (item.role == controls::PrintItem::Cell)
                out << item.text;
    return out;
}

// Everything of a report that an apply could change.
struct ReportSnapshot {
    QStringList cells, boxes;
    QList<int> widths;
    QList<bool> hidden;
    QString print;
    // Defaulted, so a field added here is compared without further work, but snapshot() has to
    // fill it.
    bool operator==(const ReportSnapshot &) const = default;
};

inline ReportSnapshot snapshot(frmFlexPrint *w)
{
    ReportSnapshot s;
    const FlexGrid *g = w->grdOrder;
    // Hidden cells are included, unlike in shownCells(). The separator keeps text "ab" with data
    // "c" apart from "a" with "bc".
    for (int r = 0; r < g->rows(); ++r)
        for (int c = 0; c < g->cols(); ++c)
            s.cells << g->text(r, c) + u'\x1f' + g->cell(FlexGrid::CellData, r, c).toString();
    for (int c = 0; c < g->cols(); ++c) {
        s.widths << g->colWidth(c);
        s.hidden << g->colHidden(c);
        s.cells << g->colData(c);
    }
    for (int r = 0; r < g->rows(); ++r)
        s.hidden << g->rowHidden(r);
    for (int i = 0; i < w->boxes.size(); ++i)
        s.boxes << w->boxText(i) + u'|' + w->boxTag(i) + u'|' + w->boxes[i]->font().toString() + u'|'
                       + w->boxForeColor(i).name();
    const controls::PrintControl *vp = w->vpOrder;
    s.print = QStringLiteral("%1 %2 %3 %4 %5 %6").arg(vp->orientation()).arg(vp->paperSize().windowsId())
                  .arg(vp->marginLeft()).arg(vp->marginRight()).arg(vp->marginTop()).arg(vp->marginBottom());
    return s;
}

class OutputTest : public PrintTest
{
protected:
    void SetUp() override
    {
        PrintTest::SetUp();
        ASSERT_TRUE(m_home.isValid());
        QDir(m_home.path()).mkpath(QStringLiteral("CFG"));
        QDir(m_home.path()).mkpath(QStringLiteral("DOC"));
        // Saved before they are overwritten below; slot 3 is CFG and slot 2 is DOC.
        m_savedCfg = basLibCommon::gstrPath[3];
        m_savedDoc = basLibCommon::gstrPath[2];
        // The globals end in a slash, while cfg() and doc() do not, so tests must add one before a
        // file name.
        basLibCommon::gstrPath[3] = cfg() + u'/';
        basLibCommon::gstrPath[2] = doc() + u'/';
        platform::seam::setScripted(true);
    }
    void TearDown() override
    {
        // The form is unloaded while the globals still name the temporary folders, and only if the
        // test left one open.
        if (frmFlexPrtCustom::exists())
            frmFlexPrtCustom::unload();
        basLibCommon::gstrPath[3] = m_savedCfg;
        basLibCommon::gstrPath[2] = m_savedDoc;
        PrintTest::TearDown();
    }
    QString cfg() const { return m_home.path() + QStringLiteral("/CFG"); }
    QString doc() const { return m_home.path() + QStringLiteral("/DOC"); }
    QString home() const { return m_home.path(); }

    // GoogleTest builds a new fixture object for each test, so no test sees another's files; the
    // folder is removed with the object, after TearDown.
    QTemporaryDir m_home;
    QString m_savedCfg, m_savedDoc;
};
