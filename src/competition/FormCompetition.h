#pragma once

#include <QWidget>

#include <memory>

namespace Ui {
class FormCompetition;
}

class QToolBar;

namespace tavrel {

class FieldBinder;
class HintFrame;
class RecordSet;

// The competitors' products: typed in here or imported in bulk from the
// home folder's workbook, each with the display text the competitor
// activity screen offers in its product pick list.
class FormCompetition : public QWidget
{
    Q_OBJECT

public:
    explicit FormCompetition(QWidget* parent = nullptr);
    ~FormCompetition() override;

    // Lists every product again, ordered by competitor; false with the
    // reason when they cannot be read.
    bool reset(QString* error = nullptr);
    // Lists the products whose name or equivalent holds the text.
    bool search(const QString& text, QString* error = nullptr);
    // Stores the pending edits and rebuilds the display texts.
    bool save(QString* error);

    // The bulk import of the workbook; tells the user how it went.
    void Import();
    QString workbookPath() const;

    RecordSet* products() const { return m_products; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    bool list(const QString& sql, const QVariantList& params, QString* error);
    void placeControls();
    void connectCommands();
    void installHints();
    void newProduct();
    void deleteProduct();
    void showImportChoice(bool show);
    void editWorkbook();
    void exportProducts();
    void showPosition();

    std::unique_ptr<Ui::FormCompetition> m_ui;
    RecordSet* m_products = nullptr;
    FieldBinder* m_binder = nullptr;
    HintFrame* m_hints = nullptr;
    QToolBar* m_toolbar = nullptr;
    QString m_openError;
};

} // namespace tavrel
