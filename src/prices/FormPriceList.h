#pragma once

#include "prices/FormPriceListDelete.h"

#include <QPointer>
#include <QWidget>

#include <memory>

namespace Ui {
class FormPriceList;
}

class QToolBar;

namespace tavrel {

class FieldBinder;
class FormPriceListDelete;
class HintFrame;
class RecordSet;

// The user's own price list: typed in here or imported in bulk from the
// home folder's workbook, each product with an optional document.
class FormPriceList : public QWidget
{
    Q_OBJECT

public:
    explicit FormPriceList(QWidget* parent = nullptr);
    ~FormPriceList() override;

    // Lists every product again, ordered by product.
    bool reset(QString* error = nullptr);
    // Lists the products whose name holds the text.
    bool search(const QString& text, QString* error = nullptr);

    // Asks, then imports the workbook; tells the user only what went wrong.
    void Import();
    // Deletes the current product, or exactly the products listed now.
    void deleteCurrent();
    void deleteListed();

    RecordSet* products() const { return m_products; }
    FormPriceListDelete* deleteDialog() const { return m_deleteDialog; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    bool list(const QString& sql, const QVariantList& params, QString* error);
    void placeControls();
    void fitColumns();
    void connectCommands();
    void installHints();
    void newProduct();
    void showDeleteDialog();
    void chooseDocument();
    void viewDocument();
    void showDocumentButtons();
    void exportList();
    QString product() const;

    std::unique_ptr<Ui::FormPriceList> m_ui;
    RecordSet* m_products = nullptr;
    FieldBinder* m_binder = nullptr;
    HintFrame* m_hints = nullptr;
    QToolBar* m_toolbar = nullptr;
    QPointer<FormPriceListDelete> m_deleteDialog;
    QString m_openError;
};

} // namespace tavrel
