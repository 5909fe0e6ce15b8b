#pragma once

#include "activities/ReportQuery.h"
#include "shell/CompanyScreen.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QTextEdit;
class QTimer;

namespace tavrel {

class FieldBinder;
class RecordSet;
class ReportViewer;

// The call reports or the correspondence of the company screen's current
// company, newest first: the list matches the company's key or its name as
// filed (any capitals), the search its key and the report's plain text.
class CompanyReportScreen : public CompanyScreen
{
    Q_OBJECT

public:
    struct Texts
    {
        QString table;          // the call reports or the correspondence
        QString caption;        // "Call Reports", "Activities"
        QString one, many;      // "REPORT", "REPORTS"
        QString deleteQuestion; // asked before a delete
        QString navigateHint;
        QString searchHint; // %1 is the company name
        bool subjectWithCompany = true;
    };

    bool Load(QString* error) override;

    RecordSet* records() const { return m_records; }
    ReportViewer* viewer() const { return m_viewer; }
    bool isEditing() const;
    void setEditing(bool editing);
    // The screen's own steps, as its buttons run them.
    void startSearch();
    bool find();
    bool reset();
    bool deleteReport();
    // One tick of the caption timer.
    virtual void refreshDerived();

    ReportQuery listQuery() const;
    ReportQuery searchQuery(const QString& phrase) const;

protected:
    CompanyReportScreen(const QString& name, const Texts& texts, QWidget* parent = nullptr);
    // Call from the screen's constructor once its form is set up.
    void build();
    // Labels recoloured with the screen in edit mode.
    virtual QList<QWidget*> recoloured() const;
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    template <typename T> T* part(const char* name) const { return findChild<T*>(QLatin1String(name)); }

    // Enables what the rows and the company allow.
    virtual void updateCommands();

private:
    void colourFor(bool editing);
    void placeSharedControls();
    void bindHiddenFields();
    void addHints();

    Texts m_texts;
    RecordSet* m_records = nullptr;
    FieldBinder* m_binder = nullptr;
    ReportViewer* m_viewer = nullptr;
    QTimer* m_captionTimer = nullptr;
    qint64 m_loadedKey = -1;
    QString m_loadedName;
    QString m_openError;
};

} // namespace tavrel
