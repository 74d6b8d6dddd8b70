// ChildPartner: the predictor program run as a child process through the
// process library: pipes on its standard input, output and error (what it
// writes on standard error is passed on to bandwrap's as it is read, while
// bandwrap waits on it), every signal at its default action,
// a process group of its own that is killed whole when it misbehaves.
#ifndef BANDWRAP_CHILD_H_
#define BANDWRAP_CHILD_H_

#include <string>
#include <vector>

#include "bandwrap/partner.h"

namespace bandwrap {

class ChildPartner : public Partner {
 public:
  // Starts argv (argv[0] looked up in PATH when it has no slash). 0, or the
  // errno value of why it did not start.
  int start(const std::vector<std::string>& argv);

  process::IoResult send(std::string_view bytes, Deadline deadline) override;
  process::LineResult readLine(Deadline deadline) override;
  bool hasMoreOutput() override;
  process::Ending finish(Deadline deadline) override;
  process::Ending stop() override;

 private:
  process::Child child_;
};

}  // namespace bandwrap

#endif  // BANDWRAP_CHILD_H_
