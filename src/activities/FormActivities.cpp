/*
 * Builds the correspondence screen on the shared company report screen, with texts that leave the
 * company out of the mail subject. After build(), the viewer is told to treat the current row as
 * plain text when its kind is EMAIL, and the kind column is bound to a label. updateCommands first
 * takes the shared enabling, then overrides which of the two hand-off buttons is on for the
 * current kind. recoloured adds that label to the labels recoloured in edit mode.
 */
#include "activities/FormActivities.h"
#include "ui_FormActivities.h"

#include "activities/ReportViewer.h"
#include "store/FieldBinder.h"
#include "store/RecordSet.h"
#include "store/TableColumns.h"

namespace tavrel {

namespace {

CompanyReportScreen::Texts correspondenceTexts()
{
    CompanyReportScreen::Texts t;
    t.table = CorrespondenceColumns::Table;
    t.caption = QStringLiteral("Activities");
    t.one = QStringLiteral("RECORD");
    t.many = QStringLiteral("RECORDS");
    t.deleteQuestion = QStringLiteral("Are you sure you want to delete this record?");
    t.navigateHint = QStringLiteral("Navigate your records.");
    t.searchHint = QStringLiteral("Search correspondence to %1 containing text you enter. ");
    t.subjectWithCompany = false;
    return t;
}

} // namespace

FormActivities::FormActivities(QWidget* parent)
    : CompanyReportScreen(QStringLiteral("FormActivities"), correspondenceTexts(), parent),
      m_ui(std::make_unique<Ui::FormActivities>())
{
    m_ui->setupUi(this);
    setObjectName(QStringLiteral("FormActivities"));
    build();
    if (records()) {
        // The rule is asked again at each showCurrent, so moving from a letter to an e-mail
        // switches how the body is read and written back.
        viewer()->setPlainRule([this] { return kind() == QLatin1String("EMAIL"); });
        // Made only when records() is non-null; parented to the screen, so it lives as long as the
        // screen does.
        auto* method = new FieldBinder(records(), this);
        method->bind(m_ui->LabelMethod, CorrespondenceColumns::Kind, "text");
    }
    // Run again after the binding, so that the hand-off buttons follow the kind of the current
    // row.
    updateCommands();
}

FormActivities::~FormActivities() = default;

QString FormActivities::kind() const
{
    // Trimmed, so a kind stored with padding still matches; with no current row the kind is empty.
    return records() && records()->hasCurrent() ? records()->value(CorrespondenceColumns::Kind).toString().trimmed()
                                                : QString();
}

void FormActivities::updateCommands()
{
    CompanyReportScreen::updateCommands();
    // An e-mail goes back to the mail client only, a letter or fax to the
    // word processor only.
    const QString method = kind();
    // Any other kind, including empty, leaves both buttons as the base class set them.
    if (method == QLatin1String("EMAIL")) {
        m_ui->CommandWord->setEnabled(false);
        m_ui->CommandOutlook->setEnabled(true);
    } else if (method == QLatin1String("LETTER") || method == QLatin1String("TELEFAX")) {
        m_ui->CommandWord->setEnabled(true);
        m_ui->CommandOutlook->setEnabled(false);
    }
}

QList<QWidget*> FormActivities::recoloured() const
{
    return CompanyReportScreen::recoloured() << m_ui->LabelMethod;
}

} // namespace tavrel
