/*
 * Builds and throws the run-time error exception, whose message text is composed once at
 * construction, so the pointer from what() stays valid as long as the exception lives.
 */
#include "runtime/raisederror.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace basLibCommon {

RaisedError::RaisedError(RuntimeError error)
    : m_error(std::move(error))
    , m_what(QStringLiteral("%1 (%2): %3").arg(m_error.Number).arg(m_error.Source, m_error.Description).toStdString())
{
}

void RaiseError(long number, const QString &source, const QString &description)
{
    // The record takes its description before its source, the reverse of the parameters.
    throw RaisedError(RuntimeError{number, description, source});
}

long ObjectErrorNumber(long code)
{
    // Going through 32 bits keeps the result negative where long has 64: code 513 gives
    // -2147220991.
    return long(qint32(quint32(0x80040000u) | quint32(code)));
}

QString ProgramName()
{
    if (QCoreApplication::instance())
        return QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
    return QStringLiteral("zovi");
}
}
