#include "FormHelp.h"

#include "HomeFolder.h"
#include "ScreenRegistry.h"

#include <QDir>
#include <QLabel>
#include <QPdfDocument>
#include <QPdfPageNavigator>
#include <QPdfView>
#include <QScreen>
#include <QVBoxLayout>

namespace tavrel {

QList<QPair<QString, int>> FormHelp::pageTable()
{
    return {
        {QStringLiteral("FormMenu"), 1},          {QStringLiteral("FormReplica"), 2},
        {QStringLiteral("FormCompetition"), 15},  {QStringLiteral("FormExport"), 48},
        {QStringLiteral("FormCompanies"), 18},    {QStringLiteral("FormContacts"), 23},
        {QStringLiteral("FormActivities"), 30},   {QStringLiteral("FormCallReports"), 30},
        {QStringLiteral("FormProjects"), 33},     {QStringLiteral("FormCompetitors"), 39},
        {QStringLiteral("FormAttachments"), 37},  {QStringLiteral("FormSalesFigures"), 52},
        {QStringLiteral("FormSales"), 13},        {QStringLiteral("FormReports"), 42},
        {QStringLiteral("FormMastertables"), 6},  {QStringLiteral("FormImport"), 9},
        {QStringLiteral("FormContactsAll"), 54},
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

FormHelp::FormHelp(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("FormHelp"));
    setWindowTitle(QStringLiteral("Tavrel Help"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_document = new QPdfDocument(this);
    m_view = new QPdfView(this);
    m_view->setObjectName(QStringLiteral("WebBrowser1"));
    m_view->setPageMode(QPdfView::PageMode::MultiPage);
    m_view->setZoomMode(QPdfView::ZoomMode::Custom);
    m_view->setZoomFactor(0.75);
    m_missing = new QLabel(this);
    m_missing->setObjectName(QStringLiteral("LabelMissing"));
    m_missing->setWordWrap(true);
    m_missing->setAlignment(Qt::AlignCenter);
    m_missing->hide();
    layout->addWidget(m_view);
    layout->addWidget(m_missing);
    resize(640, 720);

    const int page = pageForVisibleScreens();
    const QString manual = HomeFolder::filePath(QStringLiteral("Help.pdf"));
    if (page == 0)
        return; // no screen of the table is visible: the manual shows nothing
    if (m_document->load(manual) != QPdfDocument::Error::None) {
        m_missing->setText(QStringLiteral("The user manual %1 cannot be opened.").arg(QDir::toNativeSeparators(manual)));
        m_missing->show();
        m_view->hide();
        return;
    }
    m_view->setDocument(m_document);
    m_page = page;
    // A page beyond the manual's end shows its last page.
    m_view->pageNavigator()->jump(qMin(page, m_document->pageCount()) - 1, QPointF(), 0.75);
}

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
