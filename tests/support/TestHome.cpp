/*
 * Builds a temporary home folder for one test and makes it the current home folder. Unless the
 * content is Empty, it also copies in a blank shared database, creates the user database, delivers
 * the home files and, for SharedDatabase, copies the blank database as the shared file. The blank
 * template is created only once per process and then reused. A failing step leaves the object
 * invalid, with m_error saying why, because m_valid is set only at the end.
 */
#include "TestHome.h"

#include "store/BlankDatabase.h"
#include "store/HomeFiles.h"
#include "store/HomeFolder.h"

#include <QDir>
#include <QFile>

namespace tavrel::test {

namespace {
// Argon2id is slow on purpose; one blank database per test process is copied
// into every home folder it makes.
QString blankTemplate()
{
    static QTemporaryDir dir;
    static QString path;
    // After a failed creation the path stays empty, so each later call tries again. The
    // constructor then reports that it cannot copy the blank database.
    if (path.isEmpty() && dir.isValid()) {
        const QString candidate = dir.filePath(QStringLiteral("Temp.db"));
        QString error;
        if (BlankDatabase::createShared(candidate, BlankDatabaseSettings{}, &error))
            path = candidate;
        else
            qWarning("blank database: %s", qPrintable(error));
    }
    return path;
}
} // namespace

TestHome::TestHome(Content content)
{
    if (!m_dir.isValid()) {
        m_error = QStringLiteral("no temporary folder");
        return;
    }
    if (!HomeFolder::prepare(m_dir.path(), &m_error))
        return;
    HomeFolder::setCurrent(m_dir.path());
    if (content == Content::Empty) {
        m_valid = true;
        return;
    }
    const QString blank = blankTemplate();
    if (blank.isEmpty() || !QFile::copy(blank, HomeFolder::blankDatabasePath())) {
        m_error = QStringLiteral("cannot copy the blank database");
        return;
    }
    if (!BlankDatabase::createUser(HomeFolder::userDatabasePath(), &m_error) || !HomeFiles::deliver(&m_error))
        return;
    // With any content other than SharedDatabase, the folder keeps the blank and user databases
    // but gets no shared file.
    if (content == Content::SharedDatabase &&
        !QFile::copy(HomeFolder::blankDatabasePath(), HomeFolder::sharedDatabasePath())) {
        m_error = QStringLiteral("cannot copy TAVREL.db");
        return;
    }
    m_valid = true;
}

QString TestHome::file(const QString& name) const
{
    return QDir(m_dir.path()).filePath(name);
}

QString TestHome::dataFile(const QString& name)
{
    return QDir(qEnvironmentVariable("TAVREL_TEST_DATA")).filePath(name);
}

bool TestHome::writeFile(const QString& path, const QByteArray& content)
{
    QFile file(path);
    // Returns true only when the file opens and every byte of content is written.
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

} // namespace tavrel::test
