#include "dialogs/clsProgressBar.h"

#include "runtime/basLibCommon.h"
#include "dialogs/frmShowRate.h"
#include "runtime/forms.h"

#include <QLabel>
#include <QProgressBar>
#include <cmath>

namespace {

QString number(double v)
{
    return QString::number(v, 'g', 7);
}

} // namespace

clsProgressBar::clsProgressBar()
{
    m_frmRate = new frmShowRate;
    connect(m_frmRate, &frmShowRate::CancelOper, this, [this] { frmRate_CancelOper(); });
    m_textPause.setSingleShot(true);
    m_textPause.setInterval(50);
    connect(&m_textPause, &QTimer::timeout, this, [this] { paintTexts(true); });
    // texts left behind by the last rows are written at the next event pump after the interval
    m_textCatchUp.setSingleShot(true);
    m_textCatchUp.setInterval(int(kTextEveryMs));
    connect(&m_textCatchUp, &QTimer::timeout, this, [this] {
        if (m_frmRate)
            writeTexts();
    });
    showBar();
}

clsProgressBar::~clsProgressBar()
{
    if (m_frmRate) {
        m_frmRate->stopAnimation();
        QWidget* w = m_frmRate;
        basLibCommon::UnloadForm(w);
    }
    if (auto* w = qobject_cast<QWidget*>(m_lockSource.data()))
        w->setEnabled(true);
}

// The bar holds whole numbers; the bounds and value are kept as given. A maximum not above the
// minimum is accepted (an empty copy shows a full bar).
int clsProgressBar::barValue() const
{
    const double span = m_max - m_min;
    return span > 0 ? int(std::lround(qBound(0.0, (m_value - m_min) / span, 1.0) * 1000)) : 1000;
}

void clsProgressBar::showBar()
{
    QProgressBar* bar = m_frmRate->prgTime;
    bar->setRange(0, 1000);
    bar->setValue(barValue());
}

double clsProgressBar::Max() const { return m_max; }
double clsProgressBar::Min() const { return m_min; }

void clsProgressBar::setMax(double v)
{
    m_max = float(v);
    showBar();
}

void clsProgressBar::setMin(double v)
{
    m_min = float(v);
    showBar();
}

void clsProgressBar::setValue(double v)
{
    m_value = float(v);
    showBar();
}

QString clsProgressBar::RemainText(qint64 seconds)
{
    const QDateTime base(QDate(1899, 12, 30), QTime(0, 0));
    const QDateTime t = base.addSecs(seconds);
    if (seconds >= 86400)
        return t.toString(QStringLiteral("yyyy-MM-dd H:mm:ss"));
    return t.toString(QStringLiteral("H:mm:ss"));
}

qint64 clsProgressBar::textStep() const
{
    const double span = m_max - m_min;
    return span > 0 ? qint64(std::floor((m_value - m_min) * 1000 / span)) : -1;
}

bool clsProgressBar::ValueAdd(int iPrg)
{
    // A copy adds one row at a time: the bar is told only when what it shows moves (a thousandth),
    // as asking it for every row was a third of a long copy.
    const int shown = barValue();
    m_value = float(m_value + iPrg >= m_max ? m_max : m_value + iPrg);
    if (barValue() != shown)
        showBar();
    // Writing both texts for every row cost more than copying the row: they follow the count by
    // thousandths of the total, and by time while it moves slower.
    if (m_value >= m_max || textStep() != m_textStep || !m_textClock.isValid() || m_textClock.hasExpired(kTextEveryMs)) {
        writeTexts();
        return true;
    }
    if (!m_textCatchUp.isActive())
        m_textCatchUp.start();
    return false;
}

void clsProgressBar::writeTexts()
{
    m_textStep = textStep();
    m_textClock.start();
    m_textCatchUp.stop();
    const qint64 elapsed = m_start.isValid() ? m_start.secsTo(basLibCommon::ClientNow()) : 0;
    // no estimate while nothing has been copied
    const double remain = m_value != 0 ? std::nearbyint((m_max - m_value) * double(elapsed) / m_value) : 0;
    // the texts are always current when set, and painted at most every 50 ms
    const bool paintNow = !m_textPause.isActive();
    if (!paintNow)
        paintTexts(false);
    // the remaining time moves by seconds, the count by rows: a text is only made when it moves
    if (qint64(remain) != m_remainShown) {
        m_remainShown = qint64(remain);
        m_frmRate->lblRemain->setText(RemainText(m_remainShown));
    }
    if (m_maxText.isEmpty() || m_maxTextOf != m_max) {
        m_maxTextOf = m_max;
        m_maxText = QStringLiteral("总计 ") + number(m_max) + QStringLiteral("条") + QStringLiteral(", 现 ");
    }
    m_frmRate->lblCount->setText(m_maxText + number(m_value) + QStringLiteral("条"));
    if (paintNow)
        m_textPause.start();
}

// Turning the texts' painting back on paints them as they are now.
void clsProgressBar::paintTexts(bool on)
{
    if (!m_frmRate)
        return;
    for (QWidget* w : {static_cast<QWidget*>(m_frmRate->lblRemain), static_cast<QWidget*>(m_frmRate->lblCount)})
        if (w->updatesEnabled() != on)
            w->setUpdatesEnabled(on);
}

QString clsProgressBar::Title() const { return m_frmRate->windowTitle(); }
void clsProgressBar::setTitle(const QString& s) { m_frmRate->setWindowTitle(s); }

void clsProgressBar::Show()
{
    m_frmRate->show();
    m_start = basLibCommon::ClientNow();
}

void clsProgressBar::SetLockSource(QObject* objSrc)
{
    m_lockSource = objSrc;
    auto* w = qobject_cast<QWidget*>(objSrc);
    if (!w)
        return;
    // The progress is the locked window's own: above it, and reachable while a modal window is
    // locked, which would otherwise block the Cancel of a window outside it.
    if (m_frmRate && w->isWindow() && m_frmRate->parentWidget() != w) {
        const bool shown = m_frmRate->isVisible();
        const QPoint at = m_frmRate->pos();
        m_frmRate->setParent(w, m_frmRate->windowFlags());
        m_frmRate->move(at);
        if (shown)
            m_frmRate->show();
    }
    w->setEnabled(false);
    // a window's disabling reaches the windows it owns; its progress stays usable
    if (m_frmRate)
        m_frmRate->setEnabled(true);
}

bool clsProgressBar::CountVisible() const { return !m_frmRate->lblCount->isHidden(); }
void clsProgressBar::setCountVisible(bool on) { m_frmRate->lblCount->setVisible(on); }
