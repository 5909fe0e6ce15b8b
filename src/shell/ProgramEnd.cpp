#include "ProgramEnd.h"

#include "RecordSet.h"

#include <QCoreApplication>

namespace tavrel {

ProgramEnd& ProgramEnd::instance()
{
    static ProgramEnd end;
    return end;
}

void ProgramEnd::request(int exitCode)
{
    RecordSet::storeAllPending();
    emit instance().requested(exitCode);
    QCoreApplication::exit(exitCode);
}

} // namespace tavrel
