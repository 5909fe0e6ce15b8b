#pragma once

#include "office/XlsCellStream.h"

#include <QProcess>
#include <QString>
#include <QStringList>

namespace tavrel {

// Reads an .xls workbook through tavrel-xls-cells, the process in which
// FreeXL runs (see XlsCellFormat.h): the sheet names when it opens, then
// the cells of each sheet asked for, as they arrive. One process serves the
// whole life of the object, as FreeXL reads the whole workbook when it
// opens it. A reader that crashes, stops writing or writes nonsense makes
// the workbook damaged, with the reason; nothing it wrote before that is
// taken as the whole sheet.
class XlsCellProcess
{
public:
    explicit XlsCellProcess(const QString& workbook);
    // Ends the reader.
    ~XlsCellProcess();
    XlsCellProcess(const XlsCellProcess&) = delete;
    XlsCellProcess& operator=(const XlsCellProcess&) = delete;

    [[nodiscard]] bool open(QStringList* sheetNames, QString* why);

    // Starts reading the sheet at index (from 0); then next() until End.
    // A sheet left before its End is given up: the reader is started again
    // for the next one.
    [[nodiscard]] bool startSheet(int index, int* rows, int* columns, QString* why);
    // Broken when the stream breaks off or makes no sense; error() says why.
    XlsCellStream::Next next(XlsCellStream::Cell* cell);
    // Why the workbook could not be read, after a failure.
    QString error();

    // The reader program: beside the program, in ../libexec/tavrel beside
    // it (an installed program), else in the build folder. Empty when
    // there is none.
    static QString program();

private:
    bool start(QStringList* sheetNames, QString* why);
    void end(bool politely);
    bool waitForMore();

    QString m_workbook;
    QProcess m_process;
    XlsCellStream m_stream;
    bool m_inSheet = false; // a sheet was started and its End not read yet
    bool m_tooSlow = false;
};

} // namespace tavrel
