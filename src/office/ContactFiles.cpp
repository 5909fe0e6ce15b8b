/*
 * Writes a list of address cards out as two files, a comma-separated Contacts.csv and a
 * Contacts.vcf of vCard 3.0 entries. CsvText quotes only the fields that need it. VCardText
 * escapes values, joins structured parts with semicolons and folds each property line at 75 octets
 * without splitting a UTF-8 character. ContactFiles::write maps each card to a CSV row in the same
 * order as the headings and saves both files through AtomicFile.
 */
#include "office/ContactFiles.h"

#include "store/AtomicFile.h"

#include <QDir>
#include <QRegularExpression>

namespace tavrel {

QString CsvText::field(const QString& value)
{
    // Only a comma, a double quote, CR or LF makes a field quoted. Inside the quotes each double
    // quote is doubled, so a value a"b is written as "a""b".
    static const QRegularExpression needsQuotes(QStringLiteral("[,\"\r\n]"));
    if (!value.contains(needsQuotes))
        return value;
    return QLatin1Char('"') + QString(value).replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
}

// Headings come first, then each row. Each line is joined with commas, encoded as UTF-8 and ended
// with CRLF, the last line included.
QByteArray CsvText::encode(const QStringList& headings, const QList<QStringList>& rows)
{
    QByteArray out;
    auto line = [&out](const QStringList& fields) {
        QStringList quoted;
        quoted.reserve(fields.size());
        for (const QString& f : fields)
            quoted << field(f);
        out += quoted.join(QLatin1Char(',')).toUtf8();
        out += "\r\n";
    };
    line(headings);
    for (const QStringList& row : rows)
        line(row);
    return out;
}

QString VCardText::escape(const QString& value)
{
    QString out;
    out.reserve(value.size());
    // A backslash, semicolon or comma gets a backslash before it. CR followed by LF, a lone CR and
    // a lone LF each become a backslash followed by n.
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value.at(i);
        if (c == QLatin1Char('\\') || c == QLatin1Char(';') || c == QLatin1Char(','))
            out += QLatin1Char('\\') + c;
        else if (c == QLatin1Char('\r')) {
            // CRLF is one line break.
            if (i + 1 < value.size() && value.at(i + 1) == QLatin1Char('\n'))
                ++i;
            out += QStringLiteral("\\n");
        } else if (c == QLatin1Char('\n'))
            out += QStringLiteral("\\n");
        else
            out += c;
    }
    return out;
}

QByteArray VCardText::fold(const QByteArray& line)
{
    constexpr int kOctets = 75;
    QByteArray out;
    qsizetype start = 0;
    int room = kOctets;
    // Lines longer than 75 octets are cut: the first piece holds up to 75, and each continuation
    // line starts with a blank and holds up to 74 more. A 160-byte line becomes pieces of 75, 74
    // and 11 bytes.
    while (line.size() - start > room) {
        qsizetype end = start + room;
        // Back to the first byte of a character: continuation bytes are 10xxxxxx.
        while (end > start && (static_cast<unsigned char>(line.at(end)) & 0xC0) == 0x80)
            --end;
        out += line.mid(start, end - start);
        out += "\r\n ";
        start = end;
        room = kOctets - 1; // the leading blank counts
    }
    // The rest, or the whole line when it is short enough, is ended with CRLF.
    out += line.mid(start);
    out += "\r\n";
    return out;
}

namespace {

void property(QByteArray* card, const char* name, const QString& value)
{
    // An empty value leaves the property out entirely.
    if (!value.isEmpty())
        *card += VCardText::fold(QByteArray(name) + ':' + value.toUtf8());
}

// Each part is escaped on its own before the parts are joined, so a semicolon within a part stays
// data while the joining semicolons stay separators.
QString structured(const QStringList& parts)
{
    QStringList escaped;
    for (const QString& p : parts)
        escaped << VCardText::escape(p);
    return escaped.join(QLatin1Char(';'));
}

} // namespace

QByteArray VCardText::encode(const QList<AddressCard>& cards)
{
    QByteArray out;
    for (const AddressCard& c : cards) {
        QByteArray card = "BEGIN:VCARD\r\nVERSION:3.0\r\n";
        // Both N and FN are required; a contact without a name is known by
        // its company.
        QString full = QStringList{c.firstName, c.lastName}.join(QLatin1Char(' ')).trimmed();
        if (full.isEmpty())
            full = c.company;
        // UID, ORG and the other optional properties are left out when empty, but N and FN are
        // always written.
        property(&card, "UID", escape(c.uid));
        // N holds the family name, the given name, an empty additional name, the title as prefix
        // and an empty suffix, so last name L, first name F and title T give N:L;F;;T;.
        card += fold("N:" + structured({c.lastName, c.firstName, QString(), c.title, QString()}).toUtf8());
        card += fold("FN:" + escape(full).toUtf8());
        property(&card, "ORG", escape(c.company));
        property(&card, "TITLE", escape(c.jobTitle));
        // The two street lines are joined with a line break, which escape turns into a backslash
        // and n. ADR is written when either the street or the city is set, with the street in the
        // third and the city in the fourth of seven parts.
        const QString street = QStringList{c.street, c.street2}.join(QLatin1Char('\n')).trimmed();
        if (!street.isEmpty() || !c.city.isEmpty())
            card += fold("ADR;TYPE=WORK:" +
                         structured({QString(), QString(), street, c.city, QString(), QString(), QString()}).toUtf8());
        property(&card, "TEL;TYPE=WORK,VOICE", escape(c.businessPhone));
        property(&card, "TEL;TYPE=WORK,FAX", escape(c.businessFax));
        property(&card, "TEL;TYPE=CELL", escape(c.mobilePhone));
        property(&card, "EMAIL;TYPE=INTERNET", escape(c.email));
        property(&card, "URL", escape(c.webPage));
        property(&card, "X-ASSISTANT", escape(c.assistant));
        card += "END:VCARD\r\n";
        out += card;
    }
    return out;
}

QStringList ContactFiles::csvHeadings()
{
    return {QStringLiteral("Company"),       QStringLiteral("Business Street"), QStringLiteral("Business Street2"),
            QStringLiteral("Business City"), QStringLiteral("Business Phone"),  QStringLiteral("Business Fax"),
            QStringLiteral("Web Page"),      QStringLiteral("Title"),           QStringLiteral("First Name"),
            QStringLiteral("Last Name"),     QStringLiteral("Mobile Phone"),    QStringLiteral("E-mail Address"),
            QStringLiteral("Job Title"),     QStringLiteral("Assistant's Name")};
}

// The order must match csvHeadings: both have 14 entries, and a change to one needs the same
// change to the other.
QStringList ContactFiles::csvRow(const AddressCard& c)
{
    return {c.company, c.street,    c.street2,  c.city,        c.businessPhone, c.businessFax, c.webPage,
            c.title,   c.firstName, c.lastName, c.mobilePhone, c.email,         c.jobTitle,    c.assistant};
}

bool ContactFiles::write(const QString& folder, const QList<AddressCard>& cards, QString* error)
{
    // The folder is made first, together with any missing parent folders.
    if (!QDir().mkpath(folder)) {
        *error = QStringLiteral("The folder %1 cannot be made.").arg(QDir::toNativeSeparators(folder));
        return false;
    }
    QList<QStringList> rows;
    rows.reserve(cards.size());
    for (const AddressCard& c : cards)
        rows << csvRow(c);
    const QDir dir(folder);
    // The CSV is written first. If it fails, the vCard file is not attempted; if the vCard write
    // fails, the new CSV remains. error carries whatever AtomicFile::write reports.
    return AtomicFile::write(dir.filePath(QStringLiteral("Contacts.csv")), CsvText::encode(csvHeadings(), rows),
                             error) &&
           AtomicFile::write(dir.filePath(QStringLiteral("Contacts.vcf")), VCardText::encode(cards), error);
}

} // namespace tavrel
