#pragma once

#include "activities/ReportQuery.h"

#include <QFont>
#include <QObject>
#include <QPointer>

#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;
class QTextEdit;
class QTimer;

namespace tavrel {

class RecordSet;

// The navigation buttons CommandFirst, CommandPrevious, CommandNext and
// CommandLast of the screen: the first and the last report stay in place
// when moved past.
void connectMoves(QWidget* screen, RecordSet* records);

// What the four lists of reports and correspondence share: one report at a
// time in a rich-text view bound to the body column, the position line, the search
// with its highlighter, the edit toggle, zoom, and the hand-offs to the word
// processor and the mail client. The screens give it their controls and
// tell it their differences.
class ReportViewer : public QObject
{
    Q_OBJECT

public:
    struct Controls
    {
        QTextEdit* view = nullptr;
        QLabel* position = nullptr;
        QLineEdit* find = nullptr;
        QPushButton* zoomIn = nullptr;
        QPushButton* zoomOut = nullptr;
        QPushButton* word = nullptr;
        QPushButton* outlook = nullptr;
        QLabel* load = nullptr;
        QLabel* imageWord = nullptr;
        QLabel* imageOutlook = nullptr;
    };

    ReportViewer(QWidget* screen, const Controls& controls, RecordSet* records);

    // "REPORT n OF m REPORTS" or "RECORD n OF m RECORDS".
    void setCountWords(const QString& one, const QString& many);
    // Whether the current row is plain text (an e-mail); rich text otherwise.
    void setPlainRule(std::function<bool()> isPlain) { m_isPlain = std::move(isPlain); }
    void setMailSubject(std::function<QString()> subject) { m_subject = std::move(subject); }

    // Points the record set at the rows and shows the first.
    bool showRows(const ReportQuery& query, QString* error = nullptr);
    ReportQuery rows() const { return m_query; }

    // The search: the rows are the query's, the highlighter starts.
    bool search(const ReportQuery& query, QString* error = nullptr);
    void stopSearch();
    QTimer* searchTimer() const { return m_searchTimer; }
    int searchPosition() const { return m_searchPosition; }
    // One tick of the highlighter: the next occurrence of the phrase in the
    // report on view is marked (never selected, never given the focus).
    void highlightNext();
    QString highlighted() const;

    bool isEditing() const { return m_editing; }
    void setEditing(bool editing);

    int zoomOffset() const { return m_zoom; }
    // Zooms the whole view; false (the user is told) when it goes no further.
    bool zoomBy(int points);

    // The current report as stored (zoom removed, edits included).
    QString storedText() const;
    void showCurrent();
    QString positionText() const;

    bool sendToWord();
    bool sendToMail();

private:
    void noteEdit();
    void showLoading(const QString& caption, QLabel* image);
    void hideLoading();
    bool currentIsPlain() const;

    QPointer<QWidget> m_screen;
    Controls m_c;
    RecordSet* m_records;
    QTimer* m_searchTimer;
    ReportQuery m_query;
    QString m_one = QStringLiteral("REPORT"), m_many = QStringLiteral("REPORTS");
    std::function<bool()> m_isPlain;
    std::function<QString()> m_subject;
    QFont m_baseFont;
    QString m_phrase;
    int m_searchPosition = 0;
    int m_zoom = 0;
    bool m_editing = false;
    bool m_showing = false;
    bool m_shownPlain = false;
};

} // namespace tavrel
