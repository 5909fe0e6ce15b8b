#include "shell/FormHelp.h"
#include "ui_FormHelp.h"

#include "shell/ScreenRegistry.h"
#include "store/HomeFolder.h"

#include <QDir>
#include <QPdfDocument>
#include <QPdfPageNavigator>
#include <QPdfView>
#include <QScreen>

namespace tavrel {

QList<QPair<QString, int>> FormHelp::pageTable()
{
    return {
        {QStringLiteral("FormMenu"), 1},
        {QStringLiteral("FormReplica"), 2},
        {QStringLiteral("FormCompetition"), 15},
        {QStringLiteral("FormExport"), 48},
        {QStringLiteral("FormCompanies"), 18},
        {QStringLiteral("FormContacts"), 23},
        {QStringLiteral("FormActivities"), 30},
        {QStringLiteral("FormCallReports"), 30},
        {QStringLiteral("FormProjects"), 33},
        {QStringLiteral("FormCompetitors"), 39},
        {QStringLiteral("FormAttachments"), 37},
        {QStringLiteral("FormSalesFigures"), 52},
        {QStringLiteral("FormSales"), 13},
        {QStringLiteral("FormReports"), 42},
        {QStringLiteral("FormMastertables"), 6},
        {QStringLiteral("FormImport"), 9},
        {QStringLiteral("FormContactsAll"), 54},
        {QStringLiteral("FormWrite"), 31},
        {QStringLiteral("FormCreateCallReport"), 32},
    };
}

int FormHelp::pageForVisibleScreens()
{
    int page = 0;
    for (const auto& [screen, number] : pageTable())
        if (ScreenRegistry::instance().isVisible(screen))
            page = number;
    return page;
}

FormHelp::FormHelp(QWidget* parent)
    : QWidget(parent), m_ui(std::make_unique<Ui::FormHelp>()), m_document(new QPdfDocument(this))
{
    m_ui->setupUi(this);
    // Set here rather than in the form: Designer knows the view only as a
    // plain widget and would drop its own settings on the next save.
    m_ui->WebBrowser1->setPageMode(QPdfView::PageMode::MultiPage);
    m_ui->WebBrowser1->setZoomMode(QPdfView::ZoomMode::Custom);
    m_ui->WebBrowser1->setZoomFactor(0.75);

    const int page = pageForVisibleScreens();
    const QString manual = HomeFolder::filePath(QStringLiteral("Help.pdf"));
    if (page == 0)
        return; // no screen of the table is visible: the manual shows nothing
    if (m_document->load(manual) != QPdfDocument::Error::None) {
        m_ui->LabelMissing->setText(
            QStringLiteral("The user manual %1 cannot be opened.").arg(QDir::toNativeSeparators(manual)));
        m_ui->LabelMissing->show();
        m_ui->WebBrowser1->hide();
        return;
    }
    m_ui->WebBrowser1->setDocument(m_document);
    m_page = page;
    // A page beyond the manual's end shows its last page.
    m_ui->WebBrowser1->pageNavigator()->jump(qMin(page, m_document->pageCount()) - 1, QPointF(), 0.75);
}

FormHelp::~FormHelp() = default;

int FormHelp::page() const
{
    return m_page;
}

void FormHelp::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (m_placed)
        return;
    m_placed = true;
    // At the lower right of the display, clear of its edges.
    if (const QScreen* display = screen()) {
        const QRect area = display->availableGeometry();
        move(area.right() - frameGeometry().width() - 20, area.bottom() - frameGeometry().height() - 53);
    }
}

} // namespace tavrel
