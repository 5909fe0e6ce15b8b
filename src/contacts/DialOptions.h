#pragma once

#include <QObject>
#include <QString>

class QAbstractButton;
class QWidget;

namespace tavrel {

class Dialler;

// The two dial options of a contact screen's Autodial frame, the cellphone's
// and the direct line's, with the dialler behind them. Each option shows its
// number, or hides when the contact has none. A click dials the number,
// clears the option again so that it can be clicked once more, and gives the
// focus back to the screen's selector. Both options wait while a dial is
// under way. The screen owns it, and hangs up a dial still under way when it
// closes (dialler()->hangUp()).
class DialOptions : public QObject
{
    Q_OBJECT

public:
    DialOptions(QAbstractButton* cellphone, QAbstractButton* directLine, QWidget* selector, QWidget* screen);

    // What the screen's Autodial does for its current contact.
    void show(const QString& cellphone, const QString& directLine);

    Dialler* dialler() const { return m_dialler; }

private:
    void wire(QAbstractButton* option, const QString* number);
    static void offer(QAbstractButton* option, const QString& number);

    QAbstractButton* m_cellphoneOption;
    QAbstractButton* m_directLineOption;
    QWidget* m_selector;
    Dialler* m_dialler;
    QString m_cellphone;
    QString m_directLine;
};

} // namespace tavrel
