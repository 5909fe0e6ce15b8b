#pragma once

#include "store/SchemaDefinition.h"
#include "store/SqliteStatement.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <initializer_list>
#include <utility>
#include <vector>

namespace tavrel {

class Database;

// The rows of a table or query as a screen sees them: one current row whose
// fields are shown and edited, moves between rows, bookmarks, new and
// deleted rows. Edits are kept until the record set moves, is refreshed or
// closed, or the program ends, and then only the changed values are written.
//
// How this fits with the other ways to the database: the rule at the top
// of store/Database.h.
//
// Only the row identities are held for the whole result; the values of a row
// are read when it is shown, so memory does not grow with columns nobody
// looks at.
class RecordSet : public QObject
{
    Q_OBJECT

public:
    struct Bookmark
    {
        qint64 rowId = 0;
        bool valid = false;
        bool operator==(const Bookmark&) const = default;
    };

    explicit RecordSet(Database* db, QObject* parent = nullptr);
    ~RecordSet() override;

    Database* database() const { return m_db; }

    // A table name, or a SELECT whose ? placeholders take params in order.
    // Takes effect at the next refresh().
    void setRecordSource(const QString& tableOrQuery, const QVariantList& params = {});
    QString recordSource() const { return m_source; }
    QVariantList parameters() const { return m_params; }
    // The table edits, new rows and deletes are written to. The engine tells
    // which table each result column comes straight from; a column is
    // writable when it comes from this table and each line of the result is
    // one row of it (no grouping, aggregate, DISTINCT, compound or LIMIT at
    // the top; subqueries do not matter), and lines are then known by that
    // row's id. By default it is the first table, in the order of the
    // columns, whose rows are one to a line (so a join of companies with
    // their contacts edits the contacts); when none is, or the given table's
    // rows repeat or it is read only under another name, the whole result is
    // read at once and nothing can be changed. An empty name returns to the
    // default. After refresh(), updatableTable() names the table chosen.
    // The engine reports a scalar subquery that returns a bare column as that
    // column: one that reads the updatable table itself would look writable,
    // so such a subquery returns an expression (TEXT01 || '') instead.
    void setUpdatableTable(const QString& table);
    QString updatableTable() const { return m_table; }

    // Stores pending edits, runs the record source again and makes the first
    // row current (none when the result is empty).
    [[nodiscard]] bool refresh();
    // Lists another record source: setRecordSource() and refresh() in one,
    // false with *error when the list could not be read.
    [[nodiscard]] bool requery(const QString& tableOrQuery, const QVariantList& params, QString* error);
    // Stores pending edits and forgets the rows.
    [[nodiscard]] bool close();
    bool isOpen() const { return m_open; }

    [[nodiscard]] bool moveFirst();
    [[nodiscard]] bool moveNext();
    [[nodiscard]] bool movePrevious();
    [[nodiscard]] bool moveLast();
    [[nodiscard]] bool moveTo(int position);

    bool isBOF() const;
    bool isEOF() const;
    bool hasCurrent() const;
    int recordCount() const;
    int position() const; // 0-based; -1 when no row is current
    // The ids of the rows listed, in the list's order (empty for a result
    // read whole); a new row counts once it is stored.
    const std::vector<qint64>& rowIds() const { return m_rowIds; }

    Bookmark bookmark() const;
    [[nodiscard]] bool moveToBookmark(const Bookmark& bookmark);

    // Appends a blank row and makes it current; it is stored at the next
    // move, refresh or close, even when no field was filled in.
    [[nodiscard]] bool addNew();
    bool isNewRow() const { return m_isNew; }
    // Deletes the current row; the row that followed it becomes current.
    [[nodiscard]] bool deleteCurrent();
    // Writes pending edits now (what a move does first).
    [[nodiscard]] bool storePending();
    bool hasPendingEdits() const { return m_isNew || !m_pending.isEmpty(); }

    QStringList columnNames() const { return m_columnNames; }
    int columnIndex(const QString& column) const;
    ColumnKind columnKind(int column) const;
    bool isWritable(const QString& column) const;

    // A field of the current row, with its pending edit; dates come back as
    // QDate, numbers as qint64, text as QString, empty fields as null.
    QVariant value(const QString& column) const;
    QVariant value(int column) const;
    [[nodiscard]] bool setValue(const QString& column, const QVariant& value);
    // Several fields in turn (a new row's defaults); stops at the first
    // refused, with lastError().
    [[nodiscard]] bool setValues(std::initializer_list<std::pair<QString, QVariant>> values);
    // A field of any row, for grids and pick lists.
    QVariant valueAt(int row, int column) const;
    // The position of the first row, in the list's order, whose column starts
    // with the text (case ignored); -1 when none. Type-ahead in long lists.
    // A list ordered by that column with COLLATE NOCASE is searched by
    // halving first, which answers at once in long lists.
    enum class Order
    {
        Unknown,
        NoCase
    };
    int findFirst(const QString& column, const QString& prefix, Order order = Order::Unknown);

    QString lastError() const { return m_lastError; }

    // Writes the pending edits of every open record set; runs when the
    // program ends. The errors of the record sets that failed, one a line.
    [[nodiscard]] static bool storeAllPending(QString* error = nullptr);
    // The same for the record sets on one database.
    [[nodiscard]] static bool storeAllPendingOn(const Database* db, QString* error = nullptr);
    // The same for the record sets that belong to one object (a screen and
    // everything on it).
    [[nodiscard]] static bool storePendingIn(const QObject* owner, QString* error = nullptr);
    // The record sets open on the database, in no particular order.
    static QList<RecordSet*> openOn(const Database* db);
    // Before the database goes: every record set on it is closed, without
    // storing (store first), and forgets it; a later refresh() fails with
    // "The database is not open." instead of reading a closed file.
    static void detachAllFrom(const Database* db);

signals:
    void currentChanged();
    void valueChanged(const QString& column);
    // Every change of the rows is announced before it is made and reported
    // after, in pairs, so models can tell their views in the order Qt asks
    // for (RecordSetModel does).
    void aboutToReset();
    void rowsReset();
    void rowAboutToBeInserted(int position);
    void rowInserted(int position);
    void rowAboutToBeRemoved(int position);
    void rowRemoved(int position);
    void errorOccurred(const QString& error);

private:
    struct Column
    {
        QString name;
        ColumnKind kind = ColumnKind::Text;
        QString originTable, originColumn; // where the engine says the value comes from
        bool writable = false;
    };
    enum class Keying
    {
        Keyed,
        NotKeyable,
        Failed
    };

    bool fail(const QString& error);
    // Stores the pending edits of the open record sets chosen.
    [[nodiscard]] static bool storePendingWhere(const std::function<bool(const RecordSet*)>& chosen, QString* error);
    void detach();
    [[nodiscard]] bool prepareStatements();
    // Hands the row-fetching statement back to the statement cache.
    void releaseFetch();
    [[nodiscard]] bool loadRows();
    Keying keyBy(const QString& table);
    [[nodiscard]] bool moveToPosition(int position);
    void loadCurrent();
    bool fetchRow(qint64 rowId, QVector<QVariant>* values) const;
    [[nodiscard]] bool writeNewRow();
    [[nodiscard]] bool writeChanges();
    int storedCount() const;

    Database* m_db;
    QString m_source;
    QVariantList m_params;
    QString m_table;
    bool m_tableGiven = false;
    QString m_sourceTable;    // the record source when it names a table
    QStringList m_candidates; // tables that may stand behind each line, in order
    QString m_selectSql;
    QString m_keyedSql; // the record source that also names each line's row id

    bool m_open = false;
    bool m_eager = false; // read-only results held whole (DISTINCT, GROUP BY, ...)
    std::vector<qint64> m_rowIds;
    std::vector<QVector<QVariant>> m_eagerRows;
    QList<Column> m_columns;
    QStringList m_columnNames;
    mutable SqliteStatement m_fetch;
    QString m_fetchSql;
    mutable QHash<qint64, QVector<QVariant>> m_cache;

    int m_position = -1;
    bool m_isNew = false;
    QVector<QVariant> m_current;
    QHash<int, QVariant> m_pending;
    QString m_lastError;
};

} // namespace tavrel
