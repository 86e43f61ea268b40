#pragma once
// What the benchmark's child processes do; each reports its figures on its standard output
// (bench::report lines) for the parent's table.

#include <QString>

namespace bench {

// A bare Qt window shown, in a fresh process: "T" (when shown), "C" (CPU so far).
int bareWindowChild();
// The program started as a clerk starts it and logged in, in a fresh process, until the main
// window is shown with its map painted: "T", "C" as above, "L" (the login alone: wall, CPU).
int coldLoginChild(const QString &dir);
// Logged in once, each one-bin or one-order command timed a few times: "R" lines (name's index
// in commandNames(), wall ms, CPU ms).
int commandsChild(const QString &dir);

// The commands commandsChild times, as the table names them.
const QStringList &commandNames();

} // namespace bench
