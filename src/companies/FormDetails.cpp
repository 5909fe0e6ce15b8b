#include "FormDetails.h"

#include "FormCompanies.h"
#include "ScreenRegistry.h"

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

void FormDetails::zoom(const QString& column, const QString& caption, const QString& text)
{
    show();
    m_text->setPlainText(text);
    setWindowTitle(caption);
    m_memo->setText(column);
}

QString FormDetails::column() const
{
    return m_memo->text();
}

void FormDetails::closeEvent(QCloseEvent* event)
{
    // Written back in either state of the company screen, changed or not.
    if (auto* companies = qobject_cast<FormCompanies*>(ScreenRegistry::instance().loaded(QStringLiteral("FormCompanies"))))
        companies->writeMemo(m_memo->text(), m_text->toPlainText());
    QWidget::closeEvent(event);
}

} // namespace tavrel
