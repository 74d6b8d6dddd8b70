/*
 * Settles what a stream word means in a fixed order: a valid generator word is generated, a
 * malformed one is an error, and the rest is read as a file. Only a word that is shaped like a
 * generator's and names no file gets the error that lists the generators.
 */
#include "bandscore/stream_source.h"

#include <sys/stat.h>

#include <cerrno>

#include "scoring/generator.h"

namespace bandscore {

namespace {

using scoring::generate;
using scoring::generatorNameList;
using scoring::GeneratorParse;
using scoring::parseGeneratorWord;
using scoring::readStreamFile;

// NAME:... with a name of lower-case letters only, such as "random:10": a
// generator's word with a name that is not a generator's.
bool looksLikeGenerator(const std::string& word) {
  const std::size_t colon = word.find(':');
  if (colon == 0 || colon == std::string::npos) return false;
  for (std::size_t i = 0; i < colon; ++i) {
    if (word[i] < 'a' || word[i] > 'z') return false;
  }
  return true;
}

bool missingFile(const std::string& path) {
  struct stat status;
  // Only ENOENT counts as missing; a path that fails for another reason, such as permission, goes
  // on to readStreamFile.
  return stat(path.c_str(), &status) != 0 && errno == ENOENT;
}

}  // namespace

StreamRead loadStream(const std::string& word, const ReadRules& rules) {
  const GeneratorParse parse = parseGeneratorWord(word);
  switch (parse.kind) {
    case GeneratorParse::Kind::generator:
      return StreamRead{generate(parse.settings), "", 0, ""};
    case GeneratorParse::Kind::invalid:
      return StreamRead{{}, parse.error, 0, ""};
    case GeneratorParse::Kind::notGenerator:
      break;
  }
  // Both conditions are needed: an existing file called random:10 is still read as a file.
  if (looksLikeGenerator(word) && missingFile(word)) {
    StreamRead unknown;
    unknown.error = word + ": no such generator or file; the generators are " + generatorNameList();
    return unknown;
  }
  return readStreamFile(word, rules);
}

}  // namespace bandscore
