/*
 * Runs a local HTTP server with prepared answers and records what a download queue reports, so
 * that tests can compare both sides of a transfer. A test passes its answers to start(), which
 * writes them to a temporary folder, launches the server script and takes the port from its first
 * output line. The base address is only usable after start() has returned true. The server logs
 * its requests to the same folder, and requests() reads them back. StateLog listens to the queue's
 * signal and keeps each state in a full and a shortened form.
 */
#pragma once
// The news tests' stand-in server (tools/news_server.py) with answers of the test's own, its request
// log, and a record of a download queue's states.
#include "../readerid/readerid_peers.h"

#include "extensions/news/cHttpDownload.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace newstest {

struct NewsServer {
    // Declared before the peer, so it is destroyed after it and the folder outlives the process
    // object that was given paths in it.
    QTemporaryDir dir;
    readeridtest::Peer peer;
    QString base;  // "http://127.0.0.1:<port>"

    bool start(const QJsonObject &answers)
    {
        QFile data(dir.filePath(QStringLiteral("answers.json")));
        if (!data.open(QIODevice::WriteOnly))
            return false;
        data.write(QJsonDocument(answers).toJson());
        // Closing flushes the answers to disk before the server is started on them.
        data.close();
        const QString first = peer.start(QStringLiteral("news_server.py"),
                                         {QStringLiteral("--data"), data.fileName(), QStringLiteral("--log"), logPath()});
        if (!first.startsWith(QStringLiteral("PORT ")))
            return false;
        // mid(5) skips "PORT " and leaves the number.
        base = QStringLiteral("http://127.0.0.1:%1").arg(first.mid(5));
        return true;
    }
    QString logPath() const { return dir.filePath(QStringLiteral("requests.jsonl")); }
    // "path?query" of every request so far.
    QStringList requests() const
    {
        QStringList out;
        QFile f(logPath());
        // A log that cannot be opened gives an empty list, the same as no requests. The empty
        // piece after the last line break is skipped.
        if (f.open(QIODevice::ReadOnly))
            for (const QByteArray &line : f.readAll().split('\n'))
                if (!line.isEmpty()) {
                    const QJsonObject o = QJsonDocument::fromJson(line).object();
                    const QString query = o.value(QStringLiteral("query")).toString();
                    out << o.value(QStringLiteral("path")).toString() + (query.isEmpty() ? QString() : u'?' + query);
                }
        return out;
    }
};

// Every state a queue raises, as "key:state:FileLength:DownloadLength"; runs of state 3 are kept as one
// "key:3..." line so sequences compare without their chunk count.
struct StateLog {
    QStringList states;
    QStringList compact;
    void attach(news::cHttpDownload &queue)
    {
        // The lambda holds a pointer to this log and the connection has no context object, so the
        // log must be alive and in place whenever the queue raises a state.
        QObject::connect(&queue, &news::cHttpDownload::StateChanged,
                         [this](const QString &key, int state, qint64 length, qint64 done) {
                             states << QStringLiteral("%1:%2:%3:%4").arg(key).arg(state).arg(length).arg(done);
                             const QString line = state == 3 ? key + QStringLiteral(":3...") : QStringLiteral("%1:%2").arg(key).arg(state);
                             // Only state 3 is folded. Any other state is added even when it
                             // equals the line before, so a state raised twice shows up in
                             // comparisons.
                             if (compact.isEmpty() || compact.last() != line || state != 3)
                                 compact << line;
                         });
    }
    bool has(int state) const
    {
        // The state is the second field, so a key containing a colon would be misread. States of
        // the queue itself have an empty key, as in ":8:0:0", and still split correctly.
        for (const QString &s : states)
            if (s.section(u':', 1, 1).toInt() == state)
                return true;
        return false;
    }
};

// A missing file and an empty one both give an empty array, so tests that need to tell them apart
// check for existence as well.
inline QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
}
