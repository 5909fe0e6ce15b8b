#pragma once

#include <QString>

namespace tavrel::ProjectTexts {

QString caption(const QString& companyName);
QString entered(const QString& date);
// The three statuses, in the order the status list offers them.
QString active();
QString cancelled();
QString completed();
// The follow-up note of one project, or of all the company's projects.
QString followUp(const QString& companyName, const QString& projectName);
QString followUpAll(const QString& companyName);
QString followUpAllCaption(const QString& companyName);
// A probability is empty or a number from 0 to 100.
bool isProbability(const QString& text);
// An action step is one paragraph: line breaks become blanks.
QString oneLine(const QString& text);

QString selectProjectFirst();
QString noProjectsToDelete();
QString deleteQuestion();
QString probabilityRefused();
QString noIndustryGroup();
QString noRecordsToChooseFrom();
QString followUpSaved();
QString selectDate();
QString selectFollowUpDate();

} // namespace tavrel::ProjectTexts
