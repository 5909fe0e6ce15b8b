#pragma once

#include "SalesFigures.h"
#include "SqliteStatement.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>

namespace tavrel {

class Database;

// The sales import in one pass over the sheet, so that its rows are never
// all in memory however long the sheet is. A column's type can only be
// known once every one of its values has been seen, so each row is checked
// and stored as it arrives in the loading table SALES_LOAD, whose columns
// take any value as it is, while the kinds of value of each column are
// noted. Once the sheet is read, SALES_NEW is made with each column's type,
// the engine copies the rows into it converted to that type, and it replaces
// SALES with its account index. All of it is one transaction on User.db: a
// refused or failed import leaves the previous figures as they were.
class SalesImport
{
public:
    explicit SalesImport(const SalesFigures::Source& source) : m_source(source) {}

    bool run(Database& user, QString* error);

private:
    bool begin(Database& user, const QVariantList& headings, QString* error);
    bool load(int rowNumber, const QVariantList& cells, QString* error);
    bool finish(Database& user, QString* error);

    SalesFigures::Source m_source;
    Database* m_user = nullptr;
    QStringList m_names;
    int m_dateColumn = -1;
    int m_accountColumn = -1;
    QList<int> m_seen; // the kinds of value met in each column
    SqliteStatement m_insert;
};

} // namespace tavrel
