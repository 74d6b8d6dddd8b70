/*
 * Splits a command text in one pass from left to right, without going back. run repeats step until
 * the text ends or an error is set; step takes one byte and leaves quotes and backslashes to
 * helpers, which move at_ past what they use up. Bytes gather in word_ until endWord stores them.
 * A Splitter serves one run, since its position and result are not reset.
 */
#include "process/command_words.h"

namespace process {

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n'; }

// Bytes that mean something to a shell beyond quoting and splitting.
bool needsShell(char c) { return std::string_view("$`|&;<>()").find(c) != std::string_view::npos; }

// After a backslash inside double quotes, the bytes that lose it.
bool escapableInDoubleQuotes(char c) {
  return c == '$' || c == '`' || c == '"' || c == '\\' || c == '\n';
}

class Splitter {
 public:
  explicit Splitter(std::string_view text) : text_(text) {}

  CommandWords run() {
    while (at_ < text_.size() && result_.error.empty()) step();
    // Words finished before the error stay in the result: "a | b" gives the word a along with the
    // error.
    if (!result_.error.empty()) return result_;
    endWord();
    if (result_.words.empty()) result_.error = "no program named";
    return result_;
  }

 private:
  void step() {
    const char c = text_[at_++];
    if (isBlank(c)) {
      endWord();
    } else if (c == '\'') {
      singleQuoted();
    } else if (c == '"') {
      doubleQuoted();
    } else if (c == '\\') {
      escaped();
    } else if (needsShell(c)) {
      result_.error = std::string("'") + c + "' needs a shell: quote it, or run one with sh -c";
    } else {
      append(c);
    }
  }

  void singleQuoted() {
    // Set even when nothing lies between the quotes; a word already begun goes on, so a'b' is ab.
    inWord_ = true;
    const std::size_t close = text_.find('\'', at_);
    if (close == std::string_view::npos) {
      result_.error = "unbalanced single quote";
      return;
    }
    word_.append(text_.substr(at_, close - at_));
    at_ = close + 1;
  }

  void doubleQuoted() {
    inWord_ = true;
    while (at_ < text_.size()) {
      const char c = text_[at_++];
      if (c == '"') return;
      // The next byte is only looked at here: \x keeps both bytes, while \$ leaves just the $.
      if (c == '\\' && at_ < text_.size() && escapableInDoubleQuotes(text_[at_])) {
        const char next = text_[at_++];
        if (next != '\n') word_ += next;  // backslash and line feed join lines
      } else {
        word_ += c;
      }
    }
    result_.error = "unbalanced double quote";
  }

  void escaped() {
    if (at_ == text_.size()) {
      result_.error = "a backslash at the end escapes nothing";
      return;
    }
    const char next = text_[at_++];
    // A backslash before a line feed adds nothing and begins no word.
    if (next != '\n') append(next);
  }

  void append(char c) {
    inWord_ = true;
    word_ += c;
  }

  // A quoted empty string ('' or "") is a word of its own.
  void endWord() {
    if (inWord_) result_.words.push_back(word_);
    word_.clear();
    inWord_ = false;
  }

  std::string_view text_;
  std::size_t at_ = 0;
  std::string word_;
  bool inWord_ = false;
  CommandWords result_;
};

}  // namespace

CommandWords splitCommand(std::string_view text) { return Splitter(text).run(); }

}  // namespace process
