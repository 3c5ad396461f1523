// The one boundary between the interface's text and the texts stored in
// records. Records hold Big5-HKSCS bytes (queries compare and sort those
// bytes); the interface works in Unicode. Convert only here.
//
// A character with no Big5-HKSCS form (a simplified character, an emoji)
// is refused: toBig5 fails and names it, and the caller stores nothing.
// Any thread may call these.
#pragma once

#include <optional>
#include <string>
#include <string_view>

// UTF-8 to Big5-HKSCS. On failure returns nullopt and, when `badChar` is
// given, puts the first character that has no Big5 form there (UTF-8).
std::optional<std::string> toBig5(std::string_view utf8, std::string* badChar = nullptr);

// Big5-HKSCS to UTF-8. Bytes that are not Big5 (a damaged record) become
// U+FFFD so that they show as damaged rather than vanish.
std::string fromBig5(std::string_view big5);

// The message that tells the user which character cannot be stored.
std::string big5RefusalMessage(const std::string& badChar);
