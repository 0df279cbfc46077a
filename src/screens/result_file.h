// The result file of a test attempt whose answers could not reach the database: the student
// sends it to the centre by e-mail, where the staff read it. It is 8-bit CP1251 text, one value
// per line, every line ended by CR LF:
//   account id, test_to id, attempt number, one line per marked answer (tq_answers.id, in the
//   order the test lists them), and last the check value: PasswordHash of all the lines before
//   it exactly as stored (line breaks included).
// Named <account>_<test_to>_<attempt>.veskres; an existing file is never replaced: the next free
// name gets "_2", "_3", ... before the extension.
#pragma once

#include <string>
#include <vector>

// The whole content of the file.
std::string ResultFileText(int accountId, int testToId, int tryNum, const std::vector<int>& answerIds);

// The folders tried in order: "Res" beside the executable (`programDir`, UTF-8, with or without
// a trailing '/'), then $XDG_DATA_HOME/vesk/Res, or ~/.local/share/vesk/Res when XDG_DATA_HOME
// is unset or not absolute. `dataHome` and `home` are those variables' values (may be empty).
std::vector<std::string> ResultFileFolders(const std::string& programDir, const std::string& dataHome,
                                           const std::string& home);
// The same with the variables of the environment.
std::vector<std::string> ResultFileFolders(const std::string& programDir);

// Writes `text` as a new file named for the attempt into the first of `folders` that can be
// created and written (created with its parents when missing). Returns the full path written
// (UTF-8). Nothing is left behind by a failed try. Throws std::runtime_error (text
// naming the last folder and the reason) when no folder takes it.
std::string WriteResultFile(const std::vector<std::string>& folders, int accountId, int testToId,
                            int tryNum, const std::string& text);
