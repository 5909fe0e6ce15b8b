#include "contacts/DialOptions.h"

#include "contacts/Dialler.h"

#include <QAbstractButton>

namespace tavrel {

DialOptions::DialOptions(QAbstractButton* cellphone, QAbstractButton* directLine, QWidget* selector, QWidget* screen)
    : QObject(screen), m_cellphoneOption(cellphone), m_directLineOption(directLine), m_selector(selector),
      m_dialler(new Dialler(screen))
{
    wire(m_cellphoneOption, &m_cellphone);
    wire(m_directLineOption, &m_directLine);
    connect(m_dialler, &Dialler::busyChanged, this, [this](bool busy) {
        m_cellphoneOption->setEnabled(!busy);
        m_directLineOption->setEnabled(!busy);
    });
}

void DialOptions::wire(QAbstractButton* option, const QString* number)
{
    // An option is cleared again after each click, which a button that
    // keeps one of its group checked would refuse.
    option->setAutoExclusive(false);
    connect(option, &QAbstractButton::clicked, this, [this, option, number] {
        m_dialler->dial(*number);
        option->setChecked(false);
        m_selector->setFocus();
    });
}

void DialOptions::show(const QString& cellphone, const QString& directLine)
{
    m_cellphone = cellphone;
    m_directLine = directLine;
    offer(m_cellphoneOption, cellphone);
    offer(m_directLineOption, directLine);
}

void DialOptions::offer(QAbstractButton* option, const QString& number)
{
    option->setVisible(!number.isEmpty());
    if (number.isEmpty())
        return;
    // An ampersand in a number is shown, not taken for a shortcut.
    option->setText(QString(number).replace(QLatin1Char('&'), QStringLiteral("&&")));
}

} // namespace tavrel
