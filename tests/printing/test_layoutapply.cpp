// Applying a saved layout while another desk saves one under the same name: what is applied is the
// layout that was checked, or nothing.
#include "outputfixture.h"

#include "printing/reportlayout.h"

#include <QList>

#include <array>
#include <atomic>
#include <chrono>
#include <csignal>
#include <thread>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <pthread.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString kName = QStringLiteral("样表");
const QString kBroken = QStringLiteral("配置文件不存在或被破坏");

// Stands in for another desk that saves the layout again right after each read: every file becomes a
// pipe that hands its first reader the first version and every later reader the later one.
class ResavedFiles
{
public:
    ResavedFiles(const QStringList &paths, const QList<QByteArray> &first, const QList<QByteArray> &later)
    {
        for (int i = 0; i < paths.size(); ++i) {
            const QByteArray path = QFile::encodeName(paths[i]);
            QFile::remove(paths[i]);
            struct stat st {};
            if (mkfifo(path.constData(), 0600) != 0 || ::stat(path.constData(), &st) != 0) {
                m_made = false;
                continue;
            }
            m_threads.emplace_back([this, i, path, st, a = first[i], b = later[i]] { serve(i, path, st, a, b); });
        }
    }
    ~ResavedFiles()
    {
        m_stop = true;
        for (std::thread &t : m_threads)
            t.join();
    }
    bool made() const { return m_made; }
    int reads(int i) const { return m_reads[i]; }

private:
    // Whether this process holds the pipe open (a reader that has not closed it yet).
    static bool heldOpen(const struct stat &pipe)
    {
        DIR *d = opendir("/proc/self/fd");
        if (!d)
            return false;
        bool held = false;
        while (dirent *e = readdir(d)) {
            struct stat st {};
            const std::string link = std::string("/proc/self/fd/") + e->d_name;
            if (e->d_name[0] != '.' && ::stat(link.c_str(), &st) == 0 && st.st_dev == pipe.st_dev
                && st.st_ino == pipe.st_ino)
                held = true;
        }
        closedir(d);
        return held;
    }

    void serve(int i, const QByteArray &path, const struct stat &pipe, const QByteArray &first, const QByteArray &later)
    {
        // a reader that stops early gives EPIPE here, not a signal to the whole test
        sigset_t pipeSignal;
        sigemptyset(&pipeSignal);
        sigaddset(&pipeSignal, SIGPIPE);
        pthread_sigmask(SIG_BLOCK, &pipeSignal, nullptr);
        using namespace std::chrono_literals;
        while (!m_stop) {
            // succeeds once a reader waits in its open
            const int fd = ::open(path.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (fd < 0) {
                std::this_thread::sleep_for(1ms);
                continue;
            }
            fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
            const QByteArray &bytes = m_reads[i] == 0 ? first : later;
            for (qsizetype done = 0; done < bytes.size();) {
                const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
                if (n <= 0)
                    break;
                done += n;
            }
            // the reader has taken every byte, so it holds the pipe open until it has seen the end
            int unread = 0;
            while (!m_stop && ioctl(fd, FIONREAD, &unread) == 0 && unread > 0)
                std::this_thread::sleep_for(1ms);
            ::close(fd);
            ++m_reads[i];
            // the next version is for the next reader, never the tail of this one's
            while (!m_stop && heldOpen(pipe))
                std::this_thread::sleep_for(1ms);
        }
    }

    std::vector<std::thread> m_threads;
    std::array<std::atomic<int>, 3> m_reads{};
    std::atomic<bool> m_stop{false};
    bool m_made = true;
};

class LayoutApply : public OutputTest
{
protected:
    QStringList files() const
    {
        const QString setup = cfg() + QStringLiteral("/打印配置2/") + kName;
        return {cfg() + QStringLiteral("/打印配置1/") + kName, setup, setup + QStringLiteral(".txt")};
    }
    QList<QByteArray> onDisk() const
    {
        QList<QByteArray> out;
        for (const QString &f : files())
            out << readBytes(f);
        return out;
    }
    frmFlexPrint *reopen()
    {
        frmFlexPrint::unload();
        frmFlexPrtCustom::unload();
        return open(kName);
    }
    // Saves the report on screen under kName with its second column headed `heading`, the title, the
    // grid's background and the left margin given; answers the three files.
    QList<QByteArray> save(const QString &heading, const QString &title, unsigned colour, int margin)
    {
        frmFlexPrint *w = frmFlexPrint::instance();
        frmFlexPrtCustom *c = frmFlexPrtCustom::instance();
        c->subReadGrid(w->grdOrder);
        c->grdSetup->setText(2, 2, heading);
        c->setTarget(w->grdOrder);
        c->cmdOK_Click();
        w->grdOrder->setBackColor(colour);
        w->lblInfo(0)->setText(title);
        w->vpOrder->setMarginLeft(margin);
        w->menuCustom1->trigger();
        return onDisk();
    }
};

TEST_F(LayoutApply, ASaveBetweenTheCheckAndTheApplyIsNotApplied)
{
    fillTable(3, 3);
    open(kName);
    const QList<QByteArray> checked = save(QStringLiteral("甲版标题"), QStringLiteral("甲版"), 0x00FFFF, 500);
    const QList<QByteArray> other = save(QStringLiteral("乙版标题"), QStringLiteral("乙版"), 0xFF00FF, 900);
    QList<QByteArray> damaged = other;
    damaged[1] = damaged[1].left(damaged[1].size() / 2);
    QList<QByteArray> damagedFirst = checked;
    damagedFirst[1] = damagedFirst[1].left(damagedFirst[1].size() / 2);
    ASSERT_TRUE(platform::seam::shownBoxes().isEmpty());

    // the first version applied alone, from plain files: what each case must show after its apply
    for (int i = 0; i < 3; ++i)
        writeBytes(files()[i], checked[i]);
    frmFlexPrint *w = reopen();
    w->menuCustom2->trigger();
    ASSERT_TRUE(platform::seam::shownBoxes().isEmpty());
    ASSERT_EQ(w->grdOrder->text(0, 2), QStringLiteral("甲版标题"));
    const ReportSnapshot applied = snapshot(w);
    const unsigned appliedColour = w->grdOrder->backColor();

    const struct {
        const char *what;
        QList<QByteArray> first, later;
        bool sound;
    } cases[] = {
        {"another sound layout saved after the check", checked, other, true},
        {"a damaged set-up saved after the check", checked, damaged, true},
        {"a damaged set-up read first, a sound one after", damagedFirst, checked, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        w = reopen();
        const ReportSnapshot before = snapshot(w);
        const unsigned beforeColour = w->grdOrder->backColor();
        platform::seam::clear();
        {
            ResavedFiles resaved(files(), c.first, c.later);
            ASSERT_TRUE(resaved.made());
            w->menuCustom2->trigger();
            EXPECT_GE(resaved.reads(0), 1);  // the apply read the pipes, not a file left behind
        }
        if (c.sound) {
            EXPECT_TRUE(testsupport::boxTexts().isEmpty()) << qPrintable(testsupport::boxTexts().join(u'|'));
            EXPECT_TRUE(snapshot(w) == applied);
            EXPECT_EQ(w->grdOrder->text(0, 2), QStringLiteral("甲版标题"));
            EXPECT_EQ(w->boxText(0), QStringLiteral("甲版"));
            EXPECT_EQ(w->grdOrder->backColor(), appliedColour);
        } else {
            EXPECT_EQ(testsupport::boxTexts(), QStringList{kBroken});
            EXPECT_TRUE(snapshot(w) == before);
            EXPECT_EQ(w->grdOrder->backColor(), beforeColour);
        }
    }
}

}
