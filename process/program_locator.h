// Finding the programs a command names before anything runs (bandscore's
// and evaluate's -p values). A command's first word is the program, the
// rest its arguments. A first word with a slash is a path; a bare name is
// taken from the folder the running program is in, else from the folders of
// PATH. Why a program cannot be found or started is told at once.
#ifndef PROCESS_PROGRAM_LOCATOR_H_
#define PROCESS_PROGRAM_LOCATOR_H_

#include <string>
#include <vector>

namespace process {

struct ProgramLocation {
  std::string label;              // the command as written: the name the reports show
  std::string path;               // the file to start
  std::vector<std::string> argv;  // the words, the first one as written
  std::string error;              // why it cannot run; empty when it can
};

// True for a regular file this process may execute.
bool isExecutableFile(const std::string& path);

// Why the file at path cannot be started, as far as can be told without
// starting it: "" when it can. A missing file, a folder, a file without the
// execute bit, a file that is neither a binary nor a script starting with
// "#!", a script whose interpreter cannot be run.
std::string unstartableReason(const std::string& path);

// A command (a -p value, or a default program's name): split, and its first
// word looked up beside the running program (in ownFolder, unless empty),
// then in searchPath as searchIn (spawn.h) does.
ProgramLocation locateCommand(const std::string& command, const std::string& ownFolder,
                              const std::string& searchPath);

// The folder of the running executable ("" when it cannot be told).
std::string ownFolder();

}  // namespace process

#endif  // PROCESS_PROGRAM_LOCATOR_H_
