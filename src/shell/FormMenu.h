#pragma once

#include <QWidget>

#include <memory>

namespace Ui {
class FormMenu;
}

namespace tavrel {

class HintFrame;
class SharedSettings;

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

    void connectEntries();
    void connectPassword();
    void runEntry(const Entry& entry);
    bool handleKey(int key, Qt::KeyboardModifiers modifiers);
    void openPasswordPrompt();
    void enterPassword();
    void changePassword();
    void unlock();
    void setWebsiteHover(bool hover);
    void openWebPage(const QString& address);
    QString storedPasswordHash();
    std::unique_ptr<SharedSettings> sharedSettings();

    HintFrame* m_hints;
    std::unique_ptr<Ui::FormMenu> m_ui;
    bool m_unlocked = false;
    bool m_changing = false;
};

} // namespace tavrel
