// numberstream._rule: adaptband's rule for Python. A Rule is one series of
// the program (its predictor and its last band), made from the options the
// program takes, fed the numbers in its units, and saved and loaded as the
// bytes of its state file. The Python package (numberstream/) reads the
// caller's numbers through the functions here and gives the friendly API.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "adaptband/monitor/series.h"
#include "adaptband/monitor/state_file.h"
#include "adaptband/rule/adaptive_band.h"
#include "adaptband/season/season_list.h"
#include "python/number_input.h"
#include "stream/decimal_number.h"
#include "stream/scaled_number.h"

namespace py = pybind11;

namespace numberstream_python {
namespace {

using Wholes = py::array_t<std::int64_t, py::array::c_style | py::array::forcecast>;
using Reals = py::array_t<double, py::array::c_style | py::array::forcecast>;

// What the program's options make: the settings of its state file, and the
// fresh series.
struct Made {
  // The options the predictor was built from. The getters read them and toBytes writes them out
  // with the series, so they must not change once the series is running.
  adaptband::Settings settings;
  adaptband::Series series;
};

// Both ways to a Rule come through here, the constructor by way of make and fromBytes with the
// settings of a saved header, so a loaded state meets the same range checks as options typed by a
// caller.
Made makeFrom(double coverage, std::optional<adaptband::Center> center,
              const adaptband::SeasonList& seasons, int decimals) {
  // Written as a negated "inside" test so that nan, for which both comparisons are false, is
  // refused as well. The ends 0 and 1 are refused too.
  if (!(coverage > 0.0 && coverage < 1.0)) {
    throw py::value_error("the coverage must be a number between 0 and 1, not " +
                          realText(coverage));
  }
  // kWholeNumbers lies outside 0 to 18 and has to be let through by name; with it standing for -1,
  // a -2 or a 19 is refused.
  if (decimals != stream::kWholeNumbers &&
      (decimals < 0 || decimals > static_cast<int>(stream::kMostDecimals))) {
    throw py::value_error("the decimals must be a whole number from 0 to 18, not " +
                          std::to_string(decimals));
  }
  Made made;
  made.settings.coverage = coverage;
  made.settings.center = center;
  made.settings.seasons = seasons;
  made.settings.decimals = decimals;
  // Options that pass the checks above may still give no predictor. The empty result becomes a
  // ValueError before it could be dereferenced.
  const std::optional<adaptband::AdaptiveBand> predictor =
      adaptband::makeAdaptiveBand(made.settings);
  if (!predictor) throw py::value_error("these options make no rule");
  made.series.predictor = *predictor;
  return made;
}

// From the options as the command line writes them: --center NAME and
// --season P[:K][,...].
Made make(double coverage, const std::optional<std::string>& center,
          const std::optional<std::string>& seasons, int decimals) {
  // Stays empty for None and for "auto" alike, so a rule made with "auto" later reports its center
  // as None, not as the word.
  std::optional<adaptband::Center> fixed;
  if (center && *center != "auto") {
    fixed = adaptband::centerByName(*center);
    if (!fixed) {
      throw py::value_error("unknown center '" + *center +
                            "' (auto, last, smooth, holt, seasonal or ar)");
    }
  }
  adaptband::SeasonList list;
  if (seasons) {
    // An empty value marks a failed read, and its error goes to the caller as it is. With no
    // seasons given the list keeps its default.
    const adaptband::SeasonRead read = adaptband::readSeasons(seasons->c_str());
    if (!read.value) throw py::value_error(read.error);
    list = *read.value;
  }
  return makeFrom(coverage, fixed, list, decimals);
}

// Owns one series and its settings by value. take, takeMany and runOnly all advance that same
// series, so the bands depend on the order of calls, and mixing the three continues one run; the
// getters and toBytes leave it unchanged.
class Rule {
 public:
  Rule(double coverage, const std::optional<std::string>& center,
       const std::optional<std::string>& seasons, int decimals)
      : made_(make(coverage, center, seasons, decimals)) {}
  explicit Rule(Made made) : made_(std::move(made)) {}

  // Expects a number already scaled to the rule's units. Feeding the same number twice counts as
  // two steps of the series.
  std::pair<std::int64_t, std::int64_t> take(std::int64_t nbr) {
    const adaptband::Step step = adaptband::takeNumber(made_.series, nbr);
    return {step.band.lower, step.band.upper};
  }

  // Each number in turn; row i holds the band answered after number i.
  py::array_t<std::int64_t> takeMany(const Wholes& nbrs) {
    // This is the count of elements over all dimensions, and the Wholes type asks for C order, so
    // an input of another shape is read flat, row by row.
    const py::ssize_t count = nbrs.size();
    py::array_t<std::int64_t> bands({count, py::ssize_t{2}});
    const std::int64_t* in = nbrs.data();
    std::int64_t* out = bands.mutable_data();
    {
      // The loop touches raw memory and the series but no Python object, so it can run without the
      // interpreter lock. The pointers are fetched beforehand, and the inner block ends before the
      // return so that the lock is held again when bands is handed back.
      py::gil_scoped_release unlocked;
      for (py::ssize_t i = 0; i < count; ++i) {
        const adaptband::Step step = adaptband::takeNumber(made_.series, in[i]);
        // Rows lie one after the other with two entries each: number 3 fills entries 6 and 7.
        out[2 * i] = step.band.lower;
        out[2 * i + 1] = step.band.upper;
      }
    }
    return bands;
  }

  // The rule alone over the numbers, nothing kept of its answers: the
  // benchmark's measure of the rule's own time.
  std::int64_t runOnly(const Wholes& nbrs) {
    const py::ssize_t count = nbrs.size();
    const std::int64_t* in = nbrs.data();
    std::int64_t sum = 0;
    // The result is a plain integer, so the lock may stay released until the function ends.
    py::gil_scoped_release unlocked;
    for (py::ssize_t i = 0; i < count; ++i) {
      const adaptband::Step step = adaptband::takeNumber(made_.series, in[i]);
      // Folding each lower bound into the result makes it depend on all the steps, so the loop's
      // work cannot be dropped as unused. Exclusive or cannot overflow as an addition could.
      sum ^= step.band.lower;
    }
    return sum;
  }

  // A plain std::string would be decoded as UTF-8 into a Python str; py::bytes keeps the bytes as
  // they are.
  py::bytes toBytes() const {
    return py::bytes(adaptband::singleStateBytes(made_.settings, made_.series));
  }

  // Loads in two passes over the same bytes: the header gives the settings, makeFrom builds a
  // fresh series from them, and loadSingleBytes then fills that series. The order matters, since
  // the load needs a series made with matching options.
  static Rule fromBytes(const std::string& bytes) {
    const std::optional<adaptband::Settings> settings = adaptband::settingsOfState(bytes);
    if (!settings) {
      throw py::value_error(
          "the bytes are not a state of adaptband of this version (a single series, --state "
          "FILE without --keyed)");
    }
    // The count comes from the bytes, and seasons() uses it as the bound of its loop over periods
    // and harmonics, so it is checked before anything works with the list.
    if (settings->seasons.count < 0 || settings->seasons.count > adaptband::kMostPeriods) {
      throw py::value_error("the state is corrupt (its header holds options no run has)");
    }
    Made made =
        makeFrom(settings->coverage, settings->center, settings->seasons, settings->decimals);
    const adaptband::LoadResult loaded =
        adaptband::loadSingleBytes(bytes, "(the bytes given)", made.settings, made.series);
    // Any other outcome throws, and the local Made goes with it, so a series that failed to load
    // never becomes a Rule.
    if (loaded.kind != adaptband::LoadResult::Kind::loaded) {
      // Nothing is left on disk here: the program's last words do not apply.
      const std::string tail = "; left as it is";
      std::string fault = loaded.fault;
      // The length test comes first because the subtraction is unsigned and would wrap for a fault
      // shorter than the 15 characters of tail. A fault of 40 characters is compared from position
      // 25 on.
      if (fault.size() > tail.size() &&
          fault.compare(fault.size() - tail.size(), tail.size(), tail) == 0) {
        fault.resize(fault.size() - tail.size());
      }
      throw py::value_error(fault);
    }
    return Rule(std::move(made));
  }

  double coverage() const { return made_.settings.coverage; }
  // None means that no center was fixed in the options; it does not tell which one the predictor
  // currently uses.
  std::optional<std::string> center() const {
    if (!made_.settings.center) return std::nullopt;
    return std::string(adaptband::centerName(*made_.settings.center));
  }
  int decimals() const { return made_.settings.decimals; }
  std::vector<std::pair<double, int>> seasons() const {
    std::vector<std::pair<double, int>> list;
    const adaptband::SeasonList& s = made_.settings.seasons;
    // periods and harmonics run in parallel, so entry i of both makes one pair, in the order of
    // the settings' list.
    for (int i = 0; i < s.count; ++i) list.emplace_back(s.periods[i], s.harmonics[i]);
    return list;
  }
  bool started() const { return made_.series.answeredOnce; }
  std::optional<std::pair<std::int64_t, std::int64_t>> answered() const {
    // The same flag as started(): until a first answer the stored band is no answer, so None is
    // returned in place of its fields.
    if (!made_.series.answeredOnce) return std::nullopt;
    return std::make_pair(made_.series.answered.lower, made_.series.answered.upper);
  }

 private:
  Made made_;
};

// The numbers in the rule's units, or where the first that does not read is
// and why: (numbers, -1, "") or (numbers, position, fault).
std::tuple<py::array_t<std::int64_t>, py::ssize_t, std::string> scaleReals(const Reals& values,
                                                                           int decimals) {
  const py::ssize_t count = values.size();
  // The memory is not filled in advance. When a value fails at position i, the entries before i
  // are valid and those from i on hold nothing meaningful, so a caller must not read past the
  // fault.
  py::array_t<std::int64_t> nbrs(count);
  const double* in = values.data();
  std::int64_t* out = nbrs.mutable_data();
  for (py::ssize_t i = 0; i < count; ++i) {
    const Scaled read = scaleReal(in[i], decimals);
    // Stops at the first fault with its position counted from 0: for 1.5, nan, 2.0 with one
    // decimal, entry 0 is 15 and the position is 1.
    if (!read.ok) return {nbrs, i, read.fault};
    out[i] = read.nbr;
  }
  return {nbrs, -1, ""};
}

std::tuple<py::array_t<std::int64_t>, py::ssize_t, std::string> scaleWholes(const Wholes& values,
                                                                            int decimals) {
  const py::ssize_t count = values.size();
  // With no decimals, or with 0 of them, the unit is 1, so the values already stand in the rule's
  // units and need no reading one by one.
  if (decimals <= 0) return {py::array_t<std::int64_t>(values), -1, ""};
  py::array_t<std::int64_t> nbrs(count);
  const std::int64_t* in = values.data();
  std::int64_t* out = nbrs.mutable_data();
  for (py::ssize_t i = 0; i < count; ++i) {
    // The unit is 10^-decimals: with decimals 2 a whole 5 becomes 500.
    const Scaled read = scaleWhole(in[i], decimals);
    if (!read.ok) return {nbrs, i, read.fault};
    out[i] = read.nbr;
  }
  return {nbrs, -1, ""};
}

// A number, or the fault: (number, "") or (None, fault).
std::pair<std::optional<std::int64_t>, std::string> asPair(const Scaled& read) {
  // The fault travels as a value, not as an exception, in the same manner as in the array
  // functions above.
  if (!read.ok) return {std::nullopt, read.fault};
  return {read.nbr, ""};
}

py::array_t<double> realsOf(const Wholes& bounds, int decimals) {
  // Takes the shape of the input, so the two-column bands of takeMany come back as two columns.
  // Both arrays are in C order, which lets one flat index serve both.
  py::array_t<double> reals(bounds.request().shape);
  const std::int64_t* in = bounds.data();
  double* out = reals.mutable_data();
  for (py::ssize_t i = 0; i < bounds.size(); ++i) out[i] = realOf(in[i], decimals);
  return reals;
}

}  // namespace
}  // namespace numberstream_python

// The name given here must match the file name of the built extension, because Python looks up the
// init function by it.
PYBIND11_MODULE(_rule, m) {
  using numberstream_python::Rule;
  m.doc() = "adaptband's rule: the extension under the numberstream package";
  // The constructor taking a Made is not bound, so Python gets a Rule from options or from
  // from_bytes. None for center or seasons arrives as an empty optional through pybind11/stl.h.
  py::class_<Rule>(m, "Rule")
      .def(py::init<double, const std::optional<std::string>&, const std::optional<std::string>&,
                    int>(),
           py::arg("coverage"), py::arg("center"), py::arg("seasons"), py::arg("decimals"))
      .def("take", &Rule::take, py::arg("nbr"))
      .def("take_many", &Rule::takeMany, py::arg("nbrs"))
      .def("run_only", &Rule::runOnly, py::arg("nbrs"))
      .def("to_bytes", &Rule::toBytes)
      .def_static("from_bytes", &Rule::fromBytes, py::arg("data"))
      .def_property_readonly("coverage", &Rule::coverage)
      .def_property_readonly("center", &Rule::center)
      .def_property_readonly("decimals", &Rule::decimals)
      .def_property_readonly("seasons", &Rule::seasons)
      .def_property_readonly("started", &Rule::started)
      .def_property_readonly("answered", &Rule::answered);
  m.def("scale_reals", &numberstream_python::scaleReals, py::arg("values"), py::arg("decimals"));
  m.def("scale_wholes", &numberstream_python::scaleWholes, py::arg("values"), py::arg("decimals"));
  // The lambdas are needed because Scaled is not registered with pybind11; asPair turns it into a
  // pair that the module can convert.
  m.def(
      "scale_real",
      [](double value, int decimals) {
        return numberstream_python::asPair(numberstream_python::scaleReal(value, decimals));
      },
      py::arg("value"), py::arg("decimals"));
  m.def(
      "scale_whole",
      [](std::int64_t value, int decimals) {
        return numberstream_python::asPair(numberstream_python::scaleWhole(value, decimals));
      },
      py::arg("value"), py::arg("decimals"));
  m.def(
      "scale_text",
      [](const std::string& text, int decimals) {
        return numberstream_python::asPair(numberstream_python::scaleText(text, decimals));
      },
      py::arg("text"), py::arg("decimals"));
  m.def("reals_of", &numberstream_python::realsOf, py::arg("bounds"), py::arg("decimals"));
  m.def("real_of", &numberstream_python::realOf, py::arg("bound"), py::arg("decimals"));
  m.def("real_text", &numberstream_python::realText, py::arg("value"));
  // Gives the Python side the same limit that makeFrom checks against.
  m.attr("MOST_DECIMALS") = stream::kMostDecimals;
}
