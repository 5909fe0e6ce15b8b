#pragma once

#include <QWidget>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace tavrel {

class HintFrame;
class RecordSet;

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
    void build();
    void browse();
    void chooseSingleUser(bool checked);
    void createReplica();
    bool markSettled();
    void goToMenu();

    HintFrame* m_hints = nullptr;
    RecordSet* m_settings = nullptr;
    QLineEdit* m_settled = nullptr; // hidden field bound to TEXT04
    QLineEdit* m_text1 = nullptr;
    QLineEdit* m_text2 = nullptr;
    QLabel* m_label1 = nullptr;
    QLabel* m_label2 = nullptr;
    QPushButton* m_browse = nullptr;
    QPushButton* m_replica = nullptr;
    QCheckBox* m_check1 = nullptr;
    bool m_leaving = false;
};

} // namespace tavrel
