#pragma once

#include <QDate>
#include <QWidget>

#include <memory>

namespace Ui {
class FormCreateCallReport;
}

namespace tavrel {

class RecordSet;

// The call-report wizard: method of contact, time, date and the people met
// build the heading of a call report for the company current when it
// opened; Go hands it to the composer with the company's preamble. Only Go
// records a meeting on the company (date last visited, appointment note
// cleared) and offers the reminder; a wizard closed before Go changes
// nothing.
class FormCreateCallReport : public QWidget
{
    Q_OBJECT

public:
    explicit FormCreateCallReport(QWidget* parent = nullptr);
    ~FormCreateCallReport() override;

    qint64 companyKey() const { return m_key; }
    QString headingText() const;
    QString method() const { return m_method; }

    // The steps as the user takes them.
    void chooseMethod(const QString& method);
    void chooseTime(int index);
    void changeFormat(bool twentyFour);
    void chooseDate(const QDate& date);
    void choosePerson(int row);
    bool go();

protected:
    void changeEvent(QEvent* event) override;

private:
    bool readCompany(QString* error);
    void listContacts();
    void appendLine(const QString& line);
    bool recordMeeting(QString* error);

    std::unique_ptr<Ui::FormCreateCallReport> m_ui;
    RecordSet* m_contacts = nullptr;
    qint64 m_key = 0;
    QString m_name, m_type, m_division, m_salesPerson, m_preamble;
    qint64 m_frequency = 0;
    QString m_method;
    QDate m_date;
};

} // namespace tavrel
