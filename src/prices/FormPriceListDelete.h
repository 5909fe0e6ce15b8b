#pragma once

#include <QWidget>

#include <memory>

namespace Ui {
class FormPriceListDelete;
}

namespace tavrel {

class FormPriceList;

// Asks whether the current product or every listed product goes; hidden,
// not closed, after each use.
class FormPriceListDelete : public QWidget
{
    Q_OBJECT

public:
    explicit FormPriceListDelete(FormPriceList* list);
    ~FormPriceListDelete() override;

private:
    std::unique_ptr<Ui::FormPriceListDelete> m_ui;
};

} // namespace tavrel
