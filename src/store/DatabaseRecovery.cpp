#include "store/DatabaseRecovery.h"

#include "store/AtomicFile.h"
#include "store/Database.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

namespace tavrel {

namespace {

constexpr int kPatienceMilliseconds = 30 * 60 * 1000;

struct Outcome
{
    bool ok = false;
    QString why;
};

// Runs the program with the statements from `input` (a file) and the
// arguments given; its output goes to `output` (a file) when one is named.
Outcome runSqlite(const QString& sqlite, const QStringList& arguments, const QString& input, const QString& output)
{
    QProcess process;
    process.setProgram(sqlite);
    process.setArguments(arguments);
    process.setStandardInputFile(input.isEmpty() ? QProcess::nullDevice() : input);
    process.setStandardOutputFile(output.isEmpty() ? QProcess::nullDevice() : output);
    process.start();
    const bool finished = process.waitForFinished(kPatienceMilliseconds);
    if (!finished)
        process.kill();
    Outcome outcome;
    outcome.why = QString::fromLocal8Bit(process.readAllStandardError()).trimmed();
    outcome.ok = finished && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    return outcome;
}

// What .dump writes for a file it could not read whole ends in a rollback;
// what it did read is wanted all the same.
bool keepWhatWasRead(const QString& script)
{
    QFile file(script);
    if (!file.open(QIODevice::ReadWrite))
        return false;
    const QByteArray rollback("ROLLBACK; -- due to errors\n");
    const qint64 size = file.size();
    if (size >= rollback.size()) {
        file.seek(size - rollback.size());
        if (file.read(rollback.size()) == rollback)
            return file.resize(size - rollback.size()) && file.seek(file.size()) && file.write("COMMIT;\n") > 0;
    }
    return true;
}

} // namespace

bool DatabaseRecovery::recover(const QString& damaged, const QString& target, QString* error)
{
    const QString native = QDir::toNativeSeparators(target);
    if (!QFileInfo(damaged).isFile()) {
        *error = QStringLiteral("The database %1 does not exist.").arg(QDir::toNativeSeparators(damaged));
        return false;
    }
    if (QFileInfo::exists(target)) {
        *error = QStringLiteral("%1 exists already; name a new file.").arg(native);
        return false;
    }
    const QString sqlite = QStandardPaths::findExecutable(program());
    if (sqlite.isEmpty()) {
        *error = QStringLiteral("The program %1 is needed to recover a database; install the package sqlite3.")
                     .arg(program());
        return false;
    }
    AtomicFile out(target);
    if (!out.open(error))
        return false;
    out.file().close();
    const QString script = out.temporaryPath() + QStringLiteral(".sql");
    const QString source = QFileInfo(damaged).absoluteFilePath();
    // .recover reads past damaged pages, but the program of some
    // distributions refuses files it could read with .dump, which stops at
    // the first damaged page of each table.
    Outcome read = runSqlite(sqlite, {QStringLiteral("-readonly"), source, QStringLiteral(".recover")}, {}, script);
    if (!read.ok) {
        QFile::resize(script, 0);
        read = runSqlite(sqlite, {QStringLiteral("-readonly"), source, QStringLiteral(".dump")}, {}, script);
        if (QFileInfo(script).size() > 0 && keepWhatWasRead(script))
            read.ok = true;
    }
    Outcome written;
    if (read.ok)
        written = runSqlite(sqlite, {out.temporaryPath()}, script, {});
    QFile::remove(script);
    if (!read.ok || !written.ok) {
        const QString why = read.ok ? written.why : read.why;
        *error = QStringLiteral("%1 could not be recovered%2")
                     .arg(QDir::toNativeSeparators(damaged), why.isEmpty() ? QStringLiteral(".") : ": " + why);
        return false;
    }
    Database check;
    if (!check.open(out.temporaryPath())) {
        *error = check.lastError();
        return false;
    }
    const QString answer = check.scalar(QStringLiteral("PRAGMA quick_check(1)")).toString();
    check.discard();
    if (answer != QLatin1String("ok")) {
        *error = QStringLiteral("The recovered database does not check out (%1).").arg(answer);
        return false;
    }
    return out.commit(error);
}

} // namespace tavrel
