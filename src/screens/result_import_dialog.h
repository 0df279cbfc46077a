// "Импорт оценок" on the staff page "Импорт": a result file chosen through the file dialog,
// what it holds shown and, once the user agrees, stored (result_import.h).
#pragma once

class Connection;

// One file per run: the choice, the check against the database, the confirmation and the
// store, each ending in its message. Nothing throws.
void ImportResultFiles(Connection& db);
