// The option readers of option_value.h plugged into CLI11, for the programs
// built with it (bandscore, evaluate): the value is read by the shared
// reader, not by CLI11's own conversion, and a refused value or a parse
// error is told in the words every program uses. Include it only where
// CLI11 is at hand.
#ifndef CLI_CLI11_OPTION_H_
#define CLI_CLI11_OPTION_H_

#include <CLI/CLI.hpp>
#include <sstream>
#include <string>
#include <string_view>

#include "cli/option_fault.h"
#include "cli/option_value.h"

namespace cli {

// Adds an option whose value read(text) reads into target; read returns a
// ValueRead. The help shows target's value at the time of the call as the
// default, and the type CLI11 would show for target.
template <typename T, typename Read>
CLI::Option* addValueOption(CLI::App& app, const std::string& names, T& target, Read read,
                            const std::string& description) {
  std::ostringstream shown;
  shown << target;
  CLI::Option* option = app.add_option_function<std::string>(
      names,
      [&target, read](const std::string& text) {
        const auto got = read(std::string_view(text));
        if (!got.value) throw CLI::ValidationError(got.error);
        target = static_cast<T>(*got.value);
      },
      description);
  return option->type_name(CLI::detail::type_name<T>())->default_str(shown.str());
}

// CLI11's parse errors told as "PROGRAM: FAULT" and the hint to run with --help.
inline void useOurFailureMessage(CLI::App& app, const std::string& program) {
  app.failure_message([program](const CLI::App*, const CLI::Error& error) {
    return usageFailureText(program, error.what());
  });
}

}  // namespace cli

#endif  // CLI_CLI11_OPTION_H_
