#pragma once

#include "store/SchemaDefinition.h"

#include <QVariant>

namespace tavrel::fieldvalue {

// How a record set hands out and takes in the values of its fields, by the
// kind of column: dates as QDate, numbers as qint64, text as QString, empty
// fields as null.

// A value as read from the file.
QVariant fromStored(ColumnKind kind, const QVariant& stored);
// A value as given by a screen (typed text, a date, a number), ready to be
// stored; error is set, and null returned, when it does not fit the kind.
QVariant normalised(ColumnKind kind, const QVariant& value, QString* error);

// Null, invalid and the empty text are all "empty".
bool isEmpty(const QVariant& v);
bool same(const QVariant& a, const QVariant& b);

} // namespace tavrel::fieldvalue
