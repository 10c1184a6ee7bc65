#pragma once
// The universal-card server stand-in (tools/unicard_server.py) run for one test: started on a free
// port of 127.0.0.1, stopped when the object goes. Requests are read back from its log.
#include <QJsonDocument>
#include "zovi_testpaths.h"
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QFile>
#include <QStringList>
#include <ostream>

// Readable QString values in failure messages.
inline void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }

namespace testsupport {

// A stand-in peer of tools/ run for one test: python3 tools/SCRIPT ARGS... --port 0, which prints
// "PORT n" once it listens on 127.0.0.1; stopped when the object goes.
class PeerProcess
{
public:
    PeerProcess() = default;
    PeerProcess(const PeerProcess &) = delete;
    PeerProcess &operator=(const PeerProcess &) = delete;
    // scriptAndArgs: the script's name under tools/, then its arguments.
    void start(QStringList scriptAndArgs)
    {
        scriptAndArgs[0] = QStringLiteral(ZOVI_SOURCE_DIR "/tools/") + scriptAndArgs[0];
        scriptAndArgs << QStringLiteral("--port") << QStringLiteral("0");
        m_proc.setProcessChannelMode(QProcess::SeparateChannels);
        m_proc.start(QStandardPaths::findExecutable(QStringLiteral("python3")), scriptAndArgs);
        // generous: on a loaded two-core machine a python start has taken over 10 s
        if (!m_proc.waitForStarted(30000))
            return;
        while (!m_proc.canReadLine() && m_proc.state() == QProcess::Running)
            if (!m_proc.waitForReadyRead(30000))
                break;
        const QString line = QString::fromLatin1(m_proc.readLine()).trimmed();
        if (line.startsWith(QLatin1String("PORT ")))
            m_port = line.mid(5).toInt();
    }
    ~PeerProcess()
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

private:
    QProcess m_proc;
    int m_port = 0;
};

struct UnicardRequest {
    QString page;
    QString message;  // decoded
    QString query;    // as sent
};

class UnicardServer
{
public:
    // mode: accept, refuse, timeout, garbage, status (an HTTP error status: 500, or "--status" N in
    // extraArgs). replies: {page: {message without Chr(29): reply}}.
    explicit UnicardServer(const QString &mode = QStringLiteral("accept"), const QJsonObject &replies = {},
                           const QStringList &extraArgs = {})
    {
        QStringList args{QStringLiteral("unicard_server.py"), QStringLiteral("--mode"), mode, QStringLiteral("--log"),
                         logPath(), QStringLiteral("--hang"), QStringLiteral("5")};
        if (!replies.isEmpty()) {
            QFile f(m_dir.filePath(QStringLiteral("replies.json")));
            f.open(QIODevice::WriteOnly);
            f.write(QJsonDocument(replies).toJson());
            f.close();
            args << QStringLiteral("--data") << f.fileName();
        }
        args << extraArgs;
        m_peer.start(args);
    }
    bool running() const { return m_peer.port() > 0; }
    QString baseUrl() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_peer.port()); }

    QList<UnicardRequest> requests() const
    {
        QList<UnicardRequest> out;
        QFile f(const_cast<UnicardServer *>(this)->logPath());
        if (!f.open(QIODevice::ReadOnly))
            return out;
        for (const QByteArray &line : f.readAll().split('\n')) {
            if (line.trimmed().isEmpty())
                continue;
            const QJsonObject o = QJsonDocument::fromJson(line).object();
            out << UnicardRequest{o.value(QLatin1String("page")).toString(), o.value(QLatin1String("message")).toString(),
                                  o.value(QLatin1String("query")).toString()};
        }
        return out;
    }

private:
    QString logPath() { return m_dir.filePath(QStringLiteral("requests.jsonl")); }
    QTemporaryDir m_dir;
    PeerProcess m_peer;
};

// A message as the tests write it: fields joined by Chr(31).
inline QString fields(std::initializer_list<QString> parts)
{
    return QStringList(parts).join(QChar(31));
}
}
