#pragma once
// The event pump of a copy that writes rows one at a time.
#include <QCoreApplication>
#include <QElapsedTimer>

namespace basExport {

// An event pump for every row cost more than the row: a copy lets the window in every few
// milliseconds, and right after what its progress shows changed, so that Cancel pressed on a count
// stops the copy at that count.
class RowPump {
public:
    void operator()(bool shownChanged)
    {
        if (due(shownChanged))
            run();
    }
    bool due(bool shownChanged = false) const
    {
        return shownChanged || !m_clock.isValid() || m_clock.hasExpired(kEveryMs);
    }
    void run()
    {
        QCoreApplication::processEvents();
        m_clock.start();
    }

private:
    static constexpr qint64 kEveryMs = 5;
    QElapsedTimer m_clock;
};
}
