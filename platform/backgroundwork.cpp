#include "backgroundwork.h"

#include "dialogs.h"

#include <QMetaObject>
#include <atomic>
#include <utility>

#if defined(__linux__)
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

namespace platform {

namespace {

std::atomic<bool> synchronousMode{false};

}  // namespace

void BackgroundWorker::setSynchronous(bool on)
{
    synchronousMode = on;
}

bool BackgroundWorker::synchronous()
{
    return synchronousMode;
}

BackgroundWorker::BackgroundWorker() : thread_([this] { run(); }) {}

BackgroundWorker::~BackgroundWorker()
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
        ++generation_;
        job_ = nullptr;
    }
    wake_.notify_all();
    thread_.join();
    // A result the event loop has not applied yet goes with the receiver,
    // whose destruction drops the queued call.
}

void BackgroundWorker::start(Job job)
{
    std::uint64_t generation = 0;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        generation = ++generation_;
        job_ = std::move(job);
        result_ = nullptr;
        error_ = nullptr;
        done_ = 0;
    }
    wake_.notify_all();
    if (!synchronous())
        return;

    Apply apply;
    std::exception_ptr error;
    {
        std::unique_lock<std::mutex> lock(mutex_);
        finished_.wait(lock, [&] { return done_ == generation || generation_ != generation; });
        if (!takeResult(generation, apply, error))
            return;
    }
    if (error)
        std::rethrow_exception(error);
    if (apply)
        apply();
}

void BackgroundWorker::cancel()
{
    std::lock_guard<std::mutex> lock(mutex_);
    ++generation_;
    job_ = nullptr;
    result_ = nullptr;
    error_ = nullptr;
    done_ = 0;
}

bool BackgroundWorker::pending() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return job_ || (running_ != 0 && running_ == generation_) || (done_ != 0 && done_ == generation_);
}

void BackgroundWorker::run()
{
#if defined(__linux__)
    // The worker yields to the user interface's thread when both want the
    // same core: a zoom step's paint comes before the decode behind it.
    setpriority(PRIO_PROCESS, id_t(syscall(SYS_gettid)), 10);
#endif
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return stopping_ || job_; });
        if (stopping_)
            return;
        Job job = std::move(job_);
        job_ = nullptr;
        const std::uint64_t generation = generation_;
        running_ = generation;
        lock.unlock();

        // Asked by the job between pieces of its work, so it reads the
        // generation without the lock: a stale answer only costs a little
        // more work before the job stops.
        const Cancelled cancelled = [this, generation] {
            return stopping_.load(std::memory_order_relaxed) || generation_.load(std::memory_order_relaxed) != generation;
        };
        Apply apply;
        std::exception_ptr error;
        try {
            apply = job(cancelled);
        } catch (...) {
            error = std::current_exception();
        }
        job = nullptr;  // what the job holds (its copy of the bytes) goes here, not on the owner's thread

        lock.lock();
        running_ = 0;
        if (generation == generation_ && !stopping_) {
            result_ = std::move(apply);
            error_ = std::move(error);
            done_ = generation;
            if (!synchronous())
                QMetaObject::invokeMethod(&receiver_, [this, generation] { deliver(generation); }, Qt::QueuedConnection);
        } else {
            // Superseded: nothing of it is kept. Its result is freed here,
            // without the lock held for long.
            lock.unlock();
            apply = nullptr;
            error = nullptr;
            lock.lock();
        }
        finished_.notify_all();
    }
}

// With the lock held: the result of job `generation`, if it is the latest
// and done and not yet taken.
bool BackgroundWorker::takeResult(std::uint64_t generation, Apply& apply, std::exception_ptr& error)
{
    if (generation != generation_ || done_ != generation)
        return false;
    apply = std::move(result_);
    error = std::move(error_);
    result_ = nullptr;
    error_ = nullptr;
    done_ = 0;
    return true;
}

void BackgroundWorker::deliver(std::uint64_t generation)
{
    Apply apply;
    std::exception_ptr error;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!takeResult(generation, apply, error))
            return;
    }
    guarded([&] {
        if (error)
            std::rethrow_exception(error);
        if (apply)
            apply();
    });
}

}  // namespace platform
