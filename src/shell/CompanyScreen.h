#pragma once

#include "shell/RecordScreen.h"

#include <QPointer>

class QComboBox;

namespace tavrel {

class CompanyPicker;
class CurrentCompany;

// A screen of the company screen's current company (its contacts, projects,
// call reports, competitors' products, sales, attachments): it takes the
// company screen's place and size, carries the company screen's picker on
// its selector, and loads again when another company is picked there.
class CompanyScreen : public RecordScreen
{
    Q_OBJECT

public:
    CompanyScreen(const QString& name, QWidget* parent = nullptr);

    // The key of the company this screen loaded last (0 for none).
    qint64 loadedCompanyKey() const { return m_companyKey; }

protected:
    // Joins the loaded company screen: call first in Load. A company screen
    // loaded again since gets a new picker; the same one keeps its picker.
    void followCompanyScreen(QComboBox* selector);
    // The company screen followed, while it stays loaded.
    CurrentCompany* company() const;
    // Reads the current company's key for Load, a new company stored first
    // so that it has one (0 for no company).
    bool readCompanyKey(qint64* key, QString* error);
    // The company whose rows the screen now shows.
    void setLoadedCompanyKey(qint64 key) { m_companyKey = key; }
    // How a Load starts: joins the company screen on the selector and makes
    // its current company the loaded one; false with *error when the key
    // cannot be read.
    bool loadCompany(QComboBox* selector, qint64* key, QString* error);
    // The loaded company's name for captions and hints: empty without one.
    QString companyName() const;
    // A column of the company screen's current company while it is still the
    // loaded one; null otherwise.
    QVariant companyValue(const QString& column) const;
    CompanyPicker* picker() const { return m_picker; }

    // Another company was picked on this screen's selector. Loads again and
    // says what went wrong by default.
    virtual void companyPicked();

    void showEvent(QShowEvent* event) override;

private:
    void takePlace();

    QPointer<QWidget> m_companyScreen;
    CompanyPicker* m_picker = nullptr;
    qint64 m_companyKey = 0;
};

} // namespace tavrel
