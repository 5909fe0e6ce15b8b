#pragma once

// The names of the tables and of every column that code reads or writes.
// The stored tables keep generic column names (TEXT01, NUMBER02, DATE01,
// MEMO01, AUTONUMBER); code names a column by what it holds, here and only
// here. SchemaDefinition builds the tables from these names, in the column
// order every "SELECT *" shows.

#include <QLatin1StringView>

namespace tavrel {

// The key column of the tables that have a counter (companies and projects):
// the engine hands out each value once, and child rows hold it.
inline constexpr QLatin1StringView CounterColumn{"AUTONUMBER"};

// TAVREL.db, the shared database.

namespace CompanyColumns {
inline constexpr QLatin1StringView Table{"TABLE01"};
inline constexpr QLatin1StringView Key = CounterColumn;        // company key, held by the child rows
inline constexpr QLatin1StringView Name{"TEXT01"};             // company name; every company list sorts on it
inline constexpr QLatin1StringView AccountNumber{"TEXT02"};    // looked up in the imported sales figures
inline constexpr QLatin1StringView PostalAddress{"TEXT03"};    // postal address
inline constexpr QLatin1StringView PostalCity{"TEXT04"};       // postal city
inline constexpr QLatin1StringView PostalCode{"TEXT05"};       // postal code
inline constexpr QLatin1StringView StreetAddress{"TEXT06"};    // street address
inline constexpr QLatin1StringView StreetAddress2{"TEXT07"};   // street address, second line
inline constexpr QLatin1StringView City{"TEXT08"};             // city
inline constexpr QLatin1StringView Region{"TEXT09"};           // region, a value of MasterTables::Regions
inline constexpr QLatin1StringView Telephone{"TEXT10"};        // main telephone number
inline constexpr QLatin1StringView Telefax{"TEXT11"};          // main fax number
inline constexpr QLatin1StringView Website{"TEXT12"};          // web site address
inline constexpr QLatin1StringView Division{"TEXT13"};         // own division serving it, a value of Divisions
inline constexpr QLatin1StringView Branch{"TEXT14"};           // own branch serving it, a value of Branches
inline constexpr QLatin1StringView Category{"TEXT15"};         // category, a value of Categories
inline constexpr QLatin1StringView CompanyType{"TEXT17"};      // type of company, a value of CompanyTypes
inline constexpr QLatin1StringView SalesPerson{"TEXT18"};      // sales person responsible, a value of SalesPersons
inline constexpr QLatin1StringView SalesManager{"TEXT19"};     // sales manager responsible, a value of Managers
inline constexpr QLatin1StringView State{"TEXT20"};            // "Company" (active) or "Archive" (archived)
inline constexpr QLatin1StringView AppointmentNote{"TEXT21"};  // "Appointment made/scheduled ..." text, empty when none
inline constexpr QLatin1StringView LastVisited{"DATE01"};      // date last visited; a "Meeting" call report sets it
inline constexpr QLatin1StringView Entered{"DATE03"};          // date the company was entered
inline constexpr QLatin1StringView VisitFrequency{"NUMBER01"}; // days between visits; 0 or empty: no schedule
inline constexpr QLatin1StringView DaysOverdue{"NUMBER02"};    // days past the visit frequency, 0 when not overdue
inline constexpr QLatin1StringView Notes{"MEMO01"};            // notes
inline constexpr QLatin1StringView Preamble{"MEMO02"};         // brief description, the preamble of call reports
} // namespace CompanyColumns

// The one row of the administrator password.
namespace PasswordColumns {
inline constexpr QLatin1StringView Table{"TABLE02"};
inline constexpr QLatin1StringView Entered{"TEXT01"};  // the password last typed at the main menu's prompt
inline constexpr QLatin1StringView Password{"TEXT02"}; // the administrator password (stored as its hash)
inline constexpr QLatin1StringView Spare3{"TEXT03"};   // kept in the row, never read or written
inline constexpr QLatin1StringView Spare4{"TEXT04"};   // kept in the row, never read or written
} // namespace PasswordColumns

// People at companies.
namespace ContactColumns {
inline constexpr QLatin1StringView Table{"TABLE03"};
inline constexpr QLatin1StringView CompanyKey{"NUMBER01"};    // CompanyColumns::Key of the person's company
inline constexpr QLatin1StringView Title{"TEXT01"};           // title, a value of MasterTables::Titles
inline constexpr QLatin1StringView FirstName{"TEXT02"};       // first name; the contact lists sort on it
inline constexpr QLatin1StringView LastName{"TEXT03"};        // last name
inline constexpr QLatin1StringView Cellphone{"TEXT04"};       // cellphone number
inline constexpr QLatin1StringView Email{"TEXT05"};           // e-mail address
inline constexpr QLatin1StringView Occupation{"TEXT06"};      // occupation, a value of MasterTables::Occupations
inline constexpr QLatin1StringView Designation{"TEXT07"};     // job title
inline constexpr QLatin1StringView DirectTelephone{"TEXT08"}; // direct telephone; the company's when created
inline constexpr QLatin1StringView DirectTelefax{"TEXT09"};   // direct fax; the company's when created
inline constexpr QLatin1StringView Assistant{"TEXT10"};       // assistant's name
inline constexpr QLatin1StringView FullName{"TEXT11"};        // first name, one blank, last name
inline constexpr QLatin1StringView Entered{"DATE03"};         // date the contact was entered
inline constexpr QLatin1StringView Notes{"MEMO01"};           // notes
inline constexpr QLatin1StringView Keywords{"MEMO02"};        // keywords that searches and reports filter on
} // namespace ContactColumns

// Files linked to a company.
namespace AttachmentColumns {
inline constexpr QLatin1StringView Table{"TABLE05"};
inline constexpr QLatin1StringView CompanyKey{"NUMBER01"}; // CompanyColumns::Key
inline constexpr QLatin1StringView Path{"TEXT01"};         // full path of the attached file
inline constexpr QLatin1StringView Attached{"DATE01"};     // date attached; lists show the newest first
inline constexpr QLatin1StringView Description{"MEMO01"};  // description
} // namespace AttachmentColumns

namespace ProjectColumns {
inline constexpr QLatin1StringView Table{"TABLE06"};
inline constexpr QLatin1StringView Key = CounterColumn;     // project key, held by the action steps
inline constexpr QLatin1StringView CompanyKey{"NUMBER01"};  // CompanyColumns::Key
inline constexpr QLatin1StringView IndustryGroup{"TEXT01"}; // a value of MasterTables::IndustryGroups
inline constexpr QLatin1StringView Name{"TEXT02"};          // project name, a value of MasterTables::ProjectNames
inline constexpr QLatin1StringView Status{"TEXT03"};       // "Active Project", "Cancelled Project", "Completed Project"
inline constexpr QLatin1StringView FollowUpNote{"TEXT04"}; // "<company>: Follow up on <project>." or on all projects
inline constexpr QLatin1StringView Value{"TEXT05"};        // potential value of the project, as text
inline constexpr QLatin1StringView Probability{"TEXT06"};  // per cent chance of completing it, 0 to 100, as text
inline constexpr QLatin1StringView Entered{"DATE01"};      // date the project was entered
inline constexpr QLatin1StringView FollowUpDate{"DATE02"}; // follow-up date
} // namespace ProjectColumns

// The action steps of a project.
namespace ProjectStepColumns {
inline constexpr QLatin1StringView Table{"TABLE07"};
inline constexpr QLatin1StringView ProjectKey{"NUMBER01"}; // ProjectColumns::Key
inline constexpr QLatin1StringView CompanyKey{"NUMBER02"}; // CompanyColumns::Key of the project's company
inline constexpr QLatin1StringView Date{"DATE01"};         // date of the action; steps are listed in date order
inline constexpr QLatin1StringView Action{"MEMO01"};       // the action taken
} // namespace ProjectStepColumns

// What call reports and correspondence both hold, in the same columns, so
// that one list screen serves either table.
namespace FiledColumns {
inline constexpr QLatin1StringView CompanyKey{"NUMBER01"}; // CompanyColumns::Key
inline constexpr QLatin1StringView CompanyName{"TEXT01"};  // the company's name; lists match it as well as the key
inline constexpr QLatin1StringView Date{"DATE01"};         // date filed; lists show the newest first
inline constexpr QLatin1StringView Body{"MEMO01"};         // the content (see ReportText for its stored form)
} // namespace FiledColumns

namespace CallReportColumns {
inline constexpr QLatin1StringView Table{"TABLE08"};
inline constexpr QLatin1StringView CompanyKey = FiledColumns::CompanyKey;
inline constexpr QLatin1StringView CompanyName = FiledColumns::CompanyName; // as it was when filed
inline constexpr QLatin1StringView SalesPerson{"TEXT03"};                   // the company's sales person when filed
inline constexpr QLatin1StringView Date = FiledColumns::Date;
inline constexpr QLatin1StringView Body = FiledColumns::Body; // the report as rich text
} // namespace CallReportColumns

// Letters, faxes and e-mails.
namespace CorrespondenceColumns {
inline constexpr QLatin1StringView Table{"TABLE09"};
inline constexpr QLatin1StringView CompanyKey = FiledColumns::CompanyKey;
inline constexpr QLatin1StringView CompanyName = FiledColumns::CompanyName; // matched, not written by the composer
inline constexpr QLatin1StringView Kind{"TEXT07"};                          // "LETTER", "TELEFAX" or "EMAIL"
inline constexpr QLatin1StringView Date = FiledColumns::Date;
inline constexpr QLatin1StringView Body = FiledColumns::Body; // letters and faxes rich text, e-mails plain
} // namespace CorrespondenceColumns

// Competitor activity at a company.
namespace CompetitorActivityColumns {
inline constexpr QLatin1StringView Table{"TABLE10"};
inline constexpr QLatin1StringView CompanyKey{"NUMBER01"};    // CompanyColumns::Key
inline constexpr QLatin1StringView ProductGroup{"TEXT02"};    // a value of MasterTables::IndustryGroups
inline constexpr QLatin1StringView Product{"TEXT03"};         // copied from CompetitorProductColumns::DisplayText
inline constexpr QLatin1StringView UnitsPerAnnum{"NUMBER02"}; // units per annum
inline constexpr QLatin1StringView CostPerUnit{"TEXT04"};     // cost per unit, maybe after a currency symbol
inline constexpr QLatin1StringView SalesPerson{"TEXT05"};     // the company's sales person when edited
inline constexpr QLatin1StringView Division{"TEXT06"};        // the company's division when edited
inline constexpr QLatin1StringView CompanyName{"TEXT07"};     // the company's name when edited
inline constexpr QLatin1StringView Edited{"DATE01"};          // date the row was last edited
} // namespace CompetitorActivityColumns

namespace CompetitorProductColumns {
inline constexpr QLatin1StringView Table{"TABLE11"};
inline constexpr QLatin1StringView Product{"TEXT01"};     // the competitor's product
inline constexpr QLatin1StringView Competitor{"TEXT02"};  // the competitor (supplier); the list sorts on it
inline constexpr QLatin1StringView Equivalent{"TEXT03"};  // the user's own equivalent product
inline constexpr QLatin1StringView DisplayText{"TEXT04"}; // product, " From: ", competitor; the pick list shows it
inline constexpr QLatin1StringView Notes{"MEMO01"};       // notes
} // namespace CompetitorProductColumns

// The user's own price list.
namespace PriceListColumns {
inline constexpr QLatin1StringView Table{"TABLE13"};
inline constexpr QLatin1StringView Product{"TEXT01"};  // product; the list sorts on it
inline constexpr QLatin1StringView Price{"TEXT02"};    // price per unit, with two decimals
inline constexpr QLatin1StringView Currency{"TEXT03"}; // currency
inline constexpr QLatin1StringView Document{"TEXT04"}; // full path of a document about the product, empty when none
inline constexpr QLatin1StringView Notes{"MEMO01"};    // notes
} // namespace PriceListColumns

// The master tables of pick-list values, one value a row.
namespace MasterTables {
inline constexpr QLatin1StringView Branches{"MT01"};       // CompanyColumns::Branch
inline constexpr QLatin1StringView Categories{"MT02"};     // CompanyColumns::Category
inline constexpr QLatin1StringView Divisions{"MT03"};      // CompanyColumns::Division
inline constexpr QLatin1StringView IndustryGroups{"MT04"}; // projects' industry and competitors' product groups
inline constexpr QLatin1StringView Occupations{"MT05"};    // ContactColumns::Occupation
inline constexpr QLatin1StringView ProjectNames{"MT06"};   // ProjectColumns::Name
inline constexpr QLatin1StringView Regions{"MT08"};        // CompanyColumns::Region
inline constexpr QLatin1StringView Titles{"MT09"};         // ContactColumns::Title
inline constexpr QLatin1StringView CompanyTypes{"MT10"};   // CompanyColumns::CompanyType
inline constexpr QLatin1StringView SalesPersons{"MT12"};   // CompanyColumns::SalesPerson; the user's name choice
inline constexpr QLatin1StringView Managers{"MT13"};       // CompanyColumns::SalesManager
} // namespace MasterTables

namespace MasterColumns {
inline constexpr QLatin1StringView Value{"TEXT01"}; // the one value of the row
} // namespace MasterColumns

// User.db, the settings of the person at this workstation.

// The display, mail-client and synchronisation settings row.
namespace UserDisplayColumns {
inline constexpr QLatin1StringView Table{"TABLE01"};
// What the company screen shows: "1" shows, "0" hides, anything else
// leaves the field as it is.
inline constexpr QLatin1StringView ShowVisitFrequency{"TEXT01"};
inline constexpr QLatin1StringView ShowCategory{"TEXT02"};
inline constexpr QLatin1StringView ShowAccountNumber{"TEXT03"};
inline constexpr QLatin1StringView ShowBranch{"TEXT04"};
inline constexpr QLatin1StringView ShowDivision{"TEXT05"};
inline constexpr QLatin1StringView ShowRegion{"TEXT06"};
inline constexpr QLatin1StringView ShowSalesManager{"TEXT07"};
inline constexpr QLatin1StringView LastSynchronised{"DATE01"}; // last successful synchronisation with the master
inline constexpr QLatin1StringView MailImportDone{"TEXT09"};   // "1" once the companies came from the mail client
inline constexpr QLatin1StringView FolderViewState{"TEXT10"};  // "2" the folder view opens maximised, "0" not
} // namespace UserDisplayColumns

// The user's own settings row.
namespace UserPersonalColumns {
inline constexpr QLatin1StringView Table{"TABLE02"};
inline constexpr QLatin1StringView WhoseCompanies{"TEXT03"};     // a sales person's name or "All Companies"
inline constexpr QLatin1StringView LocationSettled{"TEXT04"};    // "1" once the database location was settled
inline constexpr QLatin1StringView MasterPath{"TEXT05"};         // full path of the master the replica syncs with
inline constexpr QLatin1StringView Signature{"TEXT06"};          // signature added to letters, faxes and e-mails
inline constexpr QLatin1StringView SalesWorkbook{"TEXT07"};      // full path of the sales figures workbook
inline constexpr QLatin1StringView SalesDateColumn{"TEXT08"};    // its date column's heading
inline constexpr QLatin1StringView SalesAccountColumn{"TEXT09"}; // its account number column's heading
inline constexpr QLatin1StringView SalesSheet{"TEXT10"};         // the worksheet imported
} // namespace UserPersonalColumns

// The spelling settings: the language and the words added to the dictionary.
namespace SpellingColumns {
inline constexpr QLatin1StringView Table{"SPELLING"};
inline constexpr QLatin1StringView Kind{"TEXT01"};  // what the row holds: "LANGUAGE" or "WORD"
inline constexpr QLatin1StringView Value{"TEXT02"}; // the language's name or the word
} // namespace SpellingColumns

// The column of the imported sales figures that the sales chart shows.
namespace SalesChartColumns {
inline constexpr QLatin1StringView Table{"SALESCHART"};
inline constexpr QLatin1StringView ChartedColumn{"TEXT01"}; // the heading of the charted column
} // namespace SalesChartColumns

} // namespace tavrel
