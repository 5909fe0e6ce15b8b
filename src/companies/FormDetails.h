#pragma once

#include <QWidget>

class QLineEdit;
class QPlainTextEdit;

namespace tavrel {

// The memo zoom: one of the company's long texts (notes or company details)
// in a window of its own. Closing it writes the text back to the company.
class FormDetails : public QWidget
{
    Q_OBJECT

public:
    explicit FormDetails(QWidget* parent = nullptr);

    // Shows the text of the company field (MEMO01 or MEMO02) under a caption.
    void zoom(const QString& column, const QString& caption, const QString& text);
    QString column() const;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    QPlainTextEdit* m_text;
    QLineEdit* m_memo;
};

} // namespace tavrel
