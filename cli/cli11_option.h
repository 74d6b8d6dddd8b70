// The option readers of option_value.h plugged into CLI11, for the programs
// built with it (bandscore, evaluate): the value is read by the shared
// reader, not by CLI11's own conversion, and a refused value or a parse
// error is told in the words every program uses. Include it only where
// CLI11 is at hand.
#ifndef CLI_CLI11_OPTION_H_
#define CLI_CLI11_OPTION_H_

#include <CLI/CLI.hpp>
#include <cstdint>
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

// Adds an option whose value is a count from low to high (read with
// readCount, named by the last of names in a refusal), its range shown in the
// help.
template <typename T>
CLI::Option* addCountOption(CLI::App& app, const std::string& names, T& target, std::uint64_t low,
                            std::uint64_t high, const std::string& description) {
  const std::string name = names.substr(names.rfind(',') + 1);
  return addValueOption(
             app, names, target,
             [name, low, high](std::string_view text) { return readCount(name, text, low, high); },
             description)
      ->type_name("UINT in [" + std::to_string(low) + " - " + std::to_string(high) + "]");
}

// CLI11's parse errors told as "PROGRAM: FAULT" and the hint to run with --help.
inline void useOurFailureMessage(CLI::App& app, const std::string& program) {
  app.failure_message([program](const CLI::App*, const CLI::Error& error) {
    return usageFailureText(program, error.what());
  });
}

}  // namespace cli

#endif  // CLI_CLI11_OPTION_H_
