/*
 * Checks TIniFile against files written byte for byte by TTempIni. Section and key names match
 * without regard to case, and blanks around names and values are dropped. Only ';' starts a
 * comment, so "#Port" is an ordinary key, and one matching pair of quotes around a value is
 * removed. When a key repeats within a section, the first occurrence wins, and a section that
 * appears twice adds its later keys. The same content must read alike as CP1251, UTF-8 with or
 * without a BOM, and UTF-16 in either byte order, while a missing or oversized file gives defaults
 * and its own status.
 */
#include "platform/text/ini_file.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/text/encoding.h"

namespace {

// Writes `bytes` to a fresh file and removes it when the test ends.
class TTempIni {
 public:
  // The name joins the process id and a per-run counter, so each TTempIni gets its own file.
  explicit TTempIni(const std::string& bytes)
      : Path(std::filesystem::temp_directory_path() /
             ("vesk_ini_" + std::to_string(getpid()) + "_" + std::to_string(Counter++) + ".ini")) {
    // Binary mode writes the bytes as given, keeping CRLF pairs and UTF-16 bytes unchanged.
    std::ofstream(Path, std::ios::binary) << bytes;
  }
  ~TTempIni() { std::filesystem::remove(Path); }
  std::string Name() const { return Path.string(); }

 private:
  static inline int Counter = 0;
  std::filesystem::path Path;
};

}  // namespace

TEST(IniFile, WindowsRules) {
  TTempIni ini(
      "; comment\r\n"
      "[Other]\r\nServer=wrong\r\n"
      "  [ main ]  \r\n"
      "  Server  =  db.example \r\n"
      "SERVER=second\r\n"
      "# not a comment, but no key either\r\n"
      "#Port=1\r\n"
      "Port=\"3307\"\r\n"
      "Empty=\r\n"
      "no equals sign\r\n"
      "Double = \"db\" \r\n"
      "Single='db'\r\n"
      "Inside=\" spaced \"\r\n"
      "Lone=\"\r\n"
      "Unmatched=\"db'\r\n"
      "Twice=\"\"db\"\"\r\n"
      "Embedded=Extended Properties=\"Driver=x\"\r\n"
      "[MAIN]\r\nConnectionType=second block\r\nExtra=kept\r\n");
  const TIniFile file(ini.Name());
  struct {
    const char* key;
    const char* expected;
  } cases[] = {
      {"server", "db.example"}, {"Port", "3307"}, {"#Port", "1"}, {"Empty", ""},
      {"ConnectionType", "second block"}, {"extra", "kept"}, {"Missing", "default"},
      {"Double", "db"}, {"Single", "db"}, {"Inside", " spaced "}, {"Lone", "\""},
      {"Unmatched", "\"db'"}, {"Twice", "\"db\""}, {"Embedded", "Extended Properties=\"Driver=x\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    // The section is asked for as "Main", while the file spells it "main" and "MAIN". Lone gives a
    // bare quote, and Unmatched keeps both of its unlike quotes.
    EXPECT_EQ(file.ReadString("Main", c.key, "default"), c.expected);
  }
  EXPECT_EQ(file.ReadInteger("main", "port", 1), 3307);
  // A value that is not a number gives the default.
  EXPECT_EQ(file.ReadInteger("main", "server", 7), 7);
  EXPECT_EQ(file.ReadString("Nowhere", "Server", "d"), "d");
}

TEST(IniFile, EncodingsAndMissingFile) {
  const std::string utf8 = "[Main]\nServer=Сервер Ёлка\n";
  for (const std::string& bytes : {Utf8ToCp1251(utf8), utf8, "\xEF\xBB\xBF" + utf8}) {
    TTempIni ini(bytes);
    EXPECT_EQ(TIniFile(ini.Name()).ReadString("main", "server", ""), "Сервер Ёлка");
  }
  // UTF-16 with a BOM, as Notepad saves "Unicode" (little-endian) and "Unicode big endian".
  const std::u16string wide = Utf8ToUtf16(utf8);
  for (const bool bigEndian : {false, true}) {
    SCOPED_TRACE(bigEndian ? "UTF-16 BE" : "UTF-16 LE");
    std::string bytes = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
    for (const char16_t c : wide) {
      // Each UTF-16 unit is split into its high and low bytes, which are written in the order of
      // the chosen endianness after the matching BOM.
      const char high = char(c >> 8), low = char(c & 0xFF);
      bytes += bigEndian ? std::string{high, low} : std::string{low, high};
    }
    TTempIni ini(bytes);
    const TIniFile file(ini.Name());
    EXPECT_EQ(file.Status(), TIniStatus::Read);
    EXPECT_EQ(file.ReadString("main", "server", ""), "Сервер Ёлка");
  }
  const TIniFile missing("/nonexistent/main.ini");
  EXPECT_EQ(missing.ReadString("Main", "Port", "3306"), "3306");
  EXPECT_EQ(missing.Status(), TIniStatus::Missing);
  // The file is kMaxSize semicolons plus the header, so it is over the cap. It is refused whole,
  // and even the Port line at its start is not read.
  TTempIni huge("[Main]\nPort=1\n" + std::string(TIniFile::kMaxSize, ';'));
  const TIniFile tooLarge(huge.Name());
  EXPECT_EQ(tooLarge.Status(), TIniStatus::TooLarge);
  EXPECT_EQ(tooLarge.ReadString("Main", "Port", "3306"), "3306");
}
