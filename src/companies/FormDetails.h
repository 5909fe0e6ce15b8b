#pragma once

#include <QWidget>

#include <memory>

namespace Ui {
class FormDetails;
}

namespace tavrel {

class FormCompanies;

// The memo zoom: one of the company's long texts (notes or company details)
// in a window of its own. It belongs to the company it was opened for: when
// it closes, a changed text is written back to that company, whichever
// company the company screen shows by then.
class FormDetails : public QWidget
{
    Q_OBJECT

public:
    explicit FormDetails(QWidget* parent = nullptr);
    ~FormDetails() override;

    // Shows the text of the company field (its notes or its brief description) of the company
    // with the key under a caption. A changed text of an earlier zoom is
    // written back first.
    void zoom(qint64 companyKey, const QString& column, const QString& caption, const QString& text);
    QString column() const;
    qint64 companyKey() const { return m_companyKey; }

    // Writes a changed text back to its company through the company screen
    // (the loaded one when none is given); true when there was nothing to
    // write or it was written.
    bool writeBack(FormCompanies* companies = nullptr);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    std::unique_ptr<Ui::FormDetails> m_ui;
    qint64 m_companyKey = 0;
    QString m_original;
};

} // namespace tavrel
