/*
 * Builds an HTML page from a report's rows and prints it, either through the print dialog or to a
 * PDF file named beforehand. document() takes typed rows from ReportRunner::forEachRow, turns each
 * cell into text with shown() and cellHtml(), and adds a separator row wherever the group column's
 * value changes. print() picks the report's database, builds the page, then sends it to a printer.
 * The PDF name given to setNextPdfFile is kept in file-level state, used by the next print() only
 * and then cleared.
 */
#include "reports/ReportPrinter.h"

#include "reports/ReportRunner.h"
#include "shell/ModalScope.h"
#include "store/DateText.h"

#include <QDate>
#include <QDateTime>
#include <QPrintDialog>
#include <QPrinter>
#include <QTextDocument>

#include <functional>

namespace tavrel {

namespace {

// Set by setNextPdfFile and cleared by print() once used; while it is empty, print() shows the
// dialog.
QString nextPdf;

QString shown(const QVariant& cell)
{
    switch (cell.typeId()) {
    case QMetaType::QDate:
        return DateText::toDisplay(cell.toDate());
    case QMetaType::QDateTime:
        // The time keeps hours and minutes only, so a stored 09:30:15 prints as the date text
        // followed by " 09:30".
        return DateText::toDisplay(cell.toDate()) + QLatin1Char(' ') +
               cell.toDateTime().time().toString(QStringLiteral("HH:mm"));
    case QMetaType::Double:
        // Up to 15 significant digits without trailing zeros: 3.5 prints "3.5", not "3.500000";
        // very large or small values switch to exponent form.
        return QString::number(cell.toDouble(), 'g', 15);
    default:
        return cell.toString();
    }
}

QString cellHtml(const QString& text, bool bold = false, bool oneLine = false)
{
    // Escaping comes before the newline replacement, so text such as "<" stays literal while the
    // added <br> tags are not escaped themselves.
    QString escaped = text.toHtmlEscaped();
    escaped.replace(QLatin1Char('\n'), QStringLiteral("<br>"));
    if (bold)
        escaped = QStringLiteral("<b>%1</b>").arg(escaped);
    // A separator line is one line, however narrow its column.
    return oneLine ? QStringLiteral("<td valign=\"top\" style=\"white-space: nowrap\">%1</td>").arg(escaped)
                   : QStringLiteral("<td valign=\"top\">%1</td>").arg(escaped);
}

} // namespace

void ReportPrinter::setNextPdfFile(const QString& path)
{
    nextPdf = path;
}

bool ReportPrinter::document(const ReportDescription& report, Database& db, QTextDocument* document, QString* error)
{
    // The page uses a font one point larger than the report's own font size.
    QString html = QStringLiteral("<html><body style=\"font-family:'%1'; font-size:%2pt\">")
                       .arg(report.fontName)
                       .arg(report.fontSize + 1);
    // An empty title row still takes a blank paragraph, so the title block keeps its line count.
    for (const QString& title : report.titleRows)
        html += title.isEmpty() ? QStringLiteral("<p>&nbsp;</p>")
                                : QStringLiteral("<p><b>%1</b></p>").arg(title.toHtmlEscaped());
    html += QStringLiteral("<table cellspacing=\"0\" cellpadding=\"3\" width=\"100%\">");
    // Hidden columns are left off the page.
    const QList<ReportColumn> written = report.writtenColumns();
    // Positions within writtenColumns(); the row lambdas use the same position to index both
    // headings and cells.
    QList<int> visible;
    int groupColumn = -1;
    for (int c = 0; c < written.size(); ++c) {
        if (!written.at(c).hidden)
            visible << c;
        // The heading is matched case-insensitively, and a later match replaces an earlier one;
        // with no match, groupColumn stays -1 and no separators are made.
        if (written.at(c).heading.compare(report.groupHeading, Qt::CaseInsensitive) == 0)
            groupColumn = c;
    }
    auto row = [&](const std::function<QString(int)>& text, bool bold = false, bool oneLine = false) {
        QString out = QStringLiteral("<tr>");
        for (int c : visible)
            out += cellHtml(text(c), bold, oneLine);
        return out + QStringLiteral("</tr>");
    };
    const bool separated = !report.groupHeading.isEmpty() && groupColumn >= 0 && report.separatorColumn >= 0;
    auto separator = [&] {
        // Text goes only in separatorColumn, and every other visible cell stays empty; if that
        // column is hidden, the separator row is blank.
        return row([&](int c) { return c == report.separatorColumn ? report.separatorText : QString(); }, false, true);
    };
    QStringList headings;
    QString rows;
    QVariant group;
    qint64 count = 0;
    // Rows are collected into their own string because the headings arrive only through this call,
    // while the heading row must come first on the page.
    const bool ok = ReportRunner::forEachRow(
        report, db, &headings,
        [&](const QVariantList& cells) {
            if (separated) {
                // A separator goes before the first row of each new group but never before the
                // very first row; the group values are compared as QVariants.
                if (count > 0 && cells.at(groupColumn) != group)
                    rows += separator();
                group = cells.at(groupColumn);
            }
            rows += row([&](int c) { return shown(cells.value(c)); });
            ++count;
            // Returning true keeps forEachRow going through every row.
            return true;
        },
        error);
    if (!ok)
        return false;
    // A final separator closes the last group, as the workbook writer does.
    if (separated && count > 0)
        rows += separator();
    // headings.value(c) gives an empty heading when c is past the end of the list.
    html += row([&](int c) { return headings.value(c); }, report.boldHeading);
    if (!report.rowBelowHeading.isEmpty())
        html += row([&](int c) { return report.rowBelowHeading.value(c); }, false, true);
    html += rows + QStringLiteral("</table></body></html>");
    document->setHtml(html);
    return true;
}

bool ReportPrinter::print(const ReportDescription& report, QWidget* parent, QString* error)
{
    Database* db = ReportRunner::databaseFor(report, error);
    if (!db)
        return false;
    QTextDocument page;
    if (!document(report, *db, &page, error))
        return false;
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(report.title);
    if (!nextPdf.isEmpty()) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(nextPdf);
        nextPdf.clear();
    } else {
        // The ModalScope object stays alive for as long as the dialog runs.
        const ModalScope modal;
        QPrintDialog dialog(&printer, parent);
        if (dialog.exec() != QDialog::Accepted) {
            // An empty error is what tells the caller the user cancelled rather than failed.
            error->clear();
            return false;
        }
    }
    page.print(&printer);
    // The printer is checked after printing, so a failure shows up only once the page has been
    // sent.
    if (!printer.isValid()) {
        *error = QStringLiteral("The report could not be printed.");
        return false;
    }
    return true;
}

} // namespace tavrel
