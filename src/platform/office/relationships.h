// The relationships part of a package (`_rels/.rels`, `word/_rels/document.xml.rels`, ...):
// which other part, or outside address, an id such as "rId5" stands for.
#pragma once

#include <string>
#include <string_view>
#include <vector>

struct TRelationship {
  std::string Id;
  std::string Type;    // full type URI; compare with TRelationships::OfType
  std::string Target;  // part name inside the package (resolved, no leading '/'), or the address
  bool External = false;
};

struct TRelationships {
  std::vector<TRelationship> Items;

  // Null when there is none.
  const TRelationship* ById(std::string_view id) const;
  // The first relationship whose type ends in "/" + kind ("officeDocument", "image", ...); the
  // transitional and the strict form of the format differ only before that.
  const TRelationship* OfType(std::string_view kind) const;
};

// Parses the XML of a relationships part whose targets are relative to `sourcePart` (empty for
// the package's own `_rels/.rels`). Malformed XML gives an empty set: a missing relationship is
// reported by whoever needed it.
TRelationships ParseRelationships(std::string_view xml, std::string_view sourcePart);

// "word/document.xml" -> "word/_rels/document.xml.rels"; "" -> "_rels/.rels".
std::string RelationshipsPartOf(std::string_view part);
// A target relative to the folder of `sourcePart` (or absolute with '/') as a part name:
// "media/a.png" from "word/document.xml" -> "word/media/a.png"; ".." steps up.
std::string ResolvePartName(std::string_view sourcePart, std::string_view target);
