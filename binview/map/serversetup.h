#pragma once
// Setting up a shared order store on a PostgreSQL server: its tables and the rights of
// serverrights.h, by a script for psql or directly as the database's owner.

#include "binview/map/serverrights.h"

#include <QString>

namespace binview {

// The store's tables (when missing) and its rights as a script for psql, in one transaction.
QString serverSetupScript();

// Makes the database at locator a store (its tables, unless it has them) and gives it the
// rights, as the login of the locator (the database's owner, who may create roles).
// False, with the reason.
bool setUpServer(const QString &locator, QString *error);

} // namespace binview
