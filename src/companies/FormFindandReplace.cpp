#include "companies/FormFindandReplace.h"
#include "ui_FormFindandReplace.h"

#include "shell/MessageBox.h"
#include "shell/Pointer.h"
#include "shell/ScreenRegistry.h"
#include "store/Databases.h"
#include "store/PickListModel.h"
#include "store/RecordSet.h"
#include "store/TableColumns.h"

namespace tavrel {

FormFindandReplace::FormFindandReplace(QWidget* parent)
    : QWidget(parent), m_ui(std::make_unique<Ui::FormFindandReplace>())
{
    m_ui->setupUi(this);
    setObjectName(QStringLiteral("FormFindandReplace"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Find & Replace"));
    connect(m_ui->CommandFindReplace, &QPushButton::clicked, this, &FormFindandReplace::replaceNames);
}

FormFindandReplace::~FormFindandReplace() = default;

bool FormFindandReplace::Load(ReplacedName which, QString* error)
{
    m_which = which;
    QString openError;
    Database* shared = Databases::shared(&openError);
    if (!shared) {
        if (error)
            *error = openError;
        return false;
    }
    // Lists read afresh at each load: the administrator may have changed the
    // master list since. A combo box deletes the model it owned when given a
    // new one; the record sets of an earlier load go here.
    QList<RecordSet*> earlier;
    for (QComboBox* combo : {m_ui->DBComboFind, m_ui->DBComboReplace})
        earlier << combo->findChildren<RecordSet*>(Qt::FindDirectChildrenOnly);
    QString listError;
    m_ui->DBComboFind->setModel(PickListModel::read(shared, QStringLiteral("DataFind"),
                                                    NameReplacement::findListSql(which), MasterColumns::Value,
                                                    m_ui->DBComboFind, &listError));
    m_ui->DBComboReplace->setModel(PickListModel::read(shared, QStringLiteral("Data1"),
                                                       NameReplacement::replaceListSql(which), MasterColumns::Value,
                                                       m_ui->DBComboReplace, &listError));
    qDeleteAll(earlier);
    m_ui->DBComboFind->setCurrentIndex(-1);
    m_ui->DBComboReplace->setCurrentIndex(-1);
    if (!listError.isEmpty()) {
        if (error)
            *error = listError;
        return false;
    }
    return true;
}

void FormFindandReplace::replaceNames()
{
    const QString find = m_ui->DBComboFind->currentText();
    const QString replacement = m_ui->DBComboReplace->currentText();
    ScreenRegistry& screens = ScreenRegistry::instance();
    // The company screen goes first, its edits stored, so that it cannot
    // later write a name it read before the replacement.
    QString error;
    if (!screens.unload(QStringLiteral("FormCompanies"), &error)) {
        if (!error.isEmpty())
            MessageBox::critical(this, error);
        return;
    }
    Database* shared = Databases::shared(&error);
    int changed = 0;
    {
        BusyPointer busy;
        if (!shared || !NameReplacement::replace(*shared, m_which, find, replacement, &changed, &error)) {
            MessageBox::critical(
                this, QStringLiteral("The names could not be replaced; no company was changed.\n%1").arg(error));
            return;
        }
    }
    MessageBox::information(this, find + QStringLiteral(" has been replaced by ") + replacement);
    screens.unload(QStringLiteral("FormFindandReplace"));
}

} // namespace tavrel
