#pragma once

#include <QString>
#include <QVariantList>

namespace tavrel {

// The contacts of every active company (archived companies never take
// part), each with its company's name, address and sales person, by first
// name. It is a list of contacts: each line is one contact row, which is the
// row the list writes and deletes, so a company with three contacts is
// three lines. Columns both tables have are named with their table
// ("TABLE01.TEXT01" the company's name, "TABLE03.TEXT01" the contact's
// title); the others by their own name ("TEXT02", "TEXT18", "MEMO02").
struct AllContactsList
{
    // The list narrowed to the companies of one sales person (empty: every
    // sales person) and, with byKeyword, to the contacts whose keywords
    // hold the word: taken literally ("50%" finds only "50%"), in any case
    // for all of Unicode. An empty word finds every contact that has
    // keywords at all, even empty ones, and none whose keywords were never
    // set. Both are bound values. indexed: the keyword index (up to date)
    // narrows the contacts first, with the same result.
    struct Query
    {
        QString sql;
        QVariantList parameters;
    };
    static Query query(const QString& salesPerson, bool byKeyword, const QString& keyword, bool indexed = false);

    // The exposed name of a column of either table.
    static QString companyColumn(QLatin1StringView column);
    static QString contactColumn(QLatin1StringView column);
};

} // namespace tavrel
