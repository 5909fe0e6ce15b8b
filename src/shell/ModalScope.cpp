/*
 * Counts the modal loops now running and holds back deletions asked for while any runs. The
 * outermost scope's destructor hands the held objects to deleteLater, skipping any destroyed
 * meanwhile.
 */
#include "shell/ModalScope.h"

#include <QList>
#include <QPointer>

namespace tavrel {

namespace {

struct Pending
{
    int depth = 0;
    QList<QPointer<QObject>> doomed;
};

Pending& pending()
{
    static Pending p;
    return p;
}

} // namespace

ModalScope::ModalScope()
{
    ++pending().depth;
}

ModalScope::~ModalScope()
{
    Pending& p = pending();
    // A nested scope that ends leaves the held list for the outermost one.
    if (--p.depth > 0)
        return;
    const QList<QPointer<QObject>> doomed = std::exchange(p.doomed, {});
    for (const QPointer<QObject>& object : doomed)
        if (object)
            object->deleteLater();
}

bool ModalScope::active()
{
    return pending().depth > 0;
}

void ModalScope::deleteWhenSafe(QObject* object)
{
    if (!object)
        return;
    if (active())
        pending().doomed << object;
    else
        object->deleteLater();
}

} // namespace tavrel
