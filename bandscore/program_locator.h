// Finding the predictor programs: a word with a slash is a path; a bare name
// is looked up in the folders of PATH. The default programs are taken from
// the folder bandscore itself is in, else from PATH.
#ifndef BANDSCORE_PROGRAM_LOCATOR_H_
#define BANDSCORE_PROGRAM_LOCATOR_H_

#include <string>
#include <vector>

namespace bandscore {

struct ProgramLocation {
  std::string label;              // the name the reports show
  std::string path;               // empty when the program was not found
  std::vector<std::string> argv;  // a command's words, the first one as written
  std::string error;              // why it cannot run; empty when it can
};

const std::vector<std::string>& defaultProgramNames();

// True for a regular file this process may execute.
bool isExecutableFile(const std::string& path);

// The first executable name in the colon-separated folders of searchPath (an
// empty folder is the current one); "" when none has it.
std::string findInPath(const std::string& name, const std::string& searchPath);

// A -p word: a path when it holds a slash, else a name looked up in PATH.
ProgramLocation locateProgram(const std::string& word, const std::string& searchPath);

// A default program: in ownFolder when it is there, else looked up in PATH.
ProgramLocation locateDefault(const std::string& name, const std::string& ownFolder,
                              const std::string& searchPath);

// A command with arguments, such as "adaptband -c 0.9": split into words
// (command_words.h), and its first word looked up as locateDefault does.
ProgramLocation locateCommand(const std::string& command, const std::string& ownFolder,
                              const std::string& searchPath);

// The folder of the running executable ("" when it cannot be told).
std::string ownFolder();

}  // namespace bandscore

#endif  // BANDSCORE_PROGRAM_LOCATOR_H_
