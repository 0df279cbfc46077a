// The content-types part of a package (`[Content_Types].xml`): the media type of each part, by
// an override for the part's name or a default for its extension.
#pragma once

#include <string>
#include <string_view>
#include <vector>

class TContentTypes {
 public:
  // Malformed XML gives an empty table (every part then has an empty type).
  static TContentTypes Parse(std::string_view xml);

  // The media type of a part ("image/png"), empty when the table does not say.
  std::string Of(std::string_view partName) const;

 private:
  std::vector<std::pair<std::string, std::string>> defaults_;   // extension (lower case), type
  std::vector<std::pair<std::string, std::string>> overrides_;  // part name without '/', type
};
