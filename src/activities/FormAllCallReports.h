#pragma once

#include "activities/ReportQuery.h"

#include <QWidget>

#include <memory>

namespace Ui {
class FormAllCallReports;
}

namespace tavrel {

class HintFrame;
class RecordSet;
class ReportViewer;

// Call reports of every company, newest first, one at a time: the reports
// menu's search and the call report filter open it with their own rows.
// Nothing is edited or deleted here.
class FormAllCallReports : public QWidget
{
    Q_OBJECT

public:
    explicit FormAllCallReports(QWidget* parent = nullptr);
    ~FormAllCallReports() override;

    // What an opener does: its caption and its rows.
    bool open(const QString& caption, const ReportQuery& query, QString* error = nullptr);

    static ReportQuery allReports();
    // Reports whose plain text holds the phrase: read one by one, or
    // narrowed by the search index first.
    static ReportQuery searchQuery(const QString& phrase);
    static ReportQuery indexedQuery(const QString& phrase);

    bool find();
    bool reset();

    RecordSet* records() const { return m_records; }
    ReportViewer* viewer() const { return m_viewer; }
    HintFrame* hints() const { return m_hints; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    // Brings the search index up to date; false when it cannot be used.
    bool prepareIndex();

    std::unique_ptr<Ui::FormAllCallReports> m_ui;
    RecordSet* m_records = nullptr;
    ReportViewer* m_viewer = nullptr;
    HintFrame* m_hints = nullptr;
};

} // namespace tavrel
