#include "bandscore/stream_source.h"

#include "bandscore/generator.h"

namespace bandscore {

StreamRead loadStream(const std::string& word) {
  const GeneratorParse parse = parseGeneratorWord(word);
  switch (parse.kind) {
    case GeneratorParse::Kind::generator:
      return StreamRead{generate(parse.settings), ""};
    case GeneratorParse::Kind::invalid:
      return StreamRead{{}, parse.error};
    case GeneratorParse::Kind::notGenerator:
      break;
  }
  return readStreamFile(word);
}

}  // namespace bandscore
