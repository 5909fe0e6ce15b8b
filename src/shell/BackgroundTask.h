#pragma once

#include <QObject>
#include <QString>

#include <functional>

namespace tavrel {

// Long work (writing a report, copying a replica from the network, reading a
// workbook) on a worker thread, so that the screens keep painting and no
// event is handled in the middle of a step. The busy pointer shows until the
// work ends; progress and the end come back to the user-interface thread as
// signals. The work must not touch widgets or the user-interface thread's
// database connections: it opens its own.
class BackgroundTask : public QObject
{
    Q_OBJECT

public:
    // Called by the work after each stage; safe from the worker.
    using Advance = std::function<void()>;
    using Work = std::function<bool(QString* error, const Advance& advance)>;

    // Starts the work. The task is the owner's child and deletes itself once
    // finished() was emitted; an owner deleted first simply hears nothing.
    static BackgroundTask* start(QObject* owner, Work work);
    // The same without the busy pointer, for a look the user does not wait
    // for (whether a file still exists, answered whenever the disk answers).
    static BackgroundTask* startQuietly(QObject* owner, Work work);

    // Tasks still running (for tests and the program's end).
    static int running();
    // Waits for every task's work to end and its signals to be delivered.
    static void waitForAll();

signals:
    void advanced();
    void finished(bool ok, const QString& error);

private:
    explicit BackgroundTask(QObject* owner);
    static BackgroundTask* begin(QObject* owner, Work work, bool busy);
};

} // namespace tavrel
