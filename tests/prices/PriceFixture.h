#pragma once

#include "office/WorkbookStream.h"

#include <QList>
#include <QString>
#include <QVariant>

namespace tavrel::test {

// Writes a PRICES sheet with typed cells: a double goes in as a number, a
// QString as text, a null as an empty cell.
inline bool writePriceWorkbook(const QString& path, const QStringList& headings, const QList<QVariantList>& rows,
                               QString* error)
{
    WorkbookStream out;
    if (!out.open(path, QStringLiteral("Prices"), error) ||
        !out.addSheet(QStringLiteral("PRICES"), QStringLiteral("Calibri"), 9, {}, error))
        return false;
    for (int c = 0; c < headings.size(); ++c)
        out.writeText(c, headings.at(c));
    for (const QVariantList& row : rows) {
        out.nextRow();
        for (int c = 0; c < row.size(); ++c) {
            const QVariant& v = row.at(c);
            if (v.isNull())
                continue;
            if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Int)
                out.writeNumber(c, v.toDouble());
            else
                out.writeText(c, v.toString());
        }
    }
    return out.close(error);
}

} // namespace tavrel::test
