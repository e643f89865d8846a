#pragma once
// UTF-8 decoding for every text the game shows. The game's own strings are
// UTF-8 ("Move to dodge — stand still to shoot!" carries an em dash); anything
// malformed still decodes, each bad sequence becoming one U+FFFD, so a broken
// string shows a visible box instead of crashing or swallowing the rest.

#include <string>
#include <string_view>

inline constexpr char32_t ReplacementCharacter = 0xFFFD;

// Decodes `text`. Invalid input (stray continuation bytes, truncated or
// overlong sequences, surrogates, values above U+10FFFF) yields one U+FFFD per
// maximal invalid subpart, the way browsers count them, and decoding resumes at
// the next byte that can start a character.
std::u32string DecodeUtf8(std::string_view text);

// The UTF-8 bytes of one code point; an invalid one encodes as U+FFFD.
std::string EncodeUtf8(char32_t codepoint);
