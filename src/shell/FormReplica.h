#pragma once

#include <QWidget>

#include <memory>

namespace Ui {
class FormReplica;
}

namespace tavrel {

class HintFrame;
class UserSettings;

// Where the shared database comes from, settled once at the first start:
// the blank database for a single user, or a replica of the team's master on
// the server. Once settled, every start passes straight to the main menu.
class FormReplica : public QWidget
{
    Q_OBJECT

public:
    explicit FormReplica(QWidget* parent = nullptr);
    ~FormReplica() override;

    HintFrame* hints() const { return m_hints; }

public slots:
    // Runs each time the screen becomes active.
    void checkSettled();

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void showSettled();
    void placeSharedControls();
    void connectCommands();
    void browse();
    void chooseSingleUser(bool checked);
    void createReplica();
    void replicaCreated(bool ok, const QString& error);
    bool markSettled();
    void goToMenu();

    std::unique_ptr<Ui::FormReplica> m_ui;
    HintFrame* m_hints = nullptr;
    std::unique_ptr<UserSettings> m_settings;
    bool m_leaving = false;
};

} // namespace tavrel
