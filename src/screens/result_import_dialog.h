// "Импорт оценок" on the staff page "Импорт": result files chosen through the file dialog (one
// or several at once), what they hold shown and, once the user agrees, stored
// (result_import.h); one summary names what became of each file.
#pragma once

class Connection;

// One choice of files per run: every file read and checked against the database, one
// confirmation for those that can be stored, the stores, and one summary message. A file that
// fails does not stop the others. Nothing throws.
void ImportResultFiles(Connection& db);
