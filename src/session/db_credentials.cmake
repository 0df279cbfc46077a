# The program's database account (VESK_DB_USER / VESK_DB_PASSWORD) enciphered at configure time
# with XorCipher and the key q7}.fw;k into generated/db_credentials.h, so the binary holds no
# plain text of them; the session decodes them only for the open call. ASCII values only.
function(vesk_encipher variable text)
  string(HEX "${text}" hex)
  string(HEX "q7}.fw;k" key)
  string(LENGTH "${hex}" digits)
  math(EXPR count "${digits} / 2")
  set(bytes "")
  if(count GREATER 0)
    math(EXPR last "${count} - 1")
    foreach(i RANGE ${last})
      math(EXPR at "${i} * 2")
      math(EXPR keyAt "(${i} % 8) * 2")
      string(SUBSTRING "${hex}" ${at} 2 byte)
      string(SUBSTRING "${key}" ${keyAt} 2 keyByte)
      math(EXPR value "0x${byte} ^ 0x${keyByte}" OUTPUT_FORMAT HEXADECIMAL)
      string(APPEND bytes "${value}, ")
    endforeach()
  endif()
  set(${variable} "${bytes}" PARENT_SCOPE)
  set(${variable}_LENGTH ${count} PARENT_SCOPE)
endfunction()

vesk_encipher(VESK_DB_USER_BYTES "${VESK_DB_USER}")
vesk_encipher(VESK_DB_PASSWORD_BYTES "${VESK_DB_PASSWORD}")
file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/generated/db_credentials.h CONTENT
"// Generated from VESK_DB_USER / VESK_DB_PASSWORD: the bytes enciphered with XorCipher and the
// key q7}.fw;k. The trailing 0 only keeps an empty value a valid array.
#pragma once
inline constexpr unsigned char kEncipheredDbUser[] = {@VESK_DB_USER_BYTES@0};
inline constexpr unsigned kEncipheredDbUserLength = @VESK_DB_USER_BYTES_LENGTH@;
inline constexpr unsigned char kEncipheredDbPassword[] = {@VESK_DB_PASSWORD_BYTES@0};
inline constexpr unsigned kEncipheredDbPasswordLength = @VESK_DB_PASSWORD_BYTES_LENGTH@;
" @ONLY)
target_include_directories(session PRIVATE ${CMAKE_BINARY_DIR}/generated)
