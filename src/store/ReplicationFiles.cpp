#include "ReplicationFiles.h"

#include "AtomicFile.h"
#include "Database.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <filesystem>

#include <sqlite3.h>

namespace tavrel::replicationfiles {

bool copyDatabase(sqlite3* source, const QString& target, QString* error)
{
    sqlite3* out = nullptr;
    if (sqlite3_open_v2(target.toUtf8().constData(), &out, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
        SQLITE_OK) {
        *error =
            QStringLiteral("The file %1 cannot be written: %2").arg(target, QString::fromUtf8(sqlite3_errmsg(out)));
        sqlite3_close(out);
        return false;
    }
    sqlite3_backup* backup = sqlite3_backup_init(out, "main", source, "main");
    const int step = backup ? sqlite3_backup_step(backup, -1) : SQLITE_ERROR;
    const int finish = backup ? sqlite3_backup_finish(backup) : SQLITE_ERROR;
    if (step != SQLITE_DONE || finish != SQLITE_OK) {
        *error = QStringLiteral("The database could not be copied to %1: %2")
                     .arg(target, QString::fromUtf8(sqlite3_errmsg(out)));
        sqlite3_close(out);
        QFile::remove(target);
        return false;
    }
    sqlite3_close(out);
    return true;
}

bool copyFile(const QString& from, const QString& to, QString* error)
{
    std::error_code failure;
    std::filesystem::copy_file(QFile::encodeName(from).toStdString(), QFile::encodeName(to).toStdString(),
                               std::filesystem::copy_options::overwrite_existing, failure);
    if (failure) {
        *error = QStringLiteral("%1 could not be copied to %2: %3")
                     .arg(from, to, QString::fromLocal8Bit(failure.message().c_str()));
        return false;
    }
    return true;
}

bool replaceFile(const QString& from, const QString& target, QString* error)
{
    QString reason;
    if (!AtomicFile::copy(from, target, &reason)) {
        *error = QStringLiteral("The master database %1 cannot be written: %2").arg(target, reason);
        return false;
    }
    return true;
}

void removeStaleReplacements(const QString& target)
{
    const QFileInfo info(target);
    for (const QFileInfo& stale :
         info.absoluteDir().entryInfoList({QLatin1Char('.') + info.fileName() + QStringLiteral(".*.part"),
                                           info.fileName() + QStringLiteral(".sync-*")},
                                          QDir::Files | QDir::Hidden))
        QFile::remove(stale.absoluteFilePath());
}

QByteArray fileStamp(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QByteArray header = f.read(100);
    return header.mid(24, 4) + QByteArray::number(f.size());
}

bool integrityOk(const QString& path, QString* error)
{
    Database db;
    if (!db.open(path)) {
        *error = db.lastError();
        return false;
    }
    const QString result = db.scalar(QStringLiteral("PRAGMA integrity_check")).toString();
    if (result != QLatin1String("ok")) {
        *error = QStringLiteral("The database %1 failed its integrity check: %2").arg(path, result);
        return false;
    }
    return true;
}

QString backupFolderBeside(const QString& path)
{
    const QString folder = QFileInfo(path).absoluteDir().filePath(QStringLiteral("Temp"));
    QDir().mkpath(folder);
    return folder;
}

ScratchFile::ScratchFile(QString path) : m_path(std::move(path)) {}

ScratchFile::~ScratchFile()
{
    QFile::remove(m_path);
    QFile::remove(m_path + QStringLiteral("-journal"));
}

} // namespace tavrel::replicationfiles
