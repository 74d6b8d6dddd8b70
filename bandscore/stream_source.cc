#include "bandscore/stream_source.h"

#include "bandscore/generator.h"

namespace bandscore {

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
  return readStreamFile(word, rules);
}

}  // namespace bandscore
