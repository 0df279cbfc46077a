// vesk-admin set-password LOGIN: the new password is read from the first line of the input (so
// that it is neither on the command line nor in the shell's history) and its hash stored for
// the account; passwords whose hash could not tell them apart are refused with the reason.
#include "admin/admin_command.h"
#include "platform/text/functions.h"
#include "session/account_password.h"

namespace {

// A line's text that held a secret, overwritten before its memory goes back to the heap.
struct TSecretLine {
  std::string Text;
  ~TSecretLine() { WipeText(Text); }
};

void RunSetPassword(TAdminRun& run) {
  const TAdminArgs args = ParseAdminArgs(run.Args(), {}, {});
  if (args.Positional.size() != 1 || args.Positional[0].empty())
    throw TAdminError("укажите одно имя пользователя: set-password LOGIN (новый пароль читается из первой "
                      "строки стандартного ввода)");
  Connection& connection = run.Database();
  TSecretLine password;
  std::getline(run.Input(), password.Text);
  if (!password.Text.empty() && password.Text.back() == '\r') password.Text.pop_back();
  TSetPasswordResult result;
  try {
    result = SetAccountPassword(connection, args.Positional[0], password.Text);
  } catch (const std::exception& error) {
    throw TAdminError(std::string("Ошибка при сохранении данных:\r") + error.what());
  }
  if (result.Status != TSetPasswordStatus::Set) throw TAdminError(result.Message);
  run.Print(result.Message);
}

}  // namespace

TAdminCommand SetPasswordCommand() {
  return {"set-password", "LOGIN",
          "задаёт новый пароль учётной записи (пароль читается из первой строки ввода)", RunSetPassword,
          {TRole::Administrator}};
}
