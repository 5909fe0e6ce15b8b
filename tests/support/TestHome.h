#pragma once

#include <QString>
#include <QTemporaryDir>

namespace tavrel::test {

// A fresh home folder for one test: Temp/, the blank Temp.db and User.db, and
// optionally a single-user TAVREL.db copied from the blank database.
class TestHome
{
public:
    enum class Content
    {
        Empty,
        BlankDatabases,
        SharedDatabase
    };

    explicit TestHome(Content content = Content::SharedDatabase);

    bool isValid() const { return m_valid; }
    QString path() const { return m_dir.path(); }
    QString file(const QString& name) const;
    QString error() const { return m_error; }

    // A fixture file from tests/data.
    static QString dataFile(const QString& name);
    // Writes a small file a test needs (a text where a database or workbook
    // is expected, a chapter of the manual); false when it cannot be written.
    static bool writeFile(const QString& path, const QByteArray& content);

private:
    QTemporaryDir m_dir;
    bool m_valid = false;
    QString m_error;
};

} // namespace tavrel::test
