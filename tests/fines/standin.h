#pragma once
// A stand-in peer under tools/ (the one-card agent, the payment gateway) run for one test: started on a
// free port of 127.0.0.1 with its answers, stopped when the object goes; what it was sent is read back
// from its log.
#include "unicardserver.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

namespace testsupport {

class StandIn
{
public:
    // extraArgs: the script's own options after its answers and log
    StandIn(const QString &script, const QJsonObject &answers, const QStringList &extraArgs = {})
    {
        QFile data(m_dir.filePath(QStringLiteral("answers.json")));
        data.open(QIODevice::WriteOnly);
        data.write(QJsonDocument(answers).toJson());
        data.close();
        m_peer.start(QStringList{script, QStringLiteral("--data"), data.fileName(), QStringLiteral("--log"), logPath()}
                     + extraArgs);
    }
    int port() const { return m_peer.port(); }
    QString address() const { return QStringLiteral("127.0.0.1:%1").arg(port()); }
    QString url() const { return QStringLiteral("http://127.0.0.1:%1/pay").arg(port()); }
    QList<QJsonObject> log() const
    {
        QList<QJsonObject> out;
        QFile f(m_dir.filePath(QStringLiteral("log.jsonl")));
        if (f.open(QIODevice::ReadOnly))
            for (const QByteArray &line : f.readAll().split('\n'))
                if (!line.trimmed().isEmpty())
                    out << QJsonDocument::fromJson(line).object();
        return out;
    }

private:
    QString logPath() const { return m_dir.filePath(QStringLiteral("log.jsonl")); }
    QTemporaryDir m_dir;
    PeerProcess m_peer;
};
}
