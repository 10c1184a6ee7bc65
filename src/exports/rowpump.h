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
    // The clock is read every few rows only: a row is copied in little more time than the clock takes.
    bool due(bool shownChanged = false)
    {
        if (shownChanged || !m_clock.isValid())
            return true;
        if (++m_uncounted < kRowsPerLook)
            return false;
        m_uncounted = 0;
        return m_clock.hasExpired(kEveryMs);
    }
    void run()
    {
        QCoreApplication::processEvents();
        m_clock.start();
        m_uncounted = 0;
    }

private:
    static constexpr qint64 kEveryMs = 5;
    static constexpr int kRowsPerLook = 16;
    QElapsedTimer m_clock;
    int m_uncounted = 0;
};
}
