// The worker thread that slow decodes run on: only the latest job's result
// is applied, on the owner's thread, from the event loop; a superseded or
// cancelled job is told to stop and its result dropped; errors reach the
// error box; destroying the worker stops and waits for the job running.

#include "backgroundwork.h"

#include "errors.h"
#include "jpeg.h"
#include "testsupport.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

namespace {

using platform::BackgroundWorker;

using testsupport::AsynchronousWork;
using testsupport::processEventsUntil;

// A job that waits until it is told to stop (or `release` is set), then
// records that it stopped and applies `value` into `applied`.
BackgroundWorker::Job waitingJob(std::atomic<bool>& release, std::atomic<bool>& sawCancel, std::vector<int>& applied,
                                 int value)
{
    return [&release, &sawCancel, &applied, value](const BackgroundWorker::Cancelled& cancelled) {
        QDeadlineTimer deadline(60000);
        while (!release && !deadline.hasExpired()) {
            if (cancelled()) {
                sawCancel = true;
                throw platform::JpegDecodeCancelled();
            }
            QThread::msleep(1);
        }
        return BackgroundWorker::Apply([&applied, value] { applied.push_back(value); });
    };
}

class BackgroundWorkTest : public ::testing::Test {
protected:
    AsynchronousWork asynchronous;
    testsupport::FakeDialogs dialogs;
};

TEST_F(BackgroundWorkTest, aNewerJob_stopsTheOneRunningAndOnlyItsResultIsApplied)
{
    BackgroundWorker worker;
    std::atomic<bool> keepWaiting{false}, firstStopped{false}, released{true}, unused{false};
    std::vector<int> applied;
    std::atomic<bool> started{false};
    worker.start([&](const BackgroundWorker::Cancelled& cancelled) {
        started = true;
        return waitingJob(keepWaiting, firstStopped, applied, 1)(cancelled);
    });
    ASSERT_TRUE(processEventsUntil([&] { return started.load(); }));
    worker.start(waitingJob(released, unused, applied, 2));
    EXPECT_TRUE(worker.pending());
    ASSERT_TRUE(processEventsUntil([&] { return !worker.pending(); }));
    EXPECT_TRUE(firstStopped);
    EXPECT_EQ(applied, std::vector<int>{2});
    EXPECT_TRUE(dialogs.messages.empty());  // a stopped job's exception is nobody's error
}

TEST_F(BackgroundWorkTest, results_areAppliedOnTheOwnersThreadFromTheEventLoop)
{
    BackgroundWorker worker;
    std::atomic<bool> jobDone{false};
    QThread* jobThread = nullptr;
    QThread* applyThread = nullptr;
    worker.start([&](const BackgroundWorker::Cancelled&) {
        jobThread = QThread::currentThread();
        jobDone = true;
        return BackgroundWorker::Apply([&] { applyThread = QThread::currentThread(); });
    });
    // Done on the worker, but not applied before the event loop runs.
    QDeadlineTimer deadline(60000);
    while (!jobDone && !deadline.hasExpired())
        QThread::msleep(1);
    QThread::msleep(20);
    EXPECT_EQ(applyThread, nullptr);
    ASSERT_TRUE(processEventsUntil([&] { return applyThread != nullptr; }));
    EXPECT_EQ(applyThread, QCoreApplication::instance()->thread());
    EXPECT_NE(jobThread, applyThread);
}

TEST_F(BackgroundWorkTest, cancelledJob_isNeverApplied)
{
    BackgroundWorker worker;
    std::atomic<bool> released{false}, stopped{false}, started{false};
    std::vector<int> applied;
    // Cancelled while it runs.
    worker.start([&](const BackgroundWorker::Cancelled& cancelled) {
        started = true;
        return waitingJob(released, stopped, applied, 1)(cancelled);
    });
    ASSERT_TRUE(processEventsUntil([&] { return started.load(); }));
    worker.cancel();
    EXPECT_FALSE(worker.pending());
    ASSERT_TRUE(processEventsUntil([&] { return stopped.load(); }));

    // Cancelled after it finished but before the event loop applied it.
    std::atomic<bool> finished{false};
    worker.start([&](const BackgroundWorker::Cancelled&) {
        finished = true;
        return BackgroundWorker::Apply([&applied] { applied.push_back(2); });
    });
    QDeadlineTimer deadline(60000);
    while (!finished && !deadline.hasExpired())
        QThread::msleep(1);
    QThread::msleep(20);
    worker.cancel();
    QCoreApplication::processEvents();
    QThread::msleep(20);
    QCoreApplication::processEvents();
    EXPECT_TRUE(applied.empty());
}

// A job's error is shown as an event handler's would be, with the error
// box's full stop; in the synchronous mode start() throws it.
TEST_F(BackgroundWorkTest, jobErrors_reachTheErrorBox)
{
    BackgroundWorker worker;
    worker.start([](const BackgroundWorker::Cancelled&) -> BackgroundWorker::Apply {
        throw platform::JpegError(QStringLiteral("Premature end of JPEG file"));
    });
    ASSERT_TRUE(processEventsUntil([&] { return !dialogs.messages.empty(); }));
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Premature end of JPEG file.")});

    BackgroundWorker::setSynchronous(true);
    try {
        worker.start([](const BackgroundWorker::Cancelled&) -> BackgroundWorker::Apply {
            throw platform::JpegError(QStringLiteral("Not a JPEG file: starts with 0x89 0x50"));
        });
        ADD_FAILURE() << "no error";
    } catch (const platform::JpegError& error) {
        EXPECT_EQ(error.message(), QStringLiteral("Not a JPEG file: starts with 0x89 0x50"));
    }
    EXPECT_EQ(dialogs.messages.size(), 1u);
}

// The worker's owner may go while a job runs: the job is told to stop and
// waited for, and nothing of it is applied afterwards.
TEST_F(BackgroundWorkTest, destroyingTheWorker_stopsAndWaitsForTheJobRunning)
{
    std::atomic<bool> released{false}, stopped{false}, started{false};
    std::vector<int> applied;
    {
        BackgroundWorker worker;
        worker.start([&](const BackgroundWorker::Cancelled& cancelled) {
            started = true;
            return waitingJob(released, stopped, applied, 1)(cancelled);
        });
        ASSERT_TRUE(processEventsUntil([&] { return started.load(); }));
    }
    EXPECT_TRUE(stopped);
    QCoreApplication::processEvents();
    EXPECT_TRUE(applied.empty());
}

}  // namespace
