// The contact screen as a user drives it, on the company screen's current
// company, with the database checked afterwards.
#include "ContactScreenFixture.h"
#include "activities/ActivitiesModule.h"

using namespace tavrel;
using namespace tavrel::test;

// Counts the times a widget is shown.
class WatchShow : public QObject
{
public:
    // Installs itself as an event filter on the watched widget; count is not owned and must
    // outlive this object. Destroying this object stops the counting.
    WatchShow(QWidget* watched, int* count) : m_count(count) { watched->installEventFilter(this); }
    // Counts Show events but swallows none: the base implementation returns false, so the widget
    // still shows as usual.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show)
            ++*m_count;
        return QObject::eventFilter(watched, event);
    }

private:
    int* m_count;
};

// The fixture is inherited privately (the default for a class) and gives every test its screen,
// controls and database helpers.
class TestFormContacts : public QObject, ContactScreenFixture
{
    Q_OBJECT

private slots:
    // Each test function starts from its own fixture and tears it down afterwards.
    void init() { setUp(); }
    void cleanup() { tearDown(); }

    // Two companies, so the list must hold only the contacts of the company opened.
    void listsTheCompanysContactsByFirstName()
    {
        const qint64 acme = addCompany("Acme Ltd");
        const qint64 birch = addCompany("Birch Foods");
        addContact(acme, "bob", "Marsh");
        addContact(acme, "Anna", "Smith");
        addContact(acme, "John", QVariant()); // no last name
        addContact(birch, "Carla", "Dubois");
        open();
        // Checks the list model's consistency for as long as the tester lives, reporting any
        // breach as a test failure.
        QAbstractItemModelTester tester(control<QListView>("DBListSelect")->model(),
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        // Sorting ignores case: lowercase "bob" falls between "Anna" and "John", where plain byte
        // order would put it last; a missing last name leaves the trailing space of "John ".
        QCOMPARE(listed(), QStringList({"Anna Smith", "bob Marsh", "John "}));
        QCOMPARE(screen()->companyKey(), acme);
        QCOMPARE(screen()->firstName(), QString("Anna"));
        QCOMPARE(control<QListView>("DBListSelect")->currentIndex().row(), 0);
        QCOMPARE(control<QLineEdit>("TEXT03")->text(), QString("Smith"));
        // The title and labels are derived texts, refreshed here before they are checked.
        screen()->refreshDerived();
        QCOMPARE(screen()->windowTitle(), QString("Contacts - Acme Ltd"));
        // The entered date and time come from the contact row the fixture wrote.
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

        // The third row has a NULL last name, which reads back as an empty string and raises no
        // box.
        clickContact(2);
        QCOMPARE(screen()->firstName(), QString("John"));
        QCOMPARE(screen()->lastName(), QString());
        QVERIFY(MessageBox::shownTexts().isEmpty());
    }

    // The key of the screen already shown leaves it as it is: no reload to
    // the first contact.
    void f3OnTheContactsKeepsTheContactShown()
    {
        const qint64 acme = addCompany("Acme Ltd");
        addContact(acme, "Anna", "Smith");
        addContact(acme, "bob", "Marsh");
        open();
        clickContact(1);
        QCOMPARE(screen()->firstName(), QString("bob"));
        QWidget* before = screen();
        // F3 goes to whichever widget has focus, or to the screen if none does.
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : screen(), Qt::Key_F3);
        // Same widget, still visible, with the same contact and list row current: F3 on the
        // contacts did not rebuild or reload them.
        QCOMPARE(screen(), before);
        QVERIFY(screen()->isVisible());
        QCOMPARE(screen()->firstName(), QString("bob"));
        QCOMPARE(control<QListView>("DBListSelect")->currentIndex().row(), 1);
    }

    void companyWithoutContacts()
    {
        const qint64 acme = addCompany("Acme Ltd");
        const qint64 birch = addCompany("Birch Foods");
        addContact(birch, "Carla", "Dubois");
        // Only its place as the company opened matters; its key is never used.
        Q_UNUSED(acme);
        open();
        QCOMPARE(listed(), QStringList());
        // An empty record set must raise no error through repeated refreshes.
        QSignalSpy errors(screen()->contacts(), &RecordSet::errorOccurred);
        for (int tick = 0; tick < 3; ++tick)
            screen()->refreshDerived();
        QCOMPARE(errors.count(), 0);
        QCOMPARE(control<QLabel>("LabelEntered")->text(), QString());
        QVERIFY(!control("OptionDial1")->isVisible());
        QVERIFY(!control("OptionDial2")->isVisible());

        // Deleting with no contact still asks, with an empty name between the two spaces; even
        // answered Yes, it leaves the other company's contact in place, so the count stays 1.
        m_boxes->expect(MessageBox::Yes);
        QTest::mouseClick(control<QPushButton>("CommandDelete"), Qt::LeftButton);
        QCOMPARE(MessageBox::shownTexts(), QStringList({"Are you sure you want to delete  ?"}));
        QCOMPARE(shared().scalar("SELECT count(*) FROM TABLE03").toInt(), 1);
        QCOMPARE(errors.count(), 0);
    }

    void emptyDatabaseShowsAnEmptyDisabledScreen()
    {
        // The empty database must not make the program end.
        QSignalSpy end(&ProgramEnd::instance(), &ProgramEnd::requested);
        open();
        QCOMPARE(MessageBox::shownTexts(),
                 QStringList({"There is no company yet. Enter a company on the company screen first."}));
        QCOMPARE(end.count(), 0);
        QVERIFY(screen()->isVisible());
        QCOMPARE(listed(), QStringList());
        // The name of the control is the failure message, so a failure says which one is enabled.
        for (const char* name : {"Frame1", "CommandNew", "CommandEdit", "CommandDelete", "FrameActivities"})
            QVERIFY2(!control(name)->isEnabled(), name);
        QVERIFY(control("CommandExit")->isEnabled());
        QVERIFY(control("CommandF2")->isEnabled());
        // New is refused however it is reached: no contact without a company.
        QTest::keyClick(screen(), Qt::Key_N, Qt::AltModifier);
        QMetaObject::invokeMethod(control<QPushButton>("CommandNew"), "clicked", Q_ARG(bool, false));
        screen()->refreshDerived();
        QCOMPARE(shared().scalar("SELECT count(*) FROM TABLE03").toInt(), 0);
        // Closing is allowed even though the screen holds nothing.
        QVERIFY(screen()->close());
        QCOMPARE(shared().scalar("SELECT count(*) FROM TABLE03").toInt(), 0);
        QCOMPARE(end.count(), 0);
    }

    void aCompanyJustEnteredGetsItsContacts()
    {
        open(); // empty database
        MessageBox::clearShown();
        // F2 to the company screen, New there, a name typed, then F3 back to the contacts.
        QTest::keyClick(screen(), Qt::Key_F2);
        QTest::mouseClick(companies()->findChild<QPushButton*>("CommandNew"), Qt::LeftButton);
        companies()->findChild<QLineEdit*>("TEXT01")->setText("Zenith Packaging");
        QTest::keyClick(companies()->findChild<QLineEdit*>("TEXT01"), Qt::Key_F3);
        QVERIFY(MessageBox::shownTexts().isEmpty());
        // Read back from the database, so the check does not rest on what either screen believes
        // its key to be.
        const qint64 zenith =
            shared().scalar("SELECT AUTONUMBER FROM TABLE01 WHERE TEXT01 = 'Zenith Packaging'").toLongLong();
        QVERIFY(zenith > 0);
        QCOMPARE(screen()->companyKey(), zenith);
        // New is enabled again once a company exists.
        QVERIFY(control("CommandNew")->isEnabled());
    }

    void pickingCompanies()
    {
        // Two companies share one name, so the pick below must go by key, not by name.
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
        // The popup must be exposed before its row can be clicked.
        QVERIFY(QTest::qWaitForWindowExposed(popup->window()));
        QTest::mouseClick(popup->viewport(), Qt::LeftButton, {},
                          popup->visualRect(popup->model()->index(1, 0)).center());
        // Polled because the pick takes effect through events after the click; the company screen
        // follows the choice, and the title keeps the shared name.
        QTRY_COMPARE(companies()->companyKey(), second);
        QCOMPARE(screen()->companyKey(), second);
        QCOMPARE(listed(), QStringList({"Ben Taylor"}));
        screen()->refreshDerived();
        QCOMPARE(screen()->windowTitle(), QString("Contacts - Acme Ltd"));

        // Typed text and Enter, as on the company screen.
        picker->setFocus();
        // Typed letters replace the selected text and are completed to the full company name;
        // Return then picks it, and the company screen follows.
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
        // Sets TEXT03 on every TABLE02 row to the name two of the companies share, bound as a
        // parameter so the apostrophe needs no quoting; the picker then holds only those two
        // companies.
        QVERIFY(Databases::user()->exec("UPDATE TABLE02 SET TEXT03 = ?", {QString("Dana O'Neil")}));
        open();
        auto* picker = control<QComboBox>("DBComboSelect");
        QCOMPARE(picker->count(), 2);
        QCOMPARE(picker->itemText(1), QString("Cobalt Mining"));
        QVERIFY(MessageBox::shownTexts().isEmpty());
    }

    // Each row gives which of the company's two numbers exist, so a new contact is checked with
    // both, one or neither.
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
        // An existing contact with a number of its own, distinct from the company's, so the new
        // contact must take the company's numbers and not those of a contact.
        addContact(acme, "Anna", "Smith", {}, {}, "0113 496 0999");
        open();
        // New opens editing on a new row placed after the existing contact, with an empty name in
        // the entered label, the company's numbers filled in and the first-name field focused.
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
        // The new row holds the company key and the full name built from the two fields typed.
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
        // Makes the database track its changes, so the seq counter below rises on any write.
        QVERIFY2(Replication::makeReplicable(shared(), &error), qPrintable(error));
        auto changes = [this] { return shared().scalar("SELECT seq FROM _sync_state").toLongLong(); };
        const qint64 before = changes();
        open();
        auto* list = control<QListView>("DBListSelect");
        list->setFocus();
        // Three Down presses, each after a refresh, reach the third contact, whose missing last
        // name leaves a trailing space in the full name.
        for (int row = 0; row < 3; ++row) {
            screen()->refreshDerived();
            QTest::keyClick(list, Qt::Key_Down);
        }
        QCOMPARE(screen()->firstName(), QString("John"));
        QCOMPARE(control<QLineEdit>("TextFullName")->text(), QString("John "));
        QTest::keyClick(list, Qt::Key_Home);
        // Moving home and reloading must leave the change counter where it was: browsing writes
        // nothing.
        QVERIFY(screen()->Load(nullptr));
        QCOMPARE(changes(), before);

        // Appending to the first name updates the full name and the list at once, but nothing is
        // stored and the counter stays put until the row is left.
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

    // Each log button says which number it logs; a dial option that cannot
    // dial does not offer to.
    void logButtonsAndDialOptionsSayWhatTheyDo()
    {
        const qint64 acme = addCompany("Acme Ltd");
        // One contact with both a cellphone and a direct number, so each button's hint can name
        // its own number.
        addContact(acme, "Anna", "Smith", {}, "082 555 0101", "011 555 0102");
        open();
        QCOMPARE(control<QPushButton>("CommandCel")->text(), QString("Log Cell"));
        QCOMPARE(control<QPushButton>("CommandTel")->text(), QString("Log Direct"));
        QCOMPARE(hint("CommandCel"),
                 QString("Log a call to Anna Smith's cellphone (082 555 0101) in the telephone log."));
        QCOMPARE(hint("CommandTel"),
                 QString("Log a call to Anna Smith's direct line (011 555 0102) in the telephone log."));
    }

    void editLockAndPickLists()
    {
        const qint64 acme = addCompany("Acme Ltd");
        addContact(acme, "Anna", "Smith");
        addContact(acme, "Ben", "Taylor");
        open();
        auto* frame = control<QGroupBox>("Frame1");
        // The locked colour is kept to show editing changes it and locking restores it.
        const QColor locked = frame->palette().color(QPalette::Window);
        QVERIFY(!control("DBCombo05")->isVisible());
        QCOMPARE(hint("CommandEdit"), QString("Edit information."));
        // The hint shown follows the click while the mouse stays on Edit.
        auto* label = control<QLabel>("LabelHelp");
        QTest::mouseMove(control<QPushButton>("CommandEdit"));
        QTRY_COMPARE(label->text(), QString("Edit information."));
        // The hint is polled because the label follows through events, not as the click returns.
        QTest::mouseClick(control<QPushButton>("CommandEdit"), Qt::LeftButton);
        QTRY_COMPARE(label->text(), QString("Lock the controls when finished editing."));
        QVERIFY(frame->palette().color(QPalette::Window) != locked);
        QVERIFY(control<QToolBar>("Toolbar1")->isVisible());
        // While editing, the title and occupation pick lists replace the TEXT01 and TEXT06 fields.
        QVERIFY(control("DBCombo05")->isVisible());
        QVERIFY(control("DBCombo09")->isVisible());
        QVERIFY(!control("TEXT01")->isVisible());
        QVERIFY(!control("TEXT06")->isVisible());
        QCOMPARE(hint("CommandEdit"), QString("Lock the controls when finished editing."));
        auto* titles = control<QComboBox>("DBCombo05");
        QCOMPARE(titles->count(), 3);
        // setCurrentIndex alone does not emit activated, so it is emitted as a user's choice
        // would.
        titles->setCurrentIndex(titles->findText("Dr"));
        emit titles->activated(titles->currentIndex());
        auto* occupations = control<QComboBox>("DBCombo09");
        occupations->setCurrentIndex(occupations->findText("Owner"));
        emit occupations->activated(occupations->currentIndex());
        QCOMPARE(control<QLineEdit>("TEXT01")->text(), QString("Dr"));
        // Moving stores the chosen title and occupation for the first contact; the pick list shows
        // no selection for the next one.
        clickContact(1);
        // The lock belongs to the screen; the pick lists show the new contact.
        QVERIFY(screen()->isEditing());
        QCOMPARE(titles->currentIndex(), -1);
        QCOMPARE(stored("Anna", "TEXT01 || '/' || TEXT06").toString(), QString("Dr/Owner"));
        // Locking restores the frame colour and brings back the plain fields in place of the pick
        // lists.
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
        // No keeps both contacts; the Yes that follows removes the first, and the next contact
        // becomes current.
        m_boxes->expect(MessageBox::No);
        QTest::mouseClick(control<QPushButton>("CommandDelete"), Qt::LeftButton);
        QCOMPARE(MessageBox::lastText(), QString("Are you sure you want to delete Anna Smith?"));
        QCOMPARE(listed().size(), 2);
        m_boxes->expect(MessageBox::Yes);
        QTest::mouseClick(control<QPushButton>("CommandDelete"), Qt::LeftButton);
        // Nothing but the two questions: the list's own reaction to the
        // removal moves no row.
        QCOMPARE(MessageBox::shownTexts().size(), 2);
        QCOMPARE(listed(), QStringList({"Ben Taylor"}));
        QCOMPARE(stored("Anna", "count(*)").toInt(), 0);
        QCOMPARE(screen()->firstName(), QString("Ben"));
    }

    void printsInLandscape()
    {
        const qint64 acme = addCompany("Acme Ltd");
        addContact(acme, "Anna", "Smith");
        open();
        const QString pdf = m_home->file("Temp/contacts.pdf");
        // The next print goes to this PDF file, so it can be checked for its page count and its
        // orientation.
        ScreenPrinter::setNextPdfFile(pdf);
        QTest::mouseClick(control<QPushButton>("CommandPrint"), Qt::LeftButton);
        QPdfDocument document;
        QCOMPARE(document.load(pdf), QPdfDocument::Error::None);
        QCOMPARE(document.pageCount(), 1);
        const QSizeF page = document.pagePointSize(0);
        // Landscape shows as a page wider than it is tall.
        QVERIFY2(page.width() > page.height(), "printed in landscape");
    }

    void f2ReturnsToTheCompanyAndStoresEdits()
    {
        const qint64 acme = addCompany("Acme Ltd");
        addContact(acme, "Anna", "Smith");
        open();
        QTest::mouseClick(control<QPushButton>("CommandEdit"), Qt::LeftButton);
        typeInto("TEXT07", "Head of Purchasing");
        // F2 is pressed from inside the field being edited, so the edit must be stored on the way
        // back to the company screen.
        QTest::keyClick(control<QLineEdit>("TEXT07"), Qt::Key_F2);
        // Runs the pending deferred deletes, so the contact screen is gone before isLoaded is
        // checked.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(companies()->isVisible());
        QVERIFY(!ScreenRegistry::instance().isLoaded("FormContacts"));
        QCOMPARE(stored("Anna", "TEXT07").toString(), QString("Head of Purchasing"));
    }

    // While the user reads the company screen the contact screen is made
    // ahead, hidden and with its clock still; F3 (which also opens and closes
    // the correspondence on the way) then shows that same screen, listing
    // the contacts of the company shown, and the menu never comes up.
    void contactScreenMadeAheadWhileIdle()
    {
        const qint64 acme = addCompany("Acme Ltd");
        addContact(acme, "Anna", "Smith");
        // The correspondence screens must exist for F3 to open and close them on the way.
        registerActivityScreens();
        IdleUpkeep& upkeep = IdleUpkeep::instance();
        // A quiet period of 0 lets the single tick below do its work at once.
        upkeep.setQuietPeriod(0);
        registerContactUpkeep();
        QVERIFY(ScreenRegistry::instance().run("OpenCompanies"));
        QVERIFY(QTest::qWaitForWindowExposed(companies()));
        QVERIFY(!ScreenRegistry::instance().isLoaded("FormContacts"));
        // One tick makes the contact screen, hidden and with its load timer stopped.
        QVERIFY(upkeep.tick());
        QVERIFY(ScreenRegistry::instance().isLoaded("FormContacts"));
        // A QPointer turns null if the screen is deleted, so the check after F3 shows the screen
        // made ahead was reused rather than replaced.
        QPointer<FormContacts> ahead = qobject_cast<FormContacts*>(ScreenRegistry::instance().loaded("FormContacts"));
        QVERIFY(!ahead->isVisible());
        QVERIFY(!ahead->findChild<QTimer*>("TimerLoad")->isActive());

        // The user moves the company screen after the contact screen was made.
        companies()->move(companies()->pos() + QPoint(40, 30));
        // Taken after the move, so the contact screen must appear where the company screen now is,
        // not where it stood when made.
        const QPoint place = companies()->pos();
        int menuShown = 0;
        QWidget* menu = ScreenRegistry::instance().screen("FormMenu");
        // Counts every time the menu is shown while F3 runs; it must stay 0.
        WatchShow watch(menu, &menuShown);
        QTest::keyClick(companies()->findChild<QComboBox*>("DBComboSelect"), Qt::Key_F3);
        QVERIFY(ahead);
        QCOMPARE(screen(), ahead.data());
        QVERIFY(QTest::qWaitForWindowExposed(screen()));
        QCOMPARE(screen()->pos(), place);
        // Shown, the screen's load timer is running again.
        QVERIFY(screen()->findChild<QTimer*>("TimerLoad")->isActive());
        QCOMPARE(listed(), QStringList({"Anna Smith"}));
        QCOMPARE(control<QComboBox>("DBComboSelect")->currentText(), QString("Acme Ltd"));
        QVERIFY(!ScreenRegistry::instance().isLoaded("FormActivities"));
        QCOMPARE(menuShown, 0);
    }

    void screenshotsForReview()
    {
        const QString folder = qEnvironmentVariable("TAVREL_SCREENSHOTS");
        // Skipped unless the variable names a folder, so normal runs leave no files behind.
        if (folder.isEmpty())
            QSKIP("set TAVREL_SCREENSHOTS to a folder to keep screenshots");
        const qint64 acme = addCompany("Northwind Logistics Ltd");
        addContact(acme, "Anna", "Smith", "anna.smith@northwind.example", "07700 900123", "0113 496 0555");
        addContact(acme, "Ben", "Taylor");
        open();
        screen()->refreshDerived();
        // One image locked and one while editing, both saved in that folder.
        screen()->grab().save(folder + "/contacts-locked.png");
        QTest::mouseClick(control<QPushButton>("CommandEdit"), Qt::LeftButton);
        screen()->grab().save(folder + "/contacts-editing.png");
    }
};

QTEST_MAIN(TestFormContacts)
#include "tst_formcontacts.moc"
