#pragma once
// A thread of its own for work too slow for the user interface's thread,
// such as decoding a picture again at a new zoom.
//
// One job at a time: a newer job supersedes the one waiting and tells the
// one running to stop (its `cancelled` turns true). A job runs on the worker
// and must touch no widget; what it returns is a closure that applies its
// result, which runs on the thread that owns the worker, from the event loop,
// only if no newer job was started and the worker was not cancelled or
// destroyed meanwhile. An error the job throws is shown in the application's
// error box at that same moment, as an event handler's error would be.
//
//   worker.start(A); worker.start(B);  -> A is stopped or dropped; B's result is applied
//   worker.start(A); worker.cancel();  -> nothing is applied
//
// Destroying the worker stops the job running and waits for it, so whatever
// a job reads must be its own (a copy of the bytes it decodes).

#include <QObject>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>

namespace platform {

class BackgroundWorker {
public:
    using Cancelled = std::function<bool()>;
    using Apply = std::function<void()>;
    using Job = std::function<Apply(const Cancelled& cancelled)>;

    BackgroundWorker();
    ~BackgroundWorker();
    BackgroundWorker(const BackgroundWorker&) = delete;
    BackgroundWorker& operator=(const BackgroundWorker&) = delete;

    // Starts `job`, superseding any job before it. In the synchronous mode
    // the job still runs on the worker, but start() waits for it and applies
    // its result (or throws its error) before returning.
    void start(Job job);
    // Drops the job waiting or running; nothing of it is applied.
    void cancel();
    // A job started and not yet applied or dropped.
    bool pending() const;

    // Tests that check what the screen shows once the work is done turn this
    // on; it is off in the program.
    static void setSynchronous(bool on);
    static bool synchronous();

private:
    void run();
    void deliver(std::uint64_t generation);
    bool takeResult(std::uint64_t generation, Apply& apply, std::exception_ptr& error);

    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable finished_;
    Job job_;                       // waiting for the worker
    std::atomic<std::uint64_t> generation_{0};  // of the latest job started or cancelled; changed under the lock
    std::uint64_t running_ = 0;     // generation of the job the worker runs, 0 for none
    std::uint64_t done_ = 0;        // generation of the last job the worker finished
    Apply result_;                  // of job done_, not yet applied
    std::exception_ptr error_;      // or its error
    std::atomic<bool> stopping_{false};  // changed under the lock
    QObject receiver_;              // lives on the owner's thread; queued calls go to it
    std::thread thread_;
};

}  // namespace platform
