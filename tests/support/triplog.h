#pragma once
// Which statements went to the server in which round trip, and a portrait picture to store: what the
// tests of the desk's round trips share.
#include "runtime/basLibCommon.h"

#include <QBuffer>
#include <QImage>
#include <QList>
#include <QPair>
#include <QString>

#include <string>

namespace testsupport {

// Every statement sent while it lives, with the round trip it went in.
class TripLog
{
public:
    TripLog()
    {
        basLibCommon::SetStatementObserver([this](const QString &sql) { m_sent.append({basLibCommon::RoundTrips(), sql}); });
    }
    ~TripLog() { stop(); }
    void stop() { basLibCommon::SetStatementObserver({}); }
    // The trips of the statements whose text holds part.
    QList<long> of(const char *part) const
    {
        QList<long> out;
        for (const auto &s : m_sent)
            if (s.second.contains(QLatin1String(part), Qt::CaseInsensitive))
                out << s.first;
        return out;
    }
    // The trip, when every statement holding part went in one and the same.
    long onlyTripOf(const char *part) const
    {
        const QList<long> trips = of(part);
        return trips.size() == 1 ? trips[0] : -1;
    }
    std::string layout() const
    {
        QString out;
        for (const auto &s : m_sent)
            out += QStringLiteral("\n%1: ").arg(s.first) + s.second.simplified().left(70);
        return out.toStdString();
    }

private:
    QList<QPair<long, QString>> m_sent;
};

// The statements storing a 3 x 2 picture as the reader's portrait, in place of any he has.
inline QString portraitInsert(const QString &certId)
{
    QImage image(3, 2, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray bmp;
    QBuffer buffer(&bmp);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "BMP");
    return QStringLiteral("delete from reader_portrait where p_cert_id = '%1'; "
                          "insert into reader_portrait (p_cert_id, rearder_portrait) values ('%1', decode('%2', 'hex'))")
        .arg(certId, QString::fromLatin1(bmp.toHex()));
}
}
