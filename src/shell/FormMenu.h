#pragma once

#include <QWidget>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace tavrel {

class HintFrame;
class RecordSet;

// The main menu: every subsystem is reached from here, and closing it ends
// the program. The advanced options stay locked behind the administrator
// password until it is entered.
class FormMenu : public QWidget
{
    Q_OBJECT

public:
    explicit FormMenu(QWidget* parent = nullptr);
    ~FormMenu() override;

    bool isUnlocked() const { return m_unlocked; }
    HintFrame* hints() const { return m_hints; }

    // The screen names whose visibility keeps the program running when the
    // menu is closed: they unload the menu to work on the database file.
    static QStringList screensThatKeepRunning();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    struct Entry;
    static const QList<Entry>& entries();

    void build();
    QPushButton* addEntry(QWidget* group, const Entry& entry);
    void runEntry(const Entry& entry);
    bool handleKey(int key, Qt::KeyboardModifiers modifiers);
    void openPasswordPrompt();
    void enterPassword();
    void changePassword();
    void unlock();
    void setWebsiteHover(bool hover);
    void openWebPage(const QString& address);
    QString storedPasswordHash();
    bool readPasswordRow();

    HintFrame* m_hints = nullptr;
    RecordSet* m_password = nullptr;
    QGroupBox* m_frameAdvanced1 = nullptr;
    QGroupBox* m_frameAdvanced2 = nullptr;
    QLabel* m_labelPassword = nullptr;
    QLabel* m_labelNew = nullptr;
    QLineEdit* m_text1 = nullptr;
    QLineEdit* m_text2 = nullptr;
    QPushButton* m_enter = nullptr;
    QPushButton* m_change = nullptr;
    QLabel* m_website = nullptr;
    bool m_unlocked = false;
    bool m_changing = false;
};

} // namespace tavrel
