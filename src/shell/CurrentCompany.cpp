/*
 * Finds the company provider by the registry name given once to provideBy; before that name is
 * set, or while that screen is not loaded or is not a CurrentCompany, loaded() and loadedAs()
 * return nullptr.
 */
#include "shell/CurrentCompany.h"

#include "shell/ScreenRegistry.h"

#include <QWidget>

namespace tavrel {

namespace {

QString& providerName()
{
    static QString name;
    return name;
}

} // namespace

CurrentCompany* CurrentCompany::loaded()
{
    if (providerName().isEmpty())
        return nullptr;
    return dynamic_cast<CurrentCompany*>(ScreenRegistry::instance().loaded(providerName()));
}

CurrentCompany* CurrentCompany::loadedAs(const QWidget* screen)
{
    CurrentCompany* current = loaded();
    return current && screen && current->screen() == screen ? current : nullptr;
}

void CurrentCompany::provideBy(const QString& screenName)
{
    providerName() = screenName;
}

} // namespace tavrel
