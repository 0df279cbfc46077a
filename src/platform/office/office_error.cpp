/*
 * Builds each OfficeError so that what() is the prefix followed by the reason while Reason() holds
 * the reason alone; the two throwing helpers supply the opening or the saving prefix.
 */
#include "platform/office/office_error.h"

const char* const kOpenErrorPrefix = "Ошибка при открытии файла: ";
const char* const kSaveErrorPrefix = "Ошибка при сохранении файла: ";

OfficeError::OfficeError(TOfficeFault fault, const std::string& prefix, const std::string& reason)
    : std::runtime_error(prefix + reason), fault_(fault), reason_(reason) {}

void ThrowOpenError(TOfficeFault fault, const std::string& reason) {
  throw OfficeError(fault, kOpenErrorPrefix, reason);
}

void ThrowSaveError(const std::string& reason) {
  throw OfficeError(TOfficeFault::WriteFailed, kSaveErrorPrefix, reason);
}
