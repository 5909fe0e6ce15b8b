/*
 * A screen that exports one sales person's contacts. The combo lists the sales persons from the
 * shared database, and choosing one enables Export. Export first fills the grid through
 * ContactExport::sql(), then writes the contact files to the temp folder. When the shared database
 * cannot be opened, the combo and grid get no models, m_rows stays null, and the open error is
 * kept to show when Export is pressed.
 */
#include "outlook/FormExport.h"
#include "ui_FormExport.h"

#include "outlook/ContactExport.h"
#include "shell/HelpKey.h"
#include "shell/MenuSheet.h"
#include "shell/MessageBox.h"
#include "shell/Pointer.h"
#include "shell/ScreenRegistry.h"
#include "store/Databases.h"
#include "store/GridModel.h"
#include "store/HomeFolder.h"
#include "store/MasterLists.h"
#include "store/PickListModel.h"
#include "store/RecordSet.h"
#include "store/TableColumns.h"

#include <QHeaderView>

namespace tavrel {

FormExport::FormExport(QWidget* parent) : QWidget(parent), m_ui(std::make_unique<Ui::FormExport>())
{
    m_ui->setupUi(this);
    setObjectName(QStringLiteral("FormExport"));
    setAttribute(Qt::WA_DeleteOnClose);
    dressAsMenuSheet(this);
    m_ui->CommandExport->setEnabled(false);
    m_ui->LabelDone->hide();
    m_ui->MSFlexGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_ui->MSFlexGrid1->verticalHeader()->hide();
    m_ui->MSFlexGrid1->setWordWrap(false);
    m_ui->CommandHelp->setToolTip(QStringLiteral("Tavrel Help (F1)"));

    // On failure shared() leaves its reason in m_openError. m_rows then stays null, which later
    // tells exportContacts the database never opened.
    if (Database* shared = Databases::shared(&m_openError)) {
        m_ui->DBComboName->setModel(PickListModel::read(shared, QStringLiteral("DataMT12"),
                                                        MasterListSql::alphabetical(MasterTables::SalesPersons),
                                                        MasterColumns::Value, m_ui->DBComboName, &m_openError));
        m_rows = new RecordSet(shared, this);
        m_rows->setObjectName(QStringLiteral("Data1"));
        m_ui->MSFlexGrid1->setModel(new GridModel(m_rows, m_ui->MSFlexGrid1));
    }
    // Nothing is chosen until the user chooses.
    m_ui->DBComboName->setCurrentIndex(-1);
    m_ui->DBComboName->setEditText(QString());
    connect(m_ui->DBComboName, &QComboBox::activated, this, &FormExport::nameChosen);
    connect(m_ui->CommandExport, &QPushButton::clicked, this, &FormExport::exportContacts);
    connect(m_ui->CommandHelp, &QPushButton::clicked, this,
            [] { ScreenRegistry::instance().run(QStringLiteral("ShowHelp")); });
    HelpKey::install(this);
}

FormExport::~FormExport() = default;

// Export is enabled only for a non-empty name. A new choice also hides the message of an earlier
// export.
void FormExport::nameChosen()
{
    m_ui->CommandExport->setEnabled(!m_ui->DBComboName->currentText().isEmpty());
    m_ui->LabelDone->hide();
}

// Opens the shared database on its own rather than through m_rows. The files are written only
// after the read succeeded.
bool FormExport::OutlookContacts(QString* error)
{
    Database* shared = Databases::shared(error);
    if (!shared)
        return false;
    QList<AddressCard> cards;
    return ContactExport::read(*shared, m_ui->DBComboName->currentText(), &cards, error) &&
           ContactFiles::write(HomeFolder::tempFolder(), cards, error);
}

void FormExport::exportContacts()
{
    if (!m_rows) {
        MessageBox::critical(this, m_openError);
        return;
    }
    const QString name = m_ui->DBComboName->currentText();
    QString error;
    // The grid shows what is written; the last column, the contacts' ids,
    // stays out of sight.
    if (!m_rows->requery(ContactExport::sql(), {name}, &error)) {
        MessageBox::critical(this, error);
        return;
    }
    // Hides the model's last column, the _uid column of sql(). It is hidden again after each
    // requery.
    m_ui->MSFlexGrid1->setColumnHidden(m_ui->MSFlexGrid1->model()->columnCount() - 1, true);
    bool written = false;
    {
        // The busy pointer lasts only for the write; the block ends before any message box opens.
        BusyPointer busy;
        written = OutlookContacts(&error);
    }
    // A failed write is reported as information with the reason from the read or the write.
    if (!written) {
        MessageBox::information(this, error);
        return;
    }
    // After a successful export the button stays off until a name is chosen again.
    m_ui->CommandExport->setEnabled(false);
    m_ui->LabelDone->setText(QStringLiteral("All contacts successfully exported!"));
    m_ui->LabelDone->show();
}

} // namespace tavrel
