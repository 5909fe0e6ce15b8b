// Overdue visits: the figures brought up to date in one batch, against the
// rule the company screen applies to one company, and the list that follows.
#include "ScreenDriver.h"
#include "companies/CompaniesModule.h"
#include "companies/FormCompanies.h"
#include "projects/FormOverdue.h"
#include "projects/OverdueVisits.h"
#include "projects/ProjectsModule.h"
#include "shell/MessageBox.h"
#include "shell/ScreenRegistry.h"
#include "shell/StartUp.h"
#include "store/Clock.h"
#include "store/Database.h"
#include "store/Databases.h"
#include "store/RecordSet.h"
#include "store/VisitSchedule.h"

#include <QLabel>
#include <QRandomGenerator>
#include <QSqlQuery>
#include <QTableView>
#include <QtTest>

using namespace tavrel;
using namespace tavrel::test;

class TestFormOverdue : public QObject, ScreenDriver
{
    Q_OBJECT

    std::optional<ScopedClock> m_clock;
    // `init` sets the scoped clock to this day at 9:30, so code that reads the clock and the dates
    // passed in the tests agree.
    const QDate m_today{2026, 12, 13};

    Database& shared() { return *Databases::shared(); }
    FormCompanies* companies() { return ScreenRegistry::instance().screenAs<FormCompanies>("FormCompanies"); }

    // Each company row gets a name (TEXT01), a kind (TEXT20), a last visit (DATE01), a frequency
    // (NUMBER01) and a stored overdue figure (NUMBER02). The other two text columns are fixed.
    void addCompany(const QString& name, const QString& kind, const QVariant& lastVisit, const QVariant& frequency,
                    const QVariant& overdue)
    {
        QVERIFY(shared().exec("INSERT INTO TABLE01 (TEXT01, TEXT20, TEXT13, TEXT18, DATE01, NUMBER01, NUMBER02) "
                              "VALUES (?, ?, 'Retail', 'Ann Keller', ?, ?, ?)",
                              {name, kind, lastVisit, frequency, overdue}));
    }
    QVariant overdueOf(const QString& name)
    {
        return shared().scalar("SELECT NUMBER02 FROM TABLE01 WHERE TEXT01 = ?", {name});
    }
    // Returns null when the screen is not registered or does not report done within `qWaitFor`'s
    // default timeout. The overdue figures are thus updated by the time the caller reads them.
    FormOverdue* openOverdue()
    {
        auto* screen = ScreenRegistry::instance().screenAs<FormOverdue>("FormOverdue");
        if (!screen)
            return nullptr;
        ScreenRegistry::instance().show("FormOverdue");
        if (!QTest::qWaitFor([screen] { return screen->isDone(); }))
            return nullptr;
        return screen;
    }

private slots:
    void init()
    {
        startSession();
        m_clock.emplace(QDateTime(m_today, QTime(9, 30)));
        StartUp::registerShellScreens();
        registerCompanyScreens();
        registerProjectScreens();
        QVERIFY(Databases::user()->exec("UPDATE TABLE02 SET TEXT03 = 'All Companies'"));
    }
    void cleanup()
    {
        // The session is ended before the clock is released, the reverse of `init`.
        endSession();
        m_clock.reset();
    }

    void batchEqualsThePerCompanyRule()
    {
        // The fixed seed gives the same thousand companies on every run. About one in ten has no
        // visit date, frequencies are null, zero, fractional or whole, a quarter have no stored
        // figure, and a fifth are archived.
        QRandomGenerator random(1313);
        for (int i = 0; i < 1000; ++i) {
            const int r = random.bounded(10);
            const QVariant visited = r == 0 ? QVariant() : QVariant(m_today.addDays(-random.bounded(400)));
            const int f = random.bounded(12);
            const QVariant frequency = f == 0   ? QVariant()
                                       : f == 1 ? QVariant(0)
                                       : f == 2 ? QVariant(random.bounded(1, 90) + 0.5)
                                                : QVariant(random.bounded(1, 120));
            const QVariant stored = random.bounded(4) == 0 ? QVariant() : QVariant(random.bounded(60));
            addCompany(QString("Company %1").arg(i, 4, 10, QChar('0')), random.bounded(5) == 0 ? "Archive" : "Company",
                       visited, frequency, stored);
        }
        struct Row
        {
            qint64 key;
            QVariant visited, frequency, overdue;
            QString kind;
        };
        auto readAll = [this] {
            QList<Row> rows;
            QSqlQuery query(shared().connection());
            query.exec("SELECT AUTONUMBER, DATE01, NUMBER01, NUMBER02, TEXT20 FROM TABLE01 ORDER BY AUTONUMBER");
            while (query.next())
                rows.append({query.value(0).toLongLong(), query.value(1), query.value(2), query.value(3),
                             query.value(4).toString()});
            return rows;
        };
        const QList<Row> before = readAll();
        OverdueVisits::Result result;
        QString error;
        QVERIFY2(OverdueVisits::update(shared(), m_today, &result, &error), qPrintable(error));
        const QList<Row> after = readAll();
        QCOMPARE(after.size(), 1000);
        int changed = 0;
        for (int i = 0; i < after.size(); ++i) {
            const Row& was = before.at(i);
            const Row& is = after.at(i);
            std::optional<qint64> expected;
            if (was.kind == "Company")
                expected = VisitSchedule::daysOverdue(QDate::fromString(was.visited.toString().left(10), Qt::ISODate),
                                                      was.frequency, was.kind, m_today);
            if (expected) {
                QCOMPARE(is.overdue.toLongLong(), *expected);
                QVERIFY(!is.overdue.isNull());
                if (was.overdue.isNull() || was.overdue.toLongLong() != *expected)
                    ++changed;
            } else {
                QCOMPARE(is.overdue, was.overdue);
            }
        }
        // More than 100 changes shows that the random data really exercised the update.
        // `result.changed` must equal the number of rows whose figure actually differed.
        QVERIFY(changed > 100);
        QCOMPARE(result.changed, changed);
        // Nothing left to change: nothing is written.
        QVERIFY(OverdueVisits::update(shared(), m_today, &result, &error));
        QCOMPARE(result.changed, 0);
    }

    void daysAcrossADaylightSavingChangeAreExact_data()
    {
        QTest::addColumn<QDate>("visited");
        QTest::addColumn<QDate>("today");
        QTest::addColumn<int>("frequency");
        QTest::addColumn<int>("expected");
        // Summer time starts on 29 March 2026 in Europe and on 8 March in America.
        QTest::newRow("spring") << QDate(2026, 3, 20) << QDate(2026, 4, 5) << 10 << 6;
        QTest::newRow("autumn") << QDate(2026, 10, 20) << QDate(2026, 11, 5) << 10 << 6;
        // A full year is 365 days; minus a frequency of 300 gives 65.
        QTest::newRow("both, a year") << QDate(2025, 12, 13) << QDate(2026, 12, 13) << 300 << 65;
    }
    void daysAcrossADaylightSavingChangeAreExact()
    {
        QFETCH(QDate, visited);
        QFETCH(QDate, today);
        QFETCH(int, frequency);
        QFETCH(int, expected);
        addCompany("Acme Ltd", "Company", visited, frequency, 0);
        QString error;
        // A null result pointer is accepted.
        QVERIFY2(OverdueVisits::update(shared(), today, nullptr, &error), qPrintable(error));
        QCOMPARE(overdueOf("Acme Ltd").toInt(), expected);
    }

    void listsTheCompaniesStillOverdue()
    {
        // Delta: 50 - 30 = 20 days. Acme: 40 - 30 = 10. Birch: 20 days is within 30, so 0. Cedar
        // is archived and stays out of the list. Elm has no date, so it keeps 7 and is listed.
        addCompany("Delta Ltd", "Company", m_today.addDays(-50), 30, 0);  // overdue, not yet marked
        addCompany("Acme Ltd", "Company", m_today.addDays(-40), 30, 3);   // 10 days overdue
        addCompany("Birch Ltd", "Company", m_today.addDays(-20), 30, 5);  // no longer overdue
        addCompany("Cedar Ltd", "Archive", m_today.addDays(-90), 30, 50); // archived
        addCompany("Elm Ltd", "Company", QVariant(), 30, 7);              // no date: keeps its figure
        FormOverdue* screen = openOverdue();
        QVERIFY(screen);
        QCOMPARE(screen->windowTitle(), QString("Overdue Visits"));
        QCOMPARE(overdueOf("Acme Ltd").toInt(), 10);
        QCOMPARE(overdueOf("Birch Ltd").toInt(), 0);
        QCOMPARE(overdueOf("Delta Ltd").toInt(), 20);
        QCOMPARE(overdueOf("Elm Ltd").toInt(), 7);
        auto* grid = screen->findChild<QTableView*>("MSFlexGrid1");
        QVERIFY(grid->isVisible());
        // Once the screen is done, the grid is shown and the calculating label is hidden.
        QVERIFY(!screen->findChild<QLabel*>("LabelCalculate")->isVisible());
        QAbstractItemModel* model = grid->model();
        QStringList headings;
        for (int column = 0; column < model->columnCount(); ++column)
            headings << model->headerData(column, Qt::Horizontal).toString();
        QCOMPARE(headings, QStringList({"COMPANY", "DIVISION", "SALES PERSON", "DATE LAST VISITED", "VISIT FREQUENCY",
                                        "DAYS OVERDUE", "SCHEDULED APPOINTMENT"}));
        // Every heading shows whole, and the columns fill the grid's width.
        int total = 0;
        for (int column = 0; column < model->columnCount(); ++column) {
            const int needed = grid->fontMetrics().horizontalAdvance(headings.at(column));
            QVERIFY2(grid->columnWidth(column) >= needed, qPrintable(headings.at(column)));
            total += grid->columnWidth(column);
        }
        // The column widths must add up to the viewport's width within one pixel, allowing for
        // rounding when space is shared out.
        QVERIFY(total >= grid->viewport()->width() - 1);
        QVERIFY(total <= grid->viewport()->width() + 1);
        QStringList names;
        for (int row = 0; row < model->rowCount(); ++row)
            names << model->index(row, 0).data().toString();
        QCOMPARE(names, QStringList({"Acme Ltd", "Delta Ltd", "Elm Ltd"}));
        // Column 5 is DAYS OVERDUE, and the first row is Acme with 10.
        QCOMPARE(model->index(0, 5).data().toInt(), 10);
        QVERIFY(MessageBox::shownTexts().isEmpty());
    }

    // With no company overdue the grid still has all seven columns but no rows.
    void noCompanyOverdueShowsHeadingsOnly()
    {
        addCompany("Birch Ltd", "Company", m_today.addDays(-20), 30, 0);
        FormOverdue* screen = openOverdue();
        QVERIFY(screen);
        QCOMPARE(screen->findChild<QTableView*>("MSFlexGrid1")->model()->rowCount(), 0);
        QCOMPARE(screen->findChild<QTableView*>("MSFlexGrid1")->model()->columnCount(), 7);
    }

    void companyScreenShowsNewFiguresAndKeepsItsEdit()
    {
        addCompany("Acme Ltd", "Company", m_today.addDays(-40), 30, 3);
        addCompany("Birch Ltd", "Company", m_today.addDays(-45), 30, 1);
        QVERIFY(ScreenRegistry::instance().run("OpenCompanies"));
        RecordSet* rows = companies()->companies();
        QVERIFY(rows->moveTo(1));
        QCOMPARE(companies()->companyName(), QString("Birch Ltd"));
        // A pending edit on the company screen, and its own timer not yet run.
        QVERIFY(rows->setValue("TEXT13", "Wholesale"));
        QVERIFY(openOverdue());
        QCOMPARE(companies()->companyName(), QString("Birch Ltd"));
        QCOMPARE(rows->value("TEXT13").toString(), QString("Wholesale"));
        // Birch's figure is refreshed in the open record set to 45 - 30 = 15. The pending edit
        // also reaches the database.
        QCOMPARE(rows->value("NUMBER02").toInt(), 15);
        QCOMPARE(shared().scalar("SELECT TEXT13 FROM TABLE01 WHERE TEXT01 = 'Birch Ltd'").toString(),
                 QString("Wholesale"));
        QCOMPARE(overdueOf("Acme Ltd").toInt(), 10);
    }
};

QTEST_MAIN(TestFormOverdue)
#include "tst_formoverdue.moc"
