// The contact screen as a user drives it, on the company screen's current
// company, with the database and the calendar files checked afterwards.
#include "Clock.h"
#include "CompaniesModule.h"
#include "ContactTexts.h"
#include "ContactsModule.h"
#include "Database.h"
#include "Databases.h"
#include "DateText.h"
#include "Desktop.h"
#include "FormCompanies.h"
#include "FormContacts.h"
#include "FormHelp.h"
#include "HintFrame.h"
#include "HomeFolder.h"
#include "MessageBox.h"
#include "ModuleButtons.h"
#include "ProgramEnd.h"
#include "RecordSet.h"
#include "Replication.h"
#include "ScreenPrinter.h"
#include "ScreenRegistry.h"
#include "StartUp.h"
#include "TestHome.h"

#include <QAbstractItemModelTester>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPdfDocument>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolBar>
#include <QtTest>

#include <functional>

#include <libical/ical.h>

using namespace tavrel;
using namespace tavrel::test;

namespace {

// Notes what the screen looked like at the moment of the hand-off.
class WatchingDesktop : public RecordingDesktop
{
public:
    bool open(const QUrl& url, QString* error = nullptr) override
    {
        if (onOpen)
            onOpen();
        return RecordingDesktop::open(url, error);
    }
    std::function<void()> onOpen;
};

struct Ics
{
    QString summary;
    QDate due;
    bool dueIsDate = false;
    QDateTime start;
    int seconds = 0;
};

// The first task or event of an .ics file, read back through libical.
bool readIcs(const QString& path, icalcomponent_kind kind, Ics* out)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    icalcomponent* calendar = icalparser_parse_string(file.readAll().constData());
    if (!calendar)
        return false;
    icalcomponent* item = icalcomponent_get_first_component(calendar, kind);
    if (item) {
        out->summary = QString::fromUtf8(icalcomponent_get_summary(item));
        if (kind == ICAL_VTODO_COMPONENT) {
            const icaltimetype due = icalcomponent_get_due(item);
            out->due = QDate(due.year, due.month, due.day);
            out->dueIsDate = due.is_date;
        } else {
            const icaltimetype s = icalcomponent_get_dtstart(item);
            out->start = QDateTime(QDate(s.year, s.month, s.day), QTime(s.hour, s.minute, s.second), Qt::UTC);
            out->seconds = icaldurationtype_as_int(icalcomponent_get_duration(item));
        }
    }
    icalcomponent_free(calendar);
    return item != nullptr;
}

} // namespace

class TestFormContacts : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestHome> m_home;
    WatchingDesktop m_desktop;
    std::optional<ScopedDesktopHandOff> m_handOff;
    std::optional<ScopedClock> m_clock;
    const QDate m_today{2026, 12, 13};

    FormContacts* screen() { return ScreenRegistry::instance().screenAs<FormContacts>("FormContacts"); }
    FormCompanies* companies() { return ScreenRegistry::instance().screenAs<FormCompanies>("FormCompanies"); }

    template <typename T = QWidget> T* control(const char* name)
    {
        T* c = screen()->findChild<T*>(name);
        if (!c)
            qWarning("no control %s", name);
        return c;
    }

    Database& shared() { return *Databases::shared(); }

    qint64 addCompany(const QString& name, const QString& telephone = "0113 496 0000",
                      const QString& telefax = "0113 496 0001", const QString& person = "Ann Keller")
    {
        const bool added = shared().exec(
            "INSERT INTO TABLE01 (TEXT01, TEXT20, TEXT18, TEXT06, TEXT07, TEXT08, TEXT10, TEXT11, DATE03) "
            "VALUES (?, 'Company', ?, '12 Mill Lane', 'Unit 4', 'Leeds', ?, ?, '2024-05-02')",
            {name, person, telephone.isEmpty() ? QVariant() : QVariant(telephone),
             telefax.isEmpty() ? QVariant() : QVariant(telefax)});
        if (!added)
            qWarning("%s", qPrintable(shared().lastError()));
        return shared().scalar("SELECT max(AUTONUMBER) FROM TABLE01").toLongLong();
    }

    void addContact(qint64 company, const QVariant& first, const QVariant& last, const QVariant& eMail = {},
                    const QVariant& cellphone = {}, const QVariant& direct = {})
    {
        const QVariant full = first.toString() + ' ' + last.toString();
        QVERIFY(shared().exec("INSERT INTO TABLE03 (NUMBER01, TEXT02, TEXT03, TEXT05, TEXT04, TEXT08, TEXT11, DATE03) "
                              "VALUES (?, ?, ?, ?, ?, ?, ?, '2025-03-04')",
                              {company, first, last, eMail, cellphone, direct, full}));
    }

    QVariant stored(const QString& first, const QString& column)
    {
        return shared().scalar(QString("SELECT %1 FROM TABLE03 WHERE TEXT02 = ?").arg(column), {first});
    }

    // The company screen as the main menu opens it, then F3 there.
    void open()
    {
        QVERIFY(ScreenRegistry::instance().run("OpenCompanies"));
        QVERIFY(QTest::qWaitForWindowExposed(companies()));
        QTest::keyClick(companies()->findChild<QComboBox*>("DBComboSelect"), Qt::Key_F3);
        QVERIFY(ScreenRegistry::instance().isVisible("FormContacts"));
        QVERIFY(QTest::qWaitForWindowExposed(screen()));
    }

    QStringList listed()
    {
        QStringList names;
        QAbstractItemModel* model = control<QListView>("DBListSelect")->model();
        for (int row = 0; row < model->rowCount(); ++row)
            names << model->index(row, 0).data().toString();
        return names;
    }

    void clickContact(int row)
    {
        auto* list = control<QListView>("DBListSelect");
        const QRect rect = list->visualRect(list->model()->index(row, 0));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rect.center());
    }

    void typeInto(const char* field, const QString& text)
    {
        auto* edit = control<QLineEdit>(field);
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, text);
    }

    QString hint(const char* name) { return screen()->hints()->hintOf(control(name)); }

private slots:
    void init()
    {
        m_home = std::make_unique<TestHome>();
        QVERIFY2(m_home->isValid(), qPrintable(m_home->error()));
        m_clock.emplace(QDateTime(m_today, QTime(9, 30)));
        MessageBox::setScripted(true);
        MessageBox::clearShown();
        m_handOff.emplace(&m_desktop);
        m_desktop.opened.clear();
        m_desktop.mails.clear();
        m_desktop.failure.clear();
        m_desktop.onOpen = nullptr;
        ScreenRegistry::instance().reset();
        StartUp::registerShellScreens();
        registerCompanyScreens();
        registerContactScreens();
        QVERIFY(Databases::user()->exec("UPDATE TABLE02 SET TEXT03 = 'All Companies'"));
        for (const char* title : {"Mr", "Mrs", "Dr"})
            QVERIFY(shared().exec("INSERT INTO MT09 (TEXT01) VALUES (?)", {QString(title)}));
        for (const char* occupation : {"Purchasing", "Owner"})
            QVERIFY(shared().exec("INSERT INTO MT05 (TEXT01) VALUES (?)", {QString(occupation)}));
    }

    void cleanup()
    {
        ScreenRegistry::instance().reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        Databases::closeAll();
        m_handOff.reset();
        m_clock.reset();
        m_home.reset();
    }

    void listsTheCompanysContactsByFirstName()
    {
        const qint64 acme = addCompany("Acme Ltd");
        const qint64 birch = addCompany("Birch Foods");
        addContact(acme, "bob", "Marsh");
        addContact(acme, "Anna", "Smith");
        addContact(acme, "John", QVariant()); // no last name
        addContact(birch, "Carla", "Dubois");
        open();
        QAbstractItemModelTester tester(control<QListView>("DBListSelect")->model(),
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        QCOMPARE(listed(), QStringList({"Anna Smith", "bob Marsh", "John "}));
        QCOMPARE(screen()->companyKey(), acme);
        QCOMPARE(screen()->firstName(), QString("Anna"));
        QCOMPARE(control<QListView>("DBListSelect")->currentIndex().row(), 0);
        QCOMPARE(control<QLineEdit>("TEXT03")->text(), QString("Smith"));
        screen()->refreshDerived();
        QCOMPARE(screen()->windowTitle(), QString("Contacts - Acme Ltd"));
        QCOMPARE(control<QLabel>("LabelEntered")->text(),
                 "Anna Smith was Entered on " + DateText::toDisplay(QDate(2025, 3, 4)));
        QVERIFY(control<QLabel>("LabelDateandTime")->text().endsWith("09:30:00"));
        // The screen opens locked, with the company screen hidden.
        QVERIFY(!screen()->isEditing());
        QVERIFY(control<QLineEdit>("TEXT02")->isReadOnly());
        QVERIFY(!control<QToolBar>("Toolbar1")->isVisible());
        QVERIFY(!companies()->isVisible());
        QVERIFY(control<QComboBox>("DBComboSelect")->hasFocus());
        QCOMPARE(control<QComboBox>("DBComboSelect")->currentText(), QString("Acme Ltd"));
        // The manual opens at the contacts chapter.
        QCOMPARE(FormHelp::pageForVisibleScreens(), 23);

        clickContact(2);
        QCOMPARE(screen()->firstName(), QString("John"));
        QCOMPARE(screen()->lastName(), QString());
        QVERIFY(MessageBox::shownTexts().isEmpty());
    }

    void companyWithoutContacts()
    {
        const qint64 acme = addCompany("Acme Ltd");
        const qint64 birch = addCompany("Birch Foods");
        addContact(birch, "Carla", "Dubois");
        Q_UNUSED(acme);
        open();
        QCOMPARE(listed(), QStringList());
        QSignalSpy errors(screen()->contacts(), &RecordSet::errorOccurred);
        for (int tick = 0; tick < 3; ++tick)
            screen()->refreshDerived();
        QCOMPARE(errors.count(), 0);
        QCOMPARE(control<QLabel>("LabelEntered")->text(), QString());
        QVERIFY(!control("OptionDial1")->isVisible());
        QVERIFY(!control("OptionDial2")->isVisible());

        MessageBox::setNextAnswer(MessageBox::Yes);
        QTest::mouseClick(control<QPushButton>("CommandDelete"), Qt::LeftButton);
        QCOMPARE(MessageBox::shownTexts(), QStringList({"Are you sure you want to delete  ?"}));
        QCOMPARE(shared().scalar("SELECT count(*) FROM TABLE03").toInt(), 1);
        QCOMPARE(errors.count(), 0);
    }

    void emptyDatabaseShowsAnEmptyDisabledScreen()
    {
        QSignalSpy end(&ProgramEnd::instance(), &ProgramEnd::requested);
        open();
        QCOMPARE(MessageBox::shownTexts(),
                 QStringList({"There is no company yet. Enter a company on the company screen first."}));
        QCOMPARE(end.count(), 0);
        QVERIFY(screen()->isVisible());
        QCOMPARE(listed(), QStringList());
        for (const char* name : {"Frame1", "CommandNew", "CommandEdit", "CommandDelete", "FrameActivities"})
            QVERIFY2(!control(name)->isEnabled(), name);
        QVERIFY(control("CommandExit")->isEnabled());
        QVERIFY(control("CommandF2")->isEnabled());
        // New is refused however it is reached: no contact without a company.
        QTest::keyClick(screen(), Qt::Key_N, Qt::AltModifier);
        QMetaObject::invokeMethod(control<QPushButton>("CommandNew"), "clicked", Q_ARG(bool, false));
        screen()->refreshDerived();
        QCOMPARE(shared().scalar("SELECT count(*) FROM TABLE03").toInt(), 0);
        QVERIFY(screen()->close());
        QCOMPARE(shared().scalar("SELECT count(*) FROM TABLE03").toInt(), 0);
        QCOMPARE(end.count(), 0);
    }

    void aCompanyJustEnteredGetsItsContacts()
    {
        open(); // empty database
        MessageBox::clearShown();
        QTest::keyClick(screen(), Qt::Key_F2);
        QTest::mouseClick(companies()->findChild<QPushButton*>("CommandNew"), Qt::LeftButton);
        companies()->findChild<QLineEdit*>("TEXT01")->setText("Zenith Packaging");
        QTest::keyClick(companies()->findChild<QLineEdit*>("TEXT01"), Qt::Key_F3);
        QVERIFY(MessageBox::shownTexts().isEmpty());
        const qint64 zenith =
            shared().scalar("SELECT AUTONUMBER FROM TABLE01 WHERE TEXT01 = 'Zenith Packaging'").toLongLong();
        QVERIFY(zenith > 0);
        QCOMPARE(screen()->companyKey(), zenith);
        QVERIFY(control("CommandNew")->isEnabled());
    }

    void pickingCompanies()
    {
        const qint64 first = addCompany("Acme Ltd");
        const qint64 second = addCompany("Acme Ltd");
        const qint64 birch = addCompany("Birch Foods");
        addContact(first, "Anna", "Smith");
        addContact(second, "Ben", "Taylor");
        addContact(birch, "Carla", "Dubois");
        open();
        QCOMPARE(listed(), QStringList({"Anna Smith"}));
        auto* picker = control<QComboBox>("DBComboSelect");
        QCOMPARE(picker->count(), 3);

        // The second of two companies with one name, picked from the list.
        picker->showPopup();
        QAbstractItemView* popup = picker->view();
        QVERIFY(QTest::qWaitForWindowExposed(popup->window()));
        QTest::mouseClick(popup->viewport(), Qt::LeftButton, {},
                          popup->visualRect(popup->model()->index(1, 0)).center());
        QTRY_COMPARE(companies()->companyKey(), second);
        QCOMPARE(screen()->companyKey(), second);
        QCOMPARE(listed(), QStringList({"Ben Taylor"}));
        screen()->refreshDerived();
        QCOMPARE(screen()->windowTitle(), QString("Contacts - Acme Ltd"));

        // Typed text and Enter, as on the company screen.
        picker->setFocus();
        picker->lineEdit()->selectAll();
        QTest::keyClicks(picker, "bir");
        QCOMPARE(picker->lineEdit()->text(), QString("Birch Foods"));
        QTest::keyClick(picker, Qt::Key_Return);
        QCOMPARE(companies()->companyName(), QString("Birch Foods"));
        QCOMPARE(listed(), QStringList({"Carla Dubois"}));
        QVERIFY(MessageBox::shownTexts().isEmpty());
    }

    void pickerListsTheSalesPersonsCompanies()
    {
        addCompany("Acme Ltd", "1", "2", "Dana O'Neil");
        addCompany("Birch Foods", "1", "2", "Ann Keller");
        addCompany("Cobalt Mining", "1", "2", "Dana O'Neil");
        QVERIFY(Databases::user()->exec("UPDATE TABLE02 SET TEXT03 = ?", {QString("Dana O'Neil")}));
        open();
        auto* picker = control<QComboBox>("DBComboSelect");
        QCOMPARE(picker->count(), 2);
        QCOMPARE(picker->itemText(1), QString("Cobalt Mining"));
        QVERIFY(MessageBox::shownTexts().isEmpty());
    }

    void eMailCommandWithoutAnAddress()
    {
        const qint64 acme = addCompany("Acme Ltd");
        addContact(acme, "Anna", "Smith");
        addContact(acme, "Ben", "Taylor", "ben.taylor@example.com");
        open();
        auto* eMail = control<QPushButton>("CommandEMail");
        QVERIFY(eMail->isEnabled());
        QTest::mouseClick(eMail, Qt::LeftButton);
        QCOMPARE(MessageBox::shownTexts(), QStringList({"Anna Smith does not have an e-mail address."}));
        QVERIFY(m_desktop.mails.isEmpty());
        // The composer is not part of the program yet: a contact with an
        // address has nothing to open.
        clickContact(1);
        QVERIFY(!eMail->isEnabled());
        QVERIFY(!control("CommandFax")->isEnabled());
        QVERIFY(!control("CommandLetter")->isEnabled());
        QVERIFY(!control("CommandReport")->isEnabled());
    }

    void newContactTakesTheCompanysNumbers_data()
    {
        QTest::addColumn<QString>("telephone");
        QTest::addColumn<QString>("telefax");
        QTest::newRow("both") << "0113 496 0000"
                              << "0113 496 0001";
        QTest::newRow("telephone only") << "0113 496 0000"
                                        << "";
        QTest::newRow("telefax only") << ""
                                      << "0113 496 0001";
        QTest::newRow("neither") << ""
                                 << "";
    }

    void newContactTakesTheCompanysNumbers()
    {
        QFETCH(QString, telephone);
        QFETCH(QString, telefax);
        const qint64 acme = addCompany("Acme Ltd", telephone, telefax);
        addContact(acme, "Anna", "Smith", {}, {}, "0113 496 0999");
        open();
        QTest::mouseClick(control<QPushButton>("CommandNew"), Qt::LeftButton);
        QVERIFY(screen()->isEditing());
        QVERIFY(screen()->contacts()->isNewRow());
        QCOMPARE(control<QLabel>("LabelEntered")->text(), "  was entered on " + DateText::toDisplay(m_today));
        QCOMPARE(control<QLineEdit>("TEXT08")->text(), telephone);
        QCOMPARE(control<QLineEdit>("TEXT09")->text(), telefax);
        QCOMPARE(control<QListView>("DBListSelect")->currentIndex().row(), 1);
        QVERIFY(control<QLineEdit>("TEXT02")->hasFocus());
        QTest::keyClicks(control<QLineEdit>("TEXT02"), "Zoe");
        typeInto("TEXT03", "Adams");
        QCOMPARE(listed().last(), QString("Zoe Adams"));
        // Stored at the next move.
        QCOMPARE(stored("Zoe", "count(*)").toInt(), 0);
        clickContact(0);
        QCOMPARE(screen()->firstName(), QString("Anna"));
        QCOMPARE(stored("Zoe", "NUMBER01").toLongLong(), acme);
        QCOMPARE(stored("Zoe", "TEXT11").toString(), QString("Zoe Adams"));
        QCOMPARE(stored("Zoe", "DATE03").toString(), QString("2026-12-13"));
        // A number the company does not have stays empty (no blank text).
        QCOMPARE(stored("Zoe", "IFNULL(TEXT08, 'none')").toString(), telephone.isEmpty() ? "none" : telephone);
        QCOMPARE(stored("Zoe", "IFNULL(TEXT09, 'none')").toString(), telefax.isEmpty() ? "none" : telefax);
        QCOMPARE(listed(), QStringList({"Anna Smith", "Zoe Adams"}));
    }

    void fullNameIsStoredAtTheNextMoveAndBrowsingWritesNothing()
    {
        const qint64 acme = addCompany("Acme Ltd");
        addContact(acme, "Anna", "Smith", {}, "07700 900123");
        addContact(acme, "Ben", "Taylor");
        addContact(acme, "John", QVariant());
        QString error;
        QVERIFY2(Replication::makeReplicable(shared(), &error), qPrintable(error));
        auto changes = [this] { return shared().scalar("SELECT seq FROM _sync_state").toLongLong(); };
        const qint64 before = changes();
        open();
        auto* list = control<QListView>("DBListSelect");
        list->setFocus();
        for (int row = 0; row < 3; ++row) {
            screen()->refreshDerived();
            QTest::keyClick(list, Qt::Key_Down);
        }
        QCOMPARE(screen()->firstName(), QString("John"));
        QCOMPARE(control<QLineEdit>("TextFullName")->text(), QString("John "));
        QTest::keyClick(list, Qt::Key_Home);
        QVERIFY(screen()->Load(nullptr));
        QCOMPARE(changes(), before);

        QTest::mouseClick(control<QPushButton>("CommandEdit"), Qt::LeftButton);
        auto* first = control<QLineEdit>("TEXT02");
        first->setFocus();
        first->end(false);
        QTest::keyClicks(first, "bel");
        QCOMPARE(control<QLineEdit>("TextFullName")->text(), QString("Annabel Smith"));
        QCOMPARE(listed().first(), QString("Annabel Smith"));
        QCOMPARE(stored("Annabel", "count(*)").toInt(), 0);
        QCOMPARE(changes(), before);
        // Locking keeps the lock for the next contact; moving stores the row.
        QTest::mouseClick(control<QPushButton>("CommandEdit"), Qt::LeftButton);
        clickContact(1);
        QVERIFY(!screen()->isEditing());
        QCOMPARE(stored("Annabel", "TEXT11").toString(), QString("Annabel Smith"));
        QVERIFY(changes() > before);
    }

    void editLockAndPickLists()
    {
        const qint64 acme = addCompany("Acme Ltd");
        addContact(acme, "Anna", "Smith");
        addContact(acme, "Ben", "Taylor");
        open();
        auto* frame = control<QGroupBox>("Frame1");
        const QColor locked = frame->palette().color(QPalette::Window);
        QVERIFY(!control("DBCombo05")->isVisible());
        QCOMPARE(hint("CommandEdit"), QString("Edit information."));
        QTest::mouseClick(control<QPushButton>("CommandEdit"), Qt::LeftButton);
        QVERIFY(frame->palette().color(QPalette::Window) != locked);
        QVERIFY(control<QToolBar>("Toolbar1")->isVisible());
        QVERIFY(control("DBCombo05")->isVisible());
        QVERIFY(control("DBCombo09")->isVisible());
        QVERIFY(!control("TEXT01")->isVisible());
        QVERIFY(!control("TEXT06")->isVisible());
        QCOMPARE(hint("CommandEdit"), QString("Lock the controls when finished editing."));
        auto* titles = control<QComboBox>("DBCombo05");
        QCOMPARE(titles->count(), 3);
        titles->setCurrentIndex(titles->findText("Dr"));
        emit titles->activated(titles->currentIndex());
        auto* occupations = control<QComboBox>("DBCombo09");
        occupations->setCurrentIndex(occupations->findText("Owner"));
        emit occupations->activated(occupations->currentIndex());
        QCOMPARE(control<QLineEdit>("TEXT01")->text(), QString("Dr"));
        clickContact(1);
        // The lock belongs to the screen; the pick lists show the new contact.
        QVERIFY(screen()->isEditing());
        QCOMPARE(titles->currentIndex(), -1);
        QCOMPARE(stored("Anna", "TEXT01 || '/' || TEXT06").toString(), QString("Dr/Owner"));
        QTest::mouseClick(control<QPushButton>("CommandEdit"), Qt::LeftButton);
        QCOMPARE(frame->palette().color(QPalette::Window), locked);
        QVERIFY(control("TEXT01")->isVisible());
        QVERIFY(!control("DBCombo05")->isVisible());
    }

    void deleteAsksFirst()
    {
        const qint64 acme = addCompany("Acme Ltd");
        addContact(acme, "Anna", "Smith");
        addContact(acme, "Ben", "Taylor");
        open();
        MessageBox::setNextAnswer(MessageBox::No);
        QTest::mouseClick(control<QPushButton>("CommandDelete"), Qt::LeftButton);
        QCOMPARE(MessageBox::lastText(), QString("Are you sure you want to delete Anna Smith?"));
        QCOMPARE(listed().size(), 2);
        MessageBox::setNextAnswer(MessageBox::Yes);
        QTest::mouseClick(control<QPushButton>("CommandDelete"), Qt::LeftButton);
        // Nothing but the two questions: the list's own reaction to the
        // removal moves no row.
        QCOMPARE(MessageBox::shownTexts().size(), 2);
        QCOMPARE(listed(), QStringList({"Ben Taylor"}));
        QCOMPARE(stored("Anna", "count(*)").toInt(), 0);
        QCOMPARE(screen()->firstName(), QString("Ben"));
    }

    void autodialShowsTheNumbers()
    {
        const qint64 acme = addCompany("Acme Ltd");
        addContact(acme, "Anna", "Smith", {}, "07700 900123", {});
        addContact(acme, "Ben", "Taylor", {}, {}, "0113 496 0555");
        addContact(acme, "Carla", "Dubois");
        open();
        auto* cell = control<QRadioButton>("OptionDial1");
        auto* direct = control<QRadioButton>("OptionDial2");
        QVERIFY(cell->isVisible());
        QCOMPARE(cell->text(), QString("07700 900123"));
        QVERIFY(!direct->isVisible());
        QCOMPARE(hint("OptionDial1"), QString("Dial 07700 900123, using your modem."));
        clickContact(1);
        QVERIFY(!cell->isVisible());
        QVERIFY(direct->isVisible());
        QCOMPARE(direct->text(), QString("0113 496 0555"));
        clickContact(2);
        QVERIFY(!cell->isVisible());
        QVERIFY(!direct->isVisible());
        QVERIFY(control("CommandTel")->isVisible());
        QVERIFY(control("CommandCel")->isVisible());
    }

    void hintsNameTheContactAndCompany()
    {
        const qint64 acme = addCompany("Acme Ltd");
        addContact(acme, "Anna", "Smith");
        open();
        QCOMPARE(hint("CommandDelete"), QString("Delete Anna Smith."));
        QCOMPARE(hint("CommandReport"), QString("Write a call report related to Acme Ltd."));
        QCOMPARE(hint("TEXT08"), QString("Enter Anna Smith's direct telephone number if it differs from Acme Ltd's "
                                         "telephone number."));
        QCOMPARE(hint("DBCombo09"), QString("Select Anna Smith's occupation or function at Acme Ltd."));
        QCOMPARE(hint("CommandExit"), QString("Exit and close the program."));
        QCOMPARE(control("CommandExit")->toolTip(), QString("Exit Application"));
        QCOMPARE(control("CommandAppointment")->toolTip(), QString("Appointment"));
    }

    void taskAndAppointmentGoToTheCalendar()
    {
        const qint64 acme = addCompany("Acme Ltd");
        addContact(acme, "Anna", "Smith", {}, "07700 900123", "0113 496 0555");
        open();
        bool loadingShown = false, busyShown = false;
        m_desktop.onOpen = [&] {
            loadingShown = control("LabelLoad")->isVisible() && control("ImageOutlook")->isVisible();
            busyShown = QApplication::overrideCursor() && QApplication::overrideCursor()->shape() == Qt::WaitCursor;
        };
        QTest::mouseClick(control<QPushButton>("CommandTask"), Qt::LeftButton);
        QVERIFY(loadingShown);
        QVERIFY(busyShown);
        QVERIFY(!control("LabelLoad")->isVisible());
        QVERIFY(!QApplication::overrideCursor());
        QCOMPARE(control<QLabel>("LabelLoad")->text(), QString("Loading MS-Outlook..."));
        QCOMPARE(m_desktop.opened.size(), 1);
        const QString taskPath = m_desktop.opened.first().toLocalFile();
        QVERIFY(taskPath.startsWith(HomeFolder::filePath("Mail/Tasks/")));
        Ics task;
        QVERIFY(readIcs(taskPath, ICAL_VTODO_COMPONENT, &task));
        QCOMPARE(task.summary, QString("Anna Smith Acme Ltd 12 Mill Lane Leeds 0113 496 0555 07700 900123"));
        QCOMPARE(task.due, m_today);
        QVERIFY(task.dueIsDate);
        // A task leaves the company's note alone.
        QCOMPARE(companies()->findChild<QLineEdit*>("TextAppointment")->text(), QString());

        loadingShown = false;
        QTest::mouseClick(control<QPushButton>("CommandAppointment"), Qt::LeftButton);
        QVERIFY(loadingShown);
        QCOMPARE(m_desktop.opened.size(), 2);
        const QString eventPath = m_desktop.opened.last().toLocalFile();
        QVERIFY(eventPath.startsWith(HomeFolder::filePath("Mail/Calendar/")));
        Ics event;
        QVERIFY(readIcs(eventPath, ICAL_VEVENT_COMPONENT, &event));
        QCOMPARE(event.summary, QString("Anna Smith Acme Ltd 12 Mill Lane Unit 4 Leeds 0113 496 0555 07700 900123"));
        QCOMPARE(event.seconds, 60 * 60);
        QCOMPARE(event.start, QDateTime(m_today, QTime(10, 0)).toUTC());
        QVERIFY(MessageBox::shownTexts().isEmpty());

        // The note is the company screen's, green, and stored with the company.
        QCOMPARE(companies()->findChild<QLineEdit*>("TextAppointment")->text(),
                 QString("A new appointment has been made."));
        companies()->refreshDerived();
        QVERIFY(companies()->findChild<QLineEdit*>("TextAppointment")->styleSheet().contains("green"));
        QVERIFY(companies()->companies()->refresh());
        QCOMPARE(shared().scalar("SELECT TEXT21 FROM TABLE01 WHERE AUTONUMBER = ?", {acme}).toString(),
                 QString("A new appointment has been made."));
    }

    void failedHandOffChangesNothing_data()
    {
        QTest::addColumn<bool>("appointment");
        QTest::newRow("task") << false;
        QTest::newRow("appointment") << true;
    }

    void failedHandOffChangesNothing()
    {
        QFETCH(bool, appointment);
        const qint64 acme = addCompany("Acme Ltd");
        addContact(acme, "Anna", "Smith");
        open();
        m_desktop.failure = "Acme.ics could not be opened: xdg-open reports that no application is set up for it.";
        QTest::mouseClick(control<QPushButton>(appointment ? "CommandAppointment" : "CommandTask"), Qt::LeftButton);
        QCOMPARE(MessageBox::shownTexts(), QStringList({m_desktop.failure}));
        QVERIFY(!control("LabelLoad")->isVisible());
        QVERIFY(!control("ImageOutlook")->isVisible());
        QVERIFY(!QApplication::overrideCursor());
        QVERIFY(!companies()->companies()->hasPendingEdits());
        QVERIFY(companies()->companies()->refresh());
        QCOMPARE(shared().scalar("SELECT TEXT21 IS NULL FROM TABLE01 WHERE AUTONUMBER = ?", {acme}).toInt(), 1);
    }

    void printsInLandscape()
    {
        const qint64 acme = addCompany("Acme Ltd");
        addContact(acme, "Anna", "Smith");
        open();
        const QString pdf = m_home->file("Temp/contacts.pdf");
        ScreenPrinter::setNextPdfFile(pdf);
        QTest::mouseClick(control<QPushButton>("CommandPrint"), Qt::LeftButton);
        QPdfDocument document;
        QCOMPARE(document.load(pdf), QPdfDocument::Error::None);
        QCOMPARE(document.pageCount(), 1);
        const QSizeF page = document.pagePointSize(0);
        QVERIFY2(page.width() > page.height(), "printed in landscape");
    }

    void f2ReturnsToTheCompanyAndStoresEdits()
    {
        const qint64 acme = addCompany("Acme Ltd");
        addContact(acme, "Anna", "Smith");
        open();
        QTest::mouseClick(control<QPushButton>("CommandEdit"), Qt::LeftButton);
        typeInto("TEXT07", "Head of Purchasing");
        QTest::keyClick(control<QLineEdit>("TEXT07"), Qt::Key_F2);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(companies()->isVisible());
        QVERIFY(!ScreenRegistry::instance().isLoaded("FormContacts"));
        QCOMPARE(stored("Anna", "TEXT07").toString(), QString("Head of Purchasing"));
    }

    void subjects_data()
    {
        QTest::addColumn<QStringList>("parts"); // first, last, cell, direct, company, street, street 2, city
        QTest::addColumn<QString>("task");
        QTest::addColumn<QString>("appointment");
        QTest::newRow("all") << QStringList{"Anna", "Smith", "07700", "0113", "Acme", "Mill Lane", "Unit 4", "Leeds"}
                             << "Anna Smith Acme Mill Lane Leeds 0113 07700"
                             << "Anna Smith Acme Mill Lane Unit 4 Leeds 0113 07700";
        QTest::newRow("gaps") << QStringList{"", "Smith", "", "0113", "Acme", "", "", "Leeds"}
                              << "Smith Acme Leeds 0113"
                              << "Smith Acme Leeds 0113";
    }

    void subjects()
    {
        QFETCH(QStringList, parts);
        QFETCH(QString, task);
        QFETCH(QString, appointment);
        const ContactParty p{parts[0], parts[1], parts[2], parts[3], parts[4], parts[5], parts[6], parts[7]};
        QCOMPARE(ContactTexts::taskSubject(p), task);
        QCOMPARE(ContactTexts::appointmentSubject(p), appointment);
    }

    void screenshotsForReview()
    {
        const QString folder = qEnvironmentVariable("TAVREL_SCREENSHOTS");
        if (folder.isEmpty())
            QSKIP("set TAVREL_SCREENSHOTS to a folder to keep screenshots");
        const qint64 acme = addCompany("Northwind Logistics Ltd");
        addContact(acme, "Anna", "Smith", "anna.smith@northwind.example", "07700 900123", "0113 496 0555");
        addContact(acme, "Ben", "Taylor");
        open();
        screen()->refreshDerived();
        screen()->grab().save(folder + "/contacts-locked.png");
        QTest::mouseClick(control<QPushButton>("CommandEdit"), Qt::LeftButton);
        screen()->grab().save(folder + "/contacts-editing.png");
    }
};

QTEST_MAIN(TestFormContacts)
#include "tst_formcontacts.moc"
