/*
 * Walks the text once by index, gathering characters in word and pushing it at a blank or at the
 * end of the text. Quoted parts go into the same word as their neighbours, so a'b c'd gives the
 * one word ab cd. An unclosed quote or a trailing backslash ends the walk with error set; words
 * split before it stay in the result, so ok() has to be tested before words is used.
 */
#include "bandscore/command_words.h"

namespace bandscore {

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n'; }

bool escapableInDoubleQuotes(char c) { return c == '"' || c == '\\' || c == '$' || c == '`'; }

}  // namespace

CommandWords splitCommand(std::string_view text) {
  CommandWords result;
  std::string word;
  // Kept apart from word.empty(), so that '' yields an empty word while a run of blanks yields
  // none.
  bool inWord = false;
  std::size_t i = 0;
  while (i < text.size()) {
    const char c = text[i];
    if (isBlank(c)) {
      if (inWord) result.words.push_back(word);
      word.clear();
      inWord = false;
      ++i;
      continue;
    }
    inWord = true;
    if (c == '\'') {
      const std::size_t close = text.find('\'', i + 1);
      if (close == std::string_view::npos) {
        result.error = "unclosed single quote";
        return result;
      }
      word.append(text.substr(i + 1, close - i - 1));
      i = close + 1;
    } else if (c == '"') {
      ++i;
      while (i < text.size() && text[i] != '"') {
        // Drops the backslash only before a character it escapes; \n inside double quotes stays
        // two characters.
        if (text[i] == '\\' && i + 1 < text.size() && escapableInDoubleQuotes(text[i + 1])) ++i;
        word.push_back(text[i]);
        ++i;
      }
      if (i == text.size()) {
        result.error = "unclosed double quote";
        return result;
      }
      ++i;
    } else if (c == '\\') {
      if (i + 1 == text.size()) {
        result.error = "backslash at the end";
        return result;
      }
      word.push_back(text[i + 1]);
      i += 2;
    } else {
      word.push_back(c);
      ++i;
    }
  }
  if (inWord) result.words.push_back(word);
  if (result.words.empty()) result.error = "no program named";
  return result;
}

}  // namespace bandscore
