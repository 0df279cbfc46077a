// The staff pages' Word imports as the window program runs them: a file dialog, the import,
// and one summary window at the end (not one message per row).
#pragma once

class Connection;

// Asks for the student list, seeds the password generator from the clock, imports, and shows
// the summary with the new accounts' logins and passwords.
void ImportStudents(Connection& connection);

// Asks for the plan document, imports or checks it (checking writes its marks into a copy),
// and shows the summary.
void ImportDisciplinePlan(Connection& connection, bool checkOnly);
