/*
 * A tool window over the price list whose two buttons each hide it first, then hand the deletion
 * back to the list: either the current product or every product listed now.
 */
#include "prices/FormPriceListDelete.h"
#include "ui_FormPriceListDelete.h"

#include "prices/FormPriceList.h"

namespace tavrel {

FormPriceListDelete::FormPriceListDelete(FormPriceList* list)
    : QWidget(list, Qt::Tool), m_ui(std::make_unique<Ui::FormPriceListDelete>())
{
    m_ui->setupUi(this);
    setObjectName(QStringLiteral("FormPriceListDelete"));
    // With the list as the connection's context, both handlers are dropped once the list is
    // destroyed.
    connect(m_ui->CommandThis, &QPushButton::clicked, list, [this, list] {
        hide();
        list->deleteCurrent();
    });
    connect(m_ui->CommandAll, &QPushButton::clicked, list, [this, list] {
        hide();
        list->deleteListed();
    });
}

FormPriceListDelete::~FormPriceListDelete() = default;

} // namespace tavrel
