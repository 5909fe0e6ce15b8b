#include "office/WorkbookStream.h"

#include "office/WorkbookWriter.h"
#include "store/AtomicFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLocale>

#include <xlsxwriter.h>

namespace tavrel {

namespace {

// A cell holds at most 32,767 characters; a longer memo is cut there, never
// in the middle of a surrogate pair.
QStringView fitted(QStringView text)
{
    if (text.size() <= WorkbookStream::maxCellText)
        return text;
    qsizetype length = WorkbookStream::maxCellText;
    if (text[length - 1].isHighSurrogate())
        --length;
    return text.first(length);
}

// The widest line of a text, which is what a fitted column has to show.
int widestLine(QStringView text)
{
    int widest = 0;
    int current = 0;
    for (QChar ch : text) {
        if (ch == QLatin1Char('\n')) {
            widest = qMax(widest, current);
            current = 0;
        } else {
            ++current;
        }
    }
    return qMax(widest, current);
}

struct ColumnFormats
{
    lxw_format* cell = nullptr;
    lxw_format* bold = nullptr;
    lxw_format* date = nullptr;
    lxw_format* dateTime = nullptr;
    lxw_format* time = nullptr;
};

} // namespace

struct WorkbookStream::Private
{
    std::unique_ptr<AtomicFile> file;
    QByteArray tmpdir;
    lxw_workbook* book = nullptr;
    lxw_worksheet* sheet = nullptr;
    QList<StreamColumn> columns;
    QList<ColumnFormats> formats;
    QList<int> widest;
    QString fontName;
    double fontSize = 10;
    QHash<QString, lxw_format*> made;
    QByteArray utf8;  // reused for every text cell
    int rowLines = 1; // lines the wrapped cells of the row being written need
    lxw_error error = LXW_NO_ERROR;

    // Widths count characters of the default 11-point font; the sheet's own
    // font is narrower or wider in that proportion.
    double fontScale() const { return (fontSize > 0 ? fontSize : 11) / 11.0; }

    // A wrapped column of a given width shows a long text on several lines:
    // the row gets the height they need, which spreadsheet programs do not
    // work out themselves for a written file.
    void noteWrapped(int column, QStringView text)
    {
        if (column >= columns.size() || !columns.at(column).wrap || columns.at(column).width <= 0)
            return;
        const int perLine = qMax(1, static_cast<int>((columns.at(column).width - 1) / fontScale()));
        int lines = 0;
        for (QStringView line : text.split(u'\n'))
            lines += qMax<qsizetype>(1, (line.size() + perLine - 1) / perLine);
        rowLines = qMax(rowLines, lines);
    }

    // Sets the height of a row whose wrapped cells need more than one line.
    void finishRow(qint64 row)
    {
        if (sheet && rowLines > 1) {
            const double points = rowLines * (fontSize > 0 ? fontSize : 11) * 1.3 + 2;
            check(worksheet_set_row(sheet, static_cast<lxw_row_t>(row), qMin(points, 409.0), nullptr));
        }
        rowLines = 1;
    }

    void check(lxw_error e)
    {
        if (e != LXW_NO_ERROR && error == LXW_NO_ERROR)
            error = e;
    }

    // One format per distinct look, so that the workbook's style table stays small.
    lxw_format* format(bool bold, const QString& numberFormat, Qt::Alignment alignment, bool wrap)
    {
        const QString key = QStringLiteral("%1|%2|%3|%4|%5|%6")
                                .arg(fontName)
                                .arg(fontSize)
                                .arg(bold)
                                .arg(numberFormat)
                                .arg(int(alignment))
                                .arg(wrap);
        if (lxw_format* f = made.value(key))
            return f;
        lxw_format* f = workbook_add_format(book);
        format_set_font_name(f, fontName.toUtf8().constData());
        format_set_font_size(f, fontSize);
        if (bold)
            format_set_bold(f);
        if (!numberFormat.isEmpty())
            format_set_num_format(f, numberFormat.toUtf8().constData());
        if (alignment & Qt::AlignHCenter)
            format_set_align(f, LXW_ALIGN_CENTER);
        else if (alignment & Qt::AlignRight)
            format_set_align(f, LXW_ALIGN_RIGHT);
        else if (alignment & Qt::AlignLeft)
            format_set_align(f, LXW_ALIGN_LEFT);
        if (alignment & Qt::AlignTop)
            format_set_align(f, LXW_ALIGN_VERTICAL_TOP);
        else if (alignment & Qt::AlignVCenter)
            format_set_align(f, LXW_ALIGN_VERTICAL_CENTER);
        else if (alignment & Qt::AlignBottom)
            format_set_align(f, LXW_ALIGN_VERTICAL_BOTTOM);
        if (wrap)
            format_set_text_wrap(f);
        made.insert(key, f);
        return f;
    }

    const ColumnFormats& formatsOf(int column)
    {
        while (formats.size() <= column) {
            const StreamColumn look = formats.size() < columns.size() ? columns.at(formats.size()) : StreamColumn{};
            ColumnFormats f;
            f.cell = format(false, look.numberFormat, look.alignment, look.wrap);
            f.bold = format(true, QString(), look.alignment, false);
            f.date =
                format(false, look.numberFormat.isEmpty() ? WorkbookWriter::defaultDateFormat() : look.numberFormat,
                       look.alignment, look.wrap);
            f.dateTime = format(false, look.numberFormat.isEmpty() ? defaultDateTimeFormat() : look.numberFormat,
                                look.alignment, look.wrap);
            f.time = format(false, look.numberFormat.isEmpty() ? defaultTimeFormat() : look.numberFormat,
                            look.alignment, look.wrap);
            formats << f;
            widest << 0;
        }
        return formats.at(column);
    }

    void widen(int column, int characters)
    {
        if (column < widest.size() && characters > widest.at(column))
            widest[column] = characters;
    }

    // Column widths and hiding are kept apart from the rows, so they can be
    // set once the rows are written, from what the rows held.
    void finishSheet()
    {
        if (!sheet)
            return;
        const int count = static_cast<int>(qMax(columns.size(), widest.size()));
        for (int c = 0; c < count; ++c) {
            const StreamColumn look = c < columns.size() ? columns.at(c) : StreamColumn{};
            const double fitted = qBound(4.0, widest.value(c) * fontScale() + 1.5, 60.0);
            const double width = look.width > 0 ? look.width : fitted;
            lxw_row_col_options options = {};
            options.hidden = look.hidden ? 1 : 0;
            check(worksheet_set_column_opt(sheet, static_cast<lxw_col_t>(c), static_cast<lxw_col_t>(c), width, nullptr,
                                           &options));
        }
        sheet = nullptr;
    }
};

WorkbookStream::WorkbookStream() : d(std::make_unique<Private>()) {}

WorkbookStream::~WorkbookStream()
{
    discard();
}

QString WorkbookStream::defaultDateTimeFormat()
{
    return WorkbookWriter::defaultDateFormat() + QStringLiteral(" hh:mm");
}

QString WorkbookStream::defaultTimeFormat()
{
    return QStringLiteral("hh:mm:ss");
}

bool WorkbookStream::open(const QString& path, const QString& title, QString* error, bool constantMemory)
{
    discard();
    d->file = std::make_unique<AtomicFile>(path);
    if (!d->file->open(error))
        return false;
    d->file->file().close(); // libxlsxwriter writes the file by its name
    lxw_workbook_options options = {};
    options.constant_memory = constantMemory ? LXW_TRUE : LXW_FALSE;
    // Its scratch files go beside the workbook, not to a small /tmp.
    d->tmpdir = QFile::encodeName(QFileInfo(path).absolutePath());
    options.tmpdir = d->tmpdir.data();
    d->book = workbook_new_opt(QFile::encodeName(d->file->temporaryPath()).constData(), &options);
    if (!d->book) {
        *error = QStringLiteral("The workbook %1 cannot be written.").arg(QDir::toNativeSeparators(path));
        d->file.reset();
        return false;
    }
    lxw_doc_properties properties = {};
    const QByteArray titleUtf8 = title.toUtf8();
    properties.title = const_cast<char*>(titleUtf8.constData());
    workbook_set_properties(d->book, &properties);
    m_row = 0;
    return true;
}

bool WorkbookStream::addSheet(const QString& name, const QString& fontName, double fontSize,
                              const QList<StreamColumn>& columns, QString* error)
{
    d->finishRow(m_row);
    d->finishSheet();
    d->sheet = workbook_add_worksheet(d->book, name.isEmpty() ? nullptr : name.toUtf8().constData());
    if (!d->sheet) {
        *error = QStringLiteral("A sheet named \"%1\" cannot be added to the workbook.").arg(name);
        return false;
    }
    d->fontName = fontName;
    d->fontSize = fontSize;
    d->columns = columns;
    d->formats.clear();
    d->widest.clear();
    m_row = 0;
    return true;
}

void WorkbookStream::setRow(qint64 row)
{
    if (row <= m_row)
        return;
    d->finishRow(m_row);
    m_row = row;
}

void WorkbookStream::writeText(int column, QStringView text, Look look)
{
    if (text.isEmpty())
        return;
    const ColumnFormats& f = d->formatsOf(column);
    const QStringView cut = fitted(text);
    d->utf8 = cut.toUtf8();
    d->check(worksheet_write_string(d->sheet, static_cast<lxw_row_t>(m_row), static_cast<lxw_col_t>(column),
                                    d->utf8.constData(), look == Look::Column ? f.cell : f.bold));
    if (look == Look::Column)
        d->noteWrapped(column, cut);
    // A title runs over the empty cells beside it rather than widening its
    // column; a wrapped column keeps its given width.
    if (look == Look::Title)
        return;
    if (look == Look::Column || column >= d->columns.size() || d->columns.at(column).width <= 0)
        d->widen(column, widestLine(cut));
}

void WorkbookStream::writeUtf8(int column, const char* text, int bytes)
{
    if (bytes <= 0)
        return;
    // Only a text that may be too long for a cell takes the way through QString.
    if (bytes > maxCellText) {
        writeText(column, QString::fromUtf8(text, bytes));
        return;
    }
    const ColumnFormats& f = d->formatsOf(column);
    d->check(
        worksheet_write_string(d->sheet, static_cast<lxw_row_t>(m_row), static_cast<lxw_col_t>(column), text, f.cell));
    if (column < d->columns.size() && d->columns.at(column).wrap)
        d->noteWrapped(column, QString::fromUtf8(text, bytes));
    if (column < d->widest.size() && bytes > d->widest.at(column)) {
        // Characters of the widest line: bytes that do not continue a character.
        int widest = 0, current = 0;
        for (int i = 0; i < bytes; ++i) {
            const unsigned char b = static_cast<unsigned char>(text[i]);
            if (b == '\n') {
                widest = qMax(widest, current);
                current = 0;
            } else if ((b & 0xC0) != 0x80) {
                ++current;
            }
        }
        d->widen(column, qMax(widest, current));
    }
}

void WorkbookStream::writeNumber(int column, double value)
{
    const ColumnFormats& f = d->formatsOf(column);
    d->check(
        worksheet_write_number(d->sheet, static_cast<lxw_row_t>(m_row), static_cast<lxw_col_t>(column), value, f.cell));
    d->widen(column, static_cast<int>(QString::number(value, 'g', 15).size()));
}

void WorkbookStream::writeDate(int column, const QDate& date)
{
    const ColumnFormats& f = d->formatsOf(column);
    lxw_datetime when = {date.year(), date.month(), date.day(), 0, 0, 0};
    d->check(worksheet_write_datetime(d->sheet, static_cast<lxw_row_t>(m_row), static_cast<lxw_col_t>(column), &when,
                                      f.date));
    d->widen(column, 10);
}

void WorkbookStream::writeDateTime(int column, const QDateTime& value)
{
    const ColumnFormats& f = d->formatsOf(column);
    const QDate date = value.date();
    const QTime time = value.time();
    lxw_datetime when = {date.year(), date.month(),  date.day(),
                         time.hour(), time.minute(), time.second() + time.msec() / 1000.0};
    d->check(worksheet_write_datetime(d->sheet, static_cast<lxw_row_t>(m_row), static_cast<lxw_col_t>(column), &when,
                                      f.dateTime));
    d->widen(column, 16);
}

void WorkbookStream::writeTime(int column, const QTime& time)
{
    const ColumnFormats& f = d->formatsOf(column);
    // A time alone is a fraction of a day, which is day 0 to the library.
    lxw_datetime when = {0, 0, 0, time.hour(), time.minute(), time.second() + time.msec() / 1000.0};
    d->check(worksheet_write_datetime(d->sheet, static_cast<lxw_row_t>(m_row), static_cast<lxw_col_t>(column), &when,
                                      f.time));
    d->widen(column, 8);
}

void WorkbookStream::writeBool(int column, bool value)
{
    const ColumnFormats& f = d->formatsOf(column);
    d->check(worksheet_write_boolean(d->sheet, static_cast<lxw_row_t>(m_row), static_cast<lxw_col_t>(column),
                                     value ? 1 : 0, f.cell));
    d->widen(column, 5);
}

void WorkbookStream::setAutoFilter(qint64 firstRow, int firstColumn, qint64 lastRow, int lastColumn)
{
    d->check(worksheet_autofilter(d->sheet, static_cast<lxw_row_t>(firstRow), static_cast<lxw_col_t>(firstColumn),
                                  static_cast<lxw_row_t>(lastRow), static_cast<lxw_col_t>(lastColumn)));
}

void WorkbookStream::freezeRows(int rows)
{
    if (rows > 0)
        worksheet_freeze_panes(d->sheet, static_cast<lxw_row_t>(rows), 0);
}

bool WorkbookStream::close(QString* error)
{
    if (!d->book) {
        *error = QStringLiteral("No workbook is being written.");
        return false;
    }
    d->finishRow(m_row);
    d->finishSheet();
    const lxw_error written = d->error;
    const lxw_error closed = workbook_close(d->book);
    d->book = nullptr;
    const QString path = d->file->targetPath();
    if (written != LXW_NO_ERROR || closed != LXW_NO_ERROR) {
        *error = QStringLiteral("The workbook %1 cannot be written: %2")
                     .arg(QDir::toNativeSeparators(path),
                          QString::fromUtf8(lxw_strerror(written != LXW_NO_ERROR ? written : closed)));
        d->file.reset();
        return false;
    }
    const bool ok = d->file->commit(error);
    d->file.reset();
    return ok;
}

void WorkbookStream::discard()
{
    if (d->book) {
        // Closing is the only way to free the library's workbook; the file it
        // writes is the temporary one, which the atomic file then removes.
        workbook_close(d->book);
        d->book = nullptr;
    }
    d->sheet = nullptr;
    d->file.reset();
    d->made.clear();
    d->error = LXW_NO_ERROR;
}

} // namespace tavrel
