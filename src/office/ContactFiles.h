#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace tavrel {

// One contact as the mail clients' address books take it in.
struct AddressCard
{
    QString uid; // stable across exports, so a client can tell a contact it already has
    QString company;
    QString street;
    QString street2;
    QString city;
    QString businessPhone;
    QString businessFax;
    QString webPage;
    QString title; // Mr., Dr.
    QString firstName;
    QString lastName;
    QString mobilePhone;
    QString email;
    QString jobTitle;
    QString assistant;
};

// Comma-separated values as RFC 4180 writes them: CRLF line ends, a field
// with a comma, a double quote or a line break enclosed in double quotes
// with inner quotes doubled, UTF-8 without a byte-order mark.
class CsvText
{
public:
    static QString field(const QString& value);
    static QByteArray encode(const QStringList& headings, const QList<QStringList>& rows);
};

// vCard 3.0 (RFC 2426): one card per contact, text values escaped, every
// line folded at 75 octets without splitting a character.
class VCardText
{
public:
    static QString escape(const QString& value);
    static QByteArray fold(const QByteArray& line);
    static QByteArray encode(const QList<AddressCard>& cards);
};

// The two files a contact export leaves for the mail client: Contacts.csv
// with the headings the clients' CSV import knows, and Contacts.vcf beside
// it. Each is written whole or not at all.
class ContactFiles
{
public:
    static QStringList csvHeadings();
    static QStringList csvRow(const AddressCard& card);
    [[nodiscard]] static bool write(const QString& folder, const QList<AddressCard>& cards, QString* error);
};

} // namespace tavrel
