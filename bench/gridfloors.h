#pragma once
// What the grid measurements are set beside: each one's floor, the cheapest way this machine does the
// same work, and what a workbook's or a database file's kind costs however the file is made. Each
// answers ms of wall time (the processor time of the calling thread in *cpu), or -1 when it failed.
#include "controls/printcontrol.h"

#include <QByteArray>
#include <QPageLayout>
#include <QString>
#include <QVector>

namespace bench {

// The processor time of the calling thread, ms: on a shared machine the wall time also counts the time
// the thread waited for a processor.
double cpuMs();

// The finished file's bytes, read into memory beforehand, written to a new file beside it.
double writeFloor(const QString &path, double *cpu);
// The workbook's first sheet, as its XML; empty when it cannot be read.
QByteArray sheetXml(const QString &path);
// The workbook's sheet deflated from memory as the export deflates it.
double deflateAlone(const QString &path, double *cpu);
// The database file's rows stored from memory by one prepared insert in one transaction.
double insertAlone(const QString &path, double *cpu);
// The print's pages drawn straight onto Qt's PDF painter into path.
double drawFloor(const QVector<controls::PrintPage> &pages, const QPageLayout &layout, int dpi, int pageW, int pageH,
                 const QString &path, double *cpu);
}
