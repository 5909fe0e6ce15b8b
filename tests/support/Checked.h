#pragma once

#include <QtTest>

#include <source_location>

namespace tavrel::test {

// A step a test helper relies on (opening a file, a fixture's insert): a
// failure fails the running test at the helper's line, also in a helper that
// returns a value, where QVERIFY cannot be used.
inline bool checked(bool ok, const std::source_location where = std::source_location::current())
{
    if (!ok)
        QTest::qFail("a step the test relies on failed", where.file_name(), static_cast<int>(where.line()));
    return ok;
}

} // namespace tavrel::test
