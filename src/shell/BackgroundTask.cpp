/*
 * Runs a unit of work on a pool of at most two threads and brings its progress and its end back to
 * the application object's thread by queued calls. begin makes the task object, counts it in
 * g_running and, when asked, shows the busy pointer. The queued end undoes both before it checks
 * whether the task still exists, so the count and the pointer balance even when the owner was
 * deleted first. waitForAll blocks on the pool, then delivers the ends it posted.
 */
#include "shell/BackgroundTask.h"

#include "shell/Pointer.h"

#include <QCoreApplication>
#include <QPointer>
#include <QThreadPool>

#include <atomic>

namespace tavrel {

namespace {

// Tasks started whose end has not yet run on the application thread: raised in begin, lowered in
// the queued end.
std::atomic<int> g_running{0};

QThreadPool& workers()
{
    // Its own pool: a long report never waits behind other pooled work.
    static QThreadPool* pool = [] {
        auto* p = new QThreadPool(QCoreApplication::instance());
        // A third task waits in the queue until one of the two threads is free.
        p->setMaxThreadCount(2);
        return p;
    }();
    return *pool;
}

} // namespace

BackgroundTask::BackgroundTask(QObject* owner) : QObject(owner) {}

BackgroundTask* BackgroundTask::start(QObject* owner, Work work)
{
    return begin(owner, std::move(work), true);
}

BackgroundTask* BackgroundTask::startQuietly(QObject* owner, Work work)
{
    return begin(owner, std::move(work), false);
}

BackgroundTask* BackgroundTask::begin(QObject* owner, Work work, bool busy)
{
    auto* task = new BackgroundTask(owner);
    // Becomes null if the owner deletes the task before the work ends; the worker's calls test it
    // on the application thread before they emit.
    const QPointer<BackgroundTask> guard(task);
    if (busy)
        PointerBusy();
    ++g_running;
    workers().start([guard, busy, work = std::move(work)] {
        QObject* app = QCoreApplication::instance();
        const Advance advance = [guard, app] {
            // Queued to the application object, so the test of guard and the emit run on the
            // thread where the task can be deleted, never on the worker.
            QMetaObject::invokeMethod(
                app,
                [guard] {
                    if (guard)
                        emit guard->advanced();
                },
                Qt::QueuedConnection);
        };
        QString error;
        const bool ok = work(&error, advance);
        QMetaObject::invokeMethod(
            app,
            [guard, busy, ok, error] {
                // Lowered before the guard test, so a task whose owner went away still counts as
                // ended and restores the pointer.
                --g_running;
                if (busy)
                    PointerDefault();
                if (!guard)
                    return;
                emit guard->finished(ok, error);
                // Deleted only after finished was emitted, so its slots can still use the task.
                guard->deleteLater();
            },
            Qt::QueuedConnection);
    });
    return task;
}

int BackgroundTask::running()
{
    return g_running.load();
}

void BackgroundTask::waitForAll()
{
    workers().waitForDone();
    // The ends were posted to this thread: deliver them.
    QCoreApplication::sendPostedEvents(QCoreApplication::instance(), QEvent::MetaCall);
}

} // namespace tavrel
