#include "WorkbookReader.h"

#include "ZipArchive.h"

#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QXmlStreamReader>

#include <freexl.h>

namespace tavrel {

namespace {

QDate fromSerial(double serial)
{
    return QDate(1899, 12, 30).addDays(static_cast<qint64>(serial));
}

bool isDateFormat(int id, const QString& code)
{
    if ((id >= 14 && id <= 22) || (id >= 45 && id <= 47))
        return true;
    if (code.isEmpty())
        return false;
    // A custom format with day, month or year parts outside quotes and brackets.
    QString bare = code;
    bare.remove(QRegularExpression(QStringLiteral("\"[^\"]*\"|\\[[^\\]]*\\]")));
    return bare.contains(QRegularExpression(QStringLiteral("[dDyY]|m{3,}")));
}

int columnOf(QStringView reference)
{
    int column = 0;
    for (QChar c : reference) {
        if (!c.isLetter())
            break;
        column = column * 26 + (c.toUpper().unicode() - 'A' + 1);
    }
    return column - 1;
}

QString shownName(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

SheetTable toTable(const QList<QVariantList>& grid)
{
    SheetTable table;
    if (grid.isEmpty())
        return table;
    for (const QVariant& v : grid.first())
        table.headings << v.toString().trimmed();
    for (int r = 1; r < grid.size(); ++r) {
        QVariantList row = grid.at(r);
        bool empty = true;
        for (const QVariant& v : row)
            empty = empty && (v.isNull() || v.toString().isEmpty());
        if (empty)
            continue;
        while (row.size() < table.headings.size())
            row << QVariant();
        table.rows << row;
    }
    return table;
}

} // namespace

struct WorkbookReader::Private
{
    QString path;
    bool xls = false;
    const void* freexl = nullptr;
    // .xlsx
    QStringList names;
    QHash<QString, QString> sheetParts; // sheet name -> part in the package
    QStringList sharedStrings;
    QSet<int> dateStyles; // cell style indexes that show dates

    ~Private()
    {
        if (freexl)
            freexl_close(freexl);
    }

    bool openXlsx(QString* error);
    bool openXls(QString* error);
    bool readXlsxSheet(const QString& part, QList<QVariantList>* grid, QString* error);
    bool readXlsSheet(int index, QList<QVariantList>* grid, QString* error);
};

WorkbookReader::WorkbookReader() : d(std::make_unique<Private>()) {}
WorkbookReader::~WorkbookReader() = default;

bool WorkbookReader::open(const QString& path, QString* error)
{
    d = std::make_unique<Private>();
    d->path = path;
    if (!QFileInfo(path).isFile()) {
        *error = QStringLiteral("The workbook %1 cannot be found.").arg(shownName(path));
        return false;
    }
    QByteArray magic;
    {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly)) {
            *error = QStringLiteral("The workbook %1 cannot be read: %2").arg(shownName(path), f.errorString());
            return false;
        }
        magic = f.read(8);
    }
    if (magic.startsWith("PK\x03\x04"))
        return d->openXlsx(error);
    if (magic.startsWith("\xD0\xCF\x11\xE0"))
        return d->openXls(error);
    *error = QStringLiteral("%1 is not an Excel workbook (.xlsx or .xls).").arg(shownName(path));
    return false;
}

bool WorkbookReader::Private::openXlsx(QString* error)
{
    QByteArray workbook, rels;
    if (!ZipArchive::readEntry(path, QStringLiteral("xl/workbook.xml"), &workbook, error) ||
        !ZipArchive::readEntry(path, QStringLiteral("xl/_rels/workbook.xml.rels"), &rels, error)) {
        *error = QStringLiteral("%1 is not an Excel workbook (.xlsx or .xls).").arg(shownName(path));
        return false;
    }
    QHash<QString, QString> targets;
    QXmlStreamReader r(rels);
    while (!r.atEnd()) {
        r.readNext();
        if (r.isStartElement() && r.name() == QLatin1String("Relationship")) {
            QString target = r.attributes().value(QStringLiteral("Target")).toString();
            target = target.startsWith(QLatin1Char('/')) ? target.mid(1) : QStringLiteral("xl/") + target;
            targets.insert(r.attributes().value(QStringLiteral("Id")).toString(), target);
        }
    }
    QXmlStreamReader w(workbook);
    while (!w.atEnd()) {
        w.readNext();
        if (w.isStartElement() && w.name() == QLatin1String("sheet")) {
            const QString name = w.attributes().value(QStringLiteral("name")).toString();
            QString id;
            for (const QXmlStreamAttribute& a : w.attributes())
                if (a.name() == QLatin1String("id"))
                    id = a.value().toString();
            names << name;
            sheetParts.insert(name, targets.value(id));
        }
    }
    QByteArray shared;
    QString ignored;
    if (ZipArchive::readEntry(path, QStringLiteral("xl/sharedStrings.xml"), &shared, &ignored)) {
        QXmlStreamReader s(shared);
        QString current;
        bool inItem = false;
        while (!s.atEnd()) {
            s.readNext();
            if (s.isStartElement() && s.name() == QLatin1String("si")) {
                inItem = true;
                current.clear();
            } else if (s.isStartElement() && s.name() == QLatin1String("t") && inItem) {
                current += s.readElementText();
            } else if (s.isEndElement() && s.name() == QLatin1String("si")) {
                sharedStrings << current;
                inItem = false;
            }
        }
    }
    QByteArray styles;
    if (ZipArchive::readEntry(path, QStringLiteral("xl/styles.xml"), &styles, &ignored)) {
        QHash<int, QString> customFormats;
        QXmlStreamReader s(styles);
        bool inCellXfs = false;
        int index = 0;
        while (!s.atEnd()) {
            s.readNext();
            if (s.isStartElement() && s.name() == QLatin1String("numFmt"))
                customFormats.insert(s.attributes().value(QStringLiteral("numFmtId")).toInt(),
                                     s.attributes().value(QStringLiteral("formatCode")).toString());
            else if (s.isStartElement() && s.name() == QLatin1String("cellXfs"))
                inCellXfs = true;
            else if (s.isEndElement() && s.name() == QLatin1String("cellXfs"))
                inCellXfs = false;
            else if (inCellXfs && s.isStartElement() && s.name() == QLatin1String("xf")) {
                const int id = s.attributes().value(QStringLiteral("numFmtId")).toInt();
                if (isDateFormat(id, customFormats.value(id)))
                    dateStyles.insert(index);
                ++index;
            }
        }
    }
    return true;
}

bool WorkbookReader::Private::openXls(QString* error)
{
    const QByteArray name = QFile::encodeName(path);
    if (freexl_open(name.constData(), &freexl) != FREEXL_OK) {
        freexl = nullptr;
        *error = QStringLiteral("%1 is not an Excel workbook (.xlsx or .xls).").arg(shownName(path));
        return false;
    }
    xls = true;
    unsigned int count = 0;
    freexl_get_info(freexl, FREEXL_BIFF_SHEET_COUNT, &count);
    for (unsigned short i = 0; i < count; ++i) {
        const char* sheet = nullptr;
        if (freexl_get_worksheet_name(freexl, i, &sheet) == FREEXL_OK && sheet)
            names << QString::fromUtf8(sheet);
    }
    return true;
}

QStringList WorkbookReader::sheetNames() const
{
    return d->names;
}

bool WorkbookReader::readSheet(const QString& name, SheetTable* table, QString* error)
{
    const int index = static_cast<int>(d->names.indexOf(name));
    if (index < 0) {
        *error = QStringLiteral("The workbook %1 has no sheet named %2.").arg(shownName(d->path), name);
        return false;
    }
    QList<QVariantList> grid;
    const bool ok = d->xls ? d->readXlsSheet(index, &grid, error) : d->readXlsxSheet(d->sheetParts.value(name), &grid, error);
    if (!ok)
        return false;
    *table = toTable(grid);
    return true;
}

bool WorkbookReader::Private::readXlsxSheet(const QString& part, QList<QVariantList>* grid, QString* error)
{
    QByteArray xml;
    if (!ZipArchive::readEntry(path, part, &xml, error))
        return false;
    QXmlStreamReader r(xml);
    QVariantList row;
    int rowNumber = -1;
    while (!r.atEnd()) {
        r.readNext();
        if (r.isStartElement() && r.name() == QLatin1String("row")) {
            const int number = r.attributes().value(QStringLiteral("r")).toInt() - 1;
            // Rows missing from the file are empty rows.
            while (rowNumber + 1 < number) {
                grid->append(QVariantList());
                ++rowNumber;
            }
            rowNumber = number >= 0 ? number : rowNumber + 1;
            row.clear();
        } else if (r.isEndElement() && r.name() == QLatin1String("row")) {
            grid->append(row);
        } else if (r.isStartElement() && r.name() == QLatin1String("c")) {
            const QXmlStreamAttributes a = r.attributes();
            const int column = columnOf(a.value(QStringLiteral("r")));
            const QString type = a.value(QStringLiteral("t")).toString();
            const int style = a.value(QStringLiteral("s")).toInt();
            QString value;
            QString inlineText;
            while (!(r.isEndElement() && r.name() == QLatin1String("c")) && !r.atEnd()) {
                r.readNext();
                if (r.isStartElement() && r.name() == QLatin1String("v"))
                    value = r.readElementText();
                else if (r.isStartElement() && r.name() == QLatin1String("t"))
                    inlineText += r.readElementText();
            }
            QVariant cell;
            if (type == QLatin1String("s"))
                cell = sharedStrings.value(value.toInt());
            else if (type == QLatin1String("inlineStr"))
                cell = inlineText;
            else if (type == QLatin1String("str") || type == QLatin1String("e"))
                cell = value;
            else if (type == QLatin1String("b"))
                cell = value == QLatin1String("1");
            else if (!value.isEmpty()) {
                const double number = value.toDouble();
                if (dateStyles.contains(style))
                    cell = fromSerial(number);
                else if (number == static_cast<double>(static_cast<qint64>(number)) && qAbs(number) < 1e15)
                    cell = static_cast<qint64>(number);
                else
                    cell = number;
            }
            while (row.size() < column)
                row << QVariant();
            if (column >= 0)
                row << cell;
        }
    }
    if (r.hasError()) {
        *error = QStringLiteral("The workbook %1 is damaged: %2").arg(shownName(path), r.errorString());
        return false;
    }
    return true;
}

bool WorkbookReader::Private::readXlsSheet(int index, QList<QVariantList>* grid, QString* error)
{
    unsigned int rows = 0;
    unsigned short columns = 0;
    if (freexl_select_active_worksheet(freexl, static_cast<unsigned short>(index)) != FREEXL_OK ||
        freexl_worksheet_dimensions(freexl, &rows, &columns) != FREEXL_OK) {
        *error = QStringLiteral("The workbook %1 is damaged.").arg(shownName(path));
        return false;
    }
    for (unsigned int r = 0; r < rows; ++r) {
        QVariantList row;
        for (unsigned short c = 0; c < columns; ++c) {
            FreeXL_CellValue value;
            if (freexl_get_cell_value(freexl, r, c, &value) != FREEXL_OK) {
                row << QVariant();
                continue;
            }
            switch (value.type) {
            case FREEXL_CELL_INT:
                row << QVariant(static_cast<qint64>(value.value.int_value));
                break;
            case FREEXL_CELL_DOUBLE: {
                const double d = value.value.double_value;
                row << (d == static_cast<double>(static_cast<qint64>(d)) ? QVariant(static_cast<qint64>(d)) : QVariant(d));
                break;
            }
            case FREEXL_CELL_TEXT:
            case FREEXL_CELL_SST_TEXT:
            case FREEXL_CELL_TIME:
                row << QString::fromUtf8(value.value.text_value);
                break;
            case FREEXL_CELL_DATE:
            case FREEXL_CELL_DATETIME:
                row << QDate::fromString(QString::fromUtf8(value.value.text_value).left(10), Qt::ISODate);
                break;
            default:
                row << QVariant();
            }
        }
        grid->append(row);
    }
    return true;
}

bool WorkbookReader::readTable(const QString& path, const QString& sheet, const QStringList& requiredHeadings,
                               SheetTable* table, QString* error)
{
    WorkbookReader reader;
    if (!reader.open(path, error) || !reader.readSheet(sheet, table, error))
        return false;
    for (const QString& heading : requiredHeadings) {
        if (table->column(heading) < 0) {
            *error = QStringLiteral("The sheet %1 of %2 has no column headed \"%3\".").arg(sheet, shownName(path), heading);
            return false;
        }
    }
    return true;
}

} // namespace tavrel
