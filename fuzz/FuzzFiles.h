#pragma once

// What the fuzz targets share: the input written to a file for the readers
// that take a path, and the one application object a target may need.

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <QtGlobal>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace tavrel::fuzz {

// Qt's warnings about what the input holds ("Point size <= 0") say nothing
// a finding would not, and writing them slows every run down; a fatal
// message still ends the run after the handler.
inline void dropMessage(QtMsgType, const QMessageLogContext&, const QString&) {}
inline const QtMessageHandler previousHandler = qInstallMessageHandler(dropMessage);

// A folder of the process's own, removed when it ends.
inline const QTemporaryDir& scratch()
{
    static const QTemporaryDir dir;
    if (!dir.isValid()) {
        std::fprintf(stderr, "No temporary folder can be made: %s\n", qPrintable(dir.errorString()));
        std::abort();
    }
    return dir;
}

inline QString scratchFile(const QString& name)
{
    return scratch().filePath(name);
}

// Writes the input as a file of that name in the scratch folder, replacing
// the last one. A run that cannot write it would test nothing, so that
// stops it.
inline QString inputFile(const QString& name, const uint8_t* data, size_t size)
{
    const QString path = scratchFile(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        file.write(reinterpret_cast<const char*>(data), qint64(size)) != qint64(size)) {
        std::fprintf(stderr, "The input cannot be written to %s: %s\n", qPrintable(path),
                     qPrintable(file.errorString()));
        std::abort();
    }
    return path;
}

// Whether WorkbookReader would hand the input to FreeXL: the signature of a
// compound file (.xls). FreeXL 1.0.6 (Debian's libfreexl1) does not survive
// damaged files (within a minute of fuzzing it writes below a buffer on its
// stack, frees what it never allocated, and jumps to nowhere), so it runs
// in a process of its own, tavrel-xls-cells. Only fuzz_xls_workbook takes
// that route, at the cost of two processes per input; the other targets
// that read workbooks leave such inputs to it and stay fast.
inline bool goesToFreexl(const uint8_t* data, size_t size)
{
    return size >= 4 && std::memcmp(data, "\xD0\xCF\x11\xE0", 4) == 0;
}

// The arguments an application object keeps for its whole life.
inline int& applicationArgc()
{
    static int argc = 1;
    return argc;
}

inline char** applicationArgv()
{
    static char name[] = "fuzz";
    static char* argv[] = {name, nullptr};
    return argv;
}

} // namespace tavrel::fuzz
