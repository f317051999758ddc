#pragma once
// DSN-less ODBC connection strings for the drivers the tests use, with the driver
// libraries found where the distribution installs them (no odbc.ini needed).

#include <QString>

namespace OdbcStrings {
// The SQLite 3 ODBC driver library (Debian's libsqliteodbc puts it under
// /usr/lib/<multiarch>/odbc/); "" when it is not installed.
QString sqliteDriverPath();
// "Driver=<library>;Database=<file>;" for a SQLite file through the ODBC driver; "" when the
// driver is not installed or the file name holds a ";" (the driver cannot read one).
QString sqliteConnectionString(const QString& file);

// How a connection string names the PostgreSQL Unicode driver: "{PostgreSQL Unicode}" when
// odbcinst.ini registers it, else the path of its library (psqlodbcw.so); "" when neither.
QString postgresDriver();

// A value for a connection string: wrapped in braces (a "}" doubled) when it holds a ";",
// starts with "{" or has spaces at either end; else as it is, since not every driver reads
// braces (the SQLite driver does not; unixODBC does for Driver, psqlodbc for PWD).
QString quoted(const QString& value);
} // namespace OdbcStrings
