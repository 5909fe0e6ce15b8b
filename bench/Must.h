#pragma once

#include <QtGlobal>

#include <source_location>

// A benchmark's setup, and each floor, stops the run loudly when a step
// fails: timing work that did not happen would measure nothing.
inline void must(bool ok, const std::source_location where = std::source_location::current())
{
    if (!ok)
        qFatal("%s:%u: a step the benchmark relies on failed", where.file_name(), unsigned(where.line()));
}
