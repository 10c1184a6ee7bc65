#pragma once
// A stand-in peer under tools/ (the one-card agent, the payment gateway) run for one test: started on a
// free port of 127.0.0.1 with its answers, stopped when the object goes; what it was sent is read back
// from its log.
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace testsupport {

class StandIn
{
public:
    StandIn(const QString &script, const QJsonObject &answers)
    {
        QFile data(m_dir.filePath(QStringLiteral("answers.json")));
        data.open(QIODevice::WriteOnly);
        data.write(QJsonDocument(answers).toJson());
        data.close();
        m_proc.start(QStandardPaths::findExecutable(QStringLiteral("python3")),
                     {QStringLiteral(ZOVI_SOURCE_DIR "/tools/") + script, QStringLiteral("--port"), QStringLiteral("0"),
                      QStringLiteral("--data"), data.fileName(), QStringLiteral("--log"), logPath()});
        if (!m_proc.waitForStarted(5000))
            return;
        while (!m_proc.canReadLine() && m_proc.state() == QProcess::Running)
            if (!m_proc.waitForReadyRead(5000))
                break;
        const QString line = QString::fromLatin1(m_proc.readLine()).trimmed();
        if (line.startsWith(QLatin1String("PORT ")))
            m_port = line.mid(5).toInt();
    }
    ~StandIn()
    {
        if (m_proc.state() == QProcess::NotRunning)
            return;
        m_proc.terminate();
        if (!m_proc.waitForFinished(3000)) {
            m_proc.kill();
            m_proc.waitForFinished(1000);
        }
    }
    int port() const { return m_port; }
    QString address() const { return QStringLiteral("127.0.0.1:%1").arg(m_port); }
    QString url() const { return QStringLiteral("http://127.0.0.1:%1/pay").arg(m_port); }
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
    QProcess m_proc;
    int m_port = 0;
};
}
