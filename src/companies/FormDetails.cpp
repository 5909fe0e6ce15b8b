#include "FormDetails.h"

#include "FormCompanies.h"
#include "MessageBox.h"
#include "ScreenRegistry.h"

#include <QCloseEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace tavrel {

FormDetails::FormDetails(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("FormDetails"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The text fills the whole window, however it is sized.
    m_text = new QPlainTextEdit(this);
    m_text->setObjectName(QStringLiteral("Text1"));
    m_text->setStyleSheet(QStringLiteral("background: white;"));
    layout->addWidget(m_text);
    m_memo = new QLineEdit(this);
    m_memo->setObjectName(QStringLiteral("TextMemo"));
    m_memo->hide();
    resize(520, 360);
}

void FormDetails::zoom(qint64 companyKey, const QString& column, const QString& caption, const QString& text)
{
    if (isVisible() && !writeBack())
        return;
    m_companyKey = companyKey;
    m_original = text;
    show();
    m_text->setPlainText(text);
    setWindowTitle(caption);
    m_memo->setText(column);
}

QString FormDetails::column() const
{
    return m_memo->text();
}

bool FormDetails::writeBack()
{
    const QString text = m_text->toPlainText();
    if (m_companyKey == 0 || text == m_original)
        return true;
    auto* companies = qobject_cast<FormCompanies*>(ScreenRegistry::instance().loaded(QStringLiteral("FormCompanies")));
    QString error = QStringLiteral("The company screen is closed.");
    if (companies && companies->writeMemo(m_companyKey, m_memo->text(), text, &error)) {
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
