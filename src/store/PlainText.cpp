#include "PlainText.h"

#include <sqlite3.h>

#include <QHash>

namespace tavrel {

namespace {

// Stored rich text always starts with a tag; an e-mail that happens to hold
// a "<" further on is still plain text.
bool looksLikeMarkup(const QString& text)
{
    for (const QChar c : text) {
        if (c.isSpace())
            continue;
        return c == QLatin1Char('<');
    }
    return false;
}

QString entity(QStringView name)
{
    static const QHash<QString, QString> named = {
        {QStringLiteral("amp"), QStringLiteral("&")},     {QStringLiteral("lt"), QStringLiteral("<")},
        {QStringLiteral("gt"), QStringLiteral(">")},      {QStringLiteral("quot"), QStringLiteral("\"")},
        {QStringLiteral("apos"), QStringLiteral("'")},    {QStringLiteral("nbsp"), QString(QChar(0xa0))},
        {QStringLiteral("euro"), QString(QChar(0x20ac))},
    };
    if (name.startsWith(QLatin1Char('#'))) {
        bool ok = false;
        const uint code = name.size() > 1 && (name[1] == QLatin1Char('x') || name[1] == QLatin1Char('X'))
                              ? name.mid(2).toUInt(&ok, 16)
                              : name.mid(1).toUInt(&ok, 10);
        if (ok && code > 0 && code <= 0x10ffff) {
            const char32_t c = code;
            return QString::fromUcs4(&c, 1);
        }
        return {};
    }
    return named.value(name.toString());
}

// The tag names that end a line of text.
bool breaksLine(QStringView tag)
{
    return tag.compare(QLatin1String("br"), Qt::CaseInsensitive) == 0 ||
           tag.compare(QLatin1String("/p"), Qt::CaseInsensitive) == 0 ||
           tag.compare(QLatin1String("/div"), Qt::CaseInsensitive) == 0 ||
           tag.compare(QLatin1String("/li"), Qt::CaseInsensitive) == 0;
}

void plainTextFunction(sqlite3_context* context, int, sqlite3_value** argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(context);
        return;
    }
    const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
    const int bytes = sqlite3_value_bytes(argv[0]);
    const QByteArray plain = plainTextOf(QString::fromUtf8(text, bytes)).toUtf8();
    sqlite3_result_text(context, plain.constData(), static_cast<int>(plain.size()), SQLITE_TRANSIENT);
}

} // namespace

QString plainTextOf(const QString& stored)
{
    if (!looksLikeMarkup(stored))
        return stored;
    QString out;
    out.reserve(stored.size());
    bool skipping = false; // inside <head>, <style> or <script>
    qsizetype i = 0;
    const qsizetype n = stored.size();
    while (i < n) {
        const QChar c = stored[i];
        if (c == QLatin1Char('<')) {
            const qsizetype end = stored.indexOf(QLatin1Char('>'), i);
            if (end < 0)
                break;
            QStringView tag = QStringView(stored).mid(i + 1, end - i - 1).trimmed();
            const qsizetype space = tag.indexOf(QLatin1Char(' '));
            QStringView name = space < 0 ? tag : tag.left(space);
            if (name.endsWith(QLatin1Char('/')))
                name.chop(1);
            for (const char* hidden : {"head", "style", "script"}) {
                if (name.compare(QLatin1String(hidden), Qt::CaseInsensitive) == 0)
                    skipping = true;
                else if (name.size() > 1 && name.mid(1).compare(QLatin1String(hidden), Qt::CaseInsensitive) == 0 &&
                         name[0] == QLatin1Char('/'))
                    skipping = false;
            }
            if (!skipping && breaksLine(name))
                out += QLatin1Char('\n');
            i = end + 1;
            continue;
        }
        if (skipping) {
            ++i;
            continue;
        }
        if (c == QLatin1Char('&')) {
            const qsizetype end = stored.indexOf(QLatin1Char(';'), i);
            if (end > i && end - i <= 10) {
                const QString decoded = entity(QStringView(stored).mid(i + 1, end - i - 1));
                if (!decoded.isEmpty()) {
                    out += decoded;
                    i = end + 1;
                    continue;
                }
            }
        }
        // Markup's own line breaks are layout, not text.
        if (c == QLatin1Char('\n') || c == QLatin1Char('\r'))
            out += QLatin1Char(' ');
        else
            out += c;
        ++i;
    }
    while (out.endsWith(QLatin1Char('\n')))
        out.chop(1);
    return out;
}

void registerPlainText(sqlite3* db)
{
    if (!db)
        return;
    sqlite3_create_function_v2(db, "plaintext", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, plainTextFunction,
                               nullptr, nullptr, nullptr);
}

} // namespace tavrel
