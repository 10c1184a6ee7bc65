#pragma once
// What another desk meets while a box of this desk is up: a probe run as each box or dialog opens
// (after the check of held rows), for the life of the object.
#include "dbfixture.h"
#include "platform/modalowner.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <utility>

namespace testsupport {

class WhileBoxUp
{
public:
    explicit WhileBoxUp(std::function<void(const QString &what)> probe)
    {
        m_before = platform::seam::onBoxOpening([this, probe = std::move(probe)](const QString &what) {
            if (m_before)
                m_before(what);
            probe(what);
        });
    }
    ~WhileBoxUp() { platform::seam::onBoxOpening(std::move(m_before)); }
    WhileBoxUp(const WhileBoxUp &) = delete;
    WhileBoxUp &operator=(const WhileBoxUp &) = delete;

private:
    std::function<void(const QString &)> m_before;
};

// Each statement ("select ... for update nowait") run by another desk as each box opens; what it met is
// recorded per box: "" when every statement got its rows, else the first refusal.
class NowaitProbe
{
public:
    NowaitProbe(PGconn *otherDesk, QStringList statements)
        : m_watch([this, otherDesk, statements = std::move(statements)](const QString &what) {
              QString met;
              for (const QString &sql : statements)
                  if (met.isEmpty())
                      met = runOn(otherDesk, sql);
              boxes << what;
              refusals << met;
          })
    {
    }
    QStringList boxes;     // the boxes and dialogs that opened
    QStringList refusals;  // beside them: what the other desk met

private:
    WhileBoxUp m_watch;
};
}
