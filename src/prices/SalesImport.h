#pragma once

#include "prices/SalesFigures.h"
#include "store/SqliteStatement.h"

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
// counted. Once the sheet is read, each column takes the type of most of its
// values, SALES_NEW is made with those types, the engine copies the rows
// into it converted to them (a value of another kind as empty), and it
// replaces SALES with its account index. All of it is one transaction on
// User.db: a refused or failed import leaves the previous figures as they
// were.
class SalesImport
{
public:
    explicit SalesImport(const SalesFigures::Source& source) : m_source(source) {}

    bool run(Database& user, QString* error);
    // The cells stored empty by the last run.
    const SalesFigures::Emptied& emptied() const { return m_emptied; }

    // The kinds of value a column's type is settled from.
    enum Kind
    {
        Whole,
        Fraction,
        Date,
        Text, // text and anything else
        Kinds
    };

private:
    // The values of each kind met in a column: how many, and the first.
    struct Column
    {
        int count[Kinds] = {};
        int firstRow[Kinds] = {};
        QString firstText[Kinds];
    };

    bool begin(Database& user, const QVariantList& headings, QString* error);
    bool load(int rowNumber, const QVariantList& cells, QString* error);
    bool finish(Database& user, QString* error);
    // Counts cells stored empty, keeping the first of them in the sheet.
    void noteEmptied(int cells, int row, int column, const QString& held);

    SalesFigures::Source m_source;
    Database* m_user = nullptr;
    QStringList m_names;
    int m_dateColumn = -1;
    int m_accountColumn = -1;
    QList<Column> m_columns;
    SqliteStatement m_insert;
    SalesFigures::Emptied m_emptied;
    int m_emptiedColumn = -1;
};

} // namespace tavrel
