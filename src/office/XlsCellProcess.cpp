#include "office/XlsCellProcess.h"

#include "office/XlsCellFormat.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace tavrel {

namespace {

const QString kReaderName = QStringLiteral("tavrel-xls-cells");

// How long the reader may go without writing anything before it counts as
// hung. A fuzzing run must see a hang as a damaged file well within its
// own limit for one input.
#ifdef FUZZING_BUILD_MODE_UNSAFE_FOR_PRODUCTION
constexpr int kPatienceMs = 3000;
#else
constexpr int kPatienceMs = 30000;
#endif
// How long a reader told to end may take before it is made to.
constexpr int kEndMs = 1000;

QString shownName(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

} // namespace

XlsCellProcess::XlsCellProcess(const QString& workbook)
    : m_workbook(workbook), m_stream(&m_process, [this] { return waitForMore(); })
{
    // What the reader says on its error channel (a crash report) goes
    // where the program's own messages go.
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
}

XlsCellProcess::~XlsCellProcess()
{
    end(true);
}

QString XlsCellProcess::program()
{
    QStringList folders;
    if (QCoreApplication::instance()) {
        const QString beside = QCoreApplication::applicationDirPath();
        folders << beside << beside + QStringLiteral("/../libexec/tavrel");
    }
    folders << QStringLiteral(TAVREL_XLS_CELLS_BUILD_DIR);
    for (const QString& folder : std::as_const(folders)) {
        const QFileInfo reader(QDir(folder).filePath(kReaderName));
        if (reader.isFile() && reader.isExecutable())
            return reader.absoluteFilePath();
    }
    return {};
}

void XlsCellProcess::end(bool politely)
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    // The end of its input ends a reader that has written all it was asked;
    // one halfway through a sheet is stopped.
    if (politely && !m_inSheet) {
        m_process.closeWriteChannel();
        if (m_process.waitForFinished(kEndMs))
            return;
    }
    m_process.kill();
    m_process.waitForFinished(kEndMs);
}

bool XlsCellProcess::start(QStringList* sheetNames, QString* why)
{
    end(true);
    m_inSheet = false;
    m_tooSlow = false;
    const QString reader = program();
    if (reader.isEmpty()) {
        *why = QStringLiteral("The workbook %1 cannot be read: the reader of .xls workbooks (%2) is not installed.")
                   .arg(shownName(m_workbook), kReaderName);
        return false;
    }
    m_process.start(reader, {m_workbook});
    if (!m_process.waitForStarted(kPatienceMs)) {
        *why = QStringLiteral("The workbook %1 cannot be read: the reader of .xls workbooks (%2) cannot be started: %3")
                   .arg(shownName(m_workbook), shownName(reader), m_process.errorString());
        return false;
    }
    if (!m_stream.readSheetNames(sheetNames)) {
        *why = error();
        return false;
    }
    return true;
}

bool XlsCellProcess::open(QStringList* sheetNames, QString* why)
{
    return start(sheetNames, why);
}

bool XlsCellProcess::waitForMore()
{
    if (m_process.waitForReadyRead(kPatienceMs))
        return true;
    if (m_process.state() != QProcess::NotRunning) {
        m_tooSlow = true;
        m_process.kill();
        m_process.waitForFinished(kEndMs);
    }
    return false;
}

QString XlsCellProcess::error()
{
    if (m_tooSlow)
        return QStringLiteral("The workbook %1 cannot be read: reading it stopped for more than %2 seconds.")
            .arg(shownName(m_workbook))
            .arg(kPatienceMs / 1000);
    // The reader's own verdict, once it has ended; one that is still
    // running wrote what makes no sense and is stopped.
    end(false);
    if (m_process.exitStatus() == QProcess::NormalExit && m_process.exitCode() == xlscells::kNotAWorkbook)
        return QStringLiteral("%1 is not an Excel workbook (.xlsx or .xls).").arg(shownName(m_workbook));
    return QStringLiteral("The workbook %1 is damaged.").arg(shownName(m_workbook));
}

bool XlsCellProcess::startSheet(int index, int* rows, int* columns, QString* why)
{
    if (m_inSheet || m_process.state() != QProcess::Running) {
        QStringList names;
        if (!start(&names, why))
            return false;
    }
    const QByteArray line = QByteArray::number(index) + '\n';
    if (m_process.write(line) != line.size() || !m_process.waitForBytesWritten(kPatienceMs)) {
        *why = error();
        return false;
    }
    m_inSheet = true;
    if (!m_stream.readDimensions(rows, columns)) {
        *why = error();
        return false;
    }
    return true;
}

XlsCellStream::Next XlsCellProcess::next(XlsCellStream::Cell* cell)
{
    const XlsCellStream::Next found = m_stream.next(cell);
    if (found == XlsCellStream::Next::End)
        m_inSheet = false;
    return found;
}

} // namespace tavrel
