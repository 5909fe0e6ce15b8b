#pragma once

#include "shell/CompanyScreen.h"

#include <memory>

namespace Ui {
class FormAttachments;
}

namespace tavrel {

class FieldBinder;
class RecordSet;
class ScreenClock;

// The files attached to the company current on the company screen, newest
// first: a reference to where each file lies (its full path), the date it
// was attached and a description. The file itself stays where it is; the
// screen warns when it is no longer there.
class FormAttachments : public CompanyScreen
{
    Q_OBJECT

public:
    explicit FormAttachments(QWidget* parent = nullptr);
    ~FormAttachments() override;

    // Lists the attachments of the company screen's current company; false
    // with a reason when they cannot be read.
    bool Load(QString* error) override;

    RecordSet* attachments() const { return m_rows; }
    ScreenClock* clock() const { return m_clock; }

    // The screen's own steps, as its buttons and list run them.
    void newAttachment();
    void deleteAttachment();
    void openAttachment();

    // One tick of the clock.
    void refreshDerived();

    // The list of one company, newest first; its one parameter is the key.
    static QString listSql();

protected:
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void placeSharedControls();
    void installHints();
    void updateCommands();
    void showCaption();
    // Whether the current attachment's file exists, asked off the user
    // interface thread: a network folder that does not answer holds up only
    // the warning, which shows once the answer comes.
    void checkCurrentFile();
    void startCheck();
    void showCheck(quint64 serial, bool exists);

    std::unique_ptr<Ui::FormAttachments> m_ui;
    RecordSet* m_rows = nullptr;
    FieldBinder* m_binder = nullptr;
    ScreenClock* m_clock = nullptr;
    QString m_openError;
    // The file looks: one at a time; the latest wanted waits for its turn,
    // and an answer for a row no longer current is dropped.
    quint64 m_checkSerial = 0;
    bool m_checking = false;
    bool m_checkWaiting = false;
    QString m_checkPath;
};

} // namespace tavrel
