// Texts are UTF-8 inside the program; texts from outside that are not are read as CP1252 here.
#pragma once

#include <string>
#include <string_view>

namespace mv
{

// Whether a text is well-formed UTF-8 (no overlong forms, no surrogates, nothing above U+10FFFF).
bool IsUtf8(std::string_view text);

// The characters of a text: UTF-8 sequences where they are well-formed, every other byte read as
// CP1252 (the code page of older databases, settings and recordings); CP1252's five unused bytes
// become U+FFFD.
std::u32string DecodeText(std::string_view text);

// A text as UTF-8: a well-formed one unchanged, otherwise as DecodeText reads it.
std::string ToUtf8(std::string_view text);

void AppendUtf8(std::string& out, char32_t c);

// The characters of a UTF-8 text, as a user counts them for a length limit: every byte that does not
// continue a sequence.
size_t Utf8Length(std::string_view text);

// The CP1252 byte of a character, or -1 when the code page has none.
int Cp1252Byte(char32_t c);

} // namespace mv
