#include "companies/FormDetails.h"
#include "ui_FormDetails.h"

#include "companies/FormCompanies.h"
#include "shell/MessageBox.h"
#include "shell/ScreenRegistry.h"

#include <QCloseEvent>

namespace tavrel {

FormDetails::FormDetails(QWidget* parent) : QWidget(parent), m_ui(std::make_unique<Ui::FormDetails>())
{
    // The text fills the whole window, however it is sized.
    m_ui->setupUi(this);
}

FormDetails::~FormDetails() = default;

void FormDetails::zoom(qint64 companyKey, const QString& column, const QString& caption, const QString& text)
{
    if (isVisible() && !writeBack())
        return;
    m_companyKey = companyKey;
    m_original = text;
    show();
    m_ui->Text1->setPlainText(text);
    setWindowTitle(caption);
    m_ui->TextMemo->setText(column);
}

QString FormDetails::column() const
{
    return m_ui->TextMemo->text();
}

bool FormDetails::writeBack(FormCompanies* companies)
{
    const QString text = m_ui->Text1->toPlainText();
    if (m_companyKey == 0 || text == m_original)
        return true;
    if (!companies)
        companies = qobject_cast<FormCompanies*>(ScreenRegistry::instance().loaded(QStringLiteral("FormCompanies")));
    QString error = QStringLiteral("The company screen is closed.");
    if (companies && companies->writeMemo(m_companyKey, m_ui->TextMemo->text(), text, &error)) {
        m_original = text;
        return true;
    }
    MessageBox::critical(this, error);
    return false;
}

void FormDetails::closeEvent(QCloseEvent* event)
{
    // A text that could not be written stays open, so it is not lost; at the
    // end of the program the user has been asked already.
    if (!writeBack() && event->spontaneous()) {
        event->ignore();
        return;
    }
    QWidget::closeEvent(event);
}

} // namespace tavrel
