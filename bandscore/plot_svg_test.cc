/*
 * Draws plots of small made-up streams with plotSvg and judges the SVG text that comes back, by
 * counting substrings and by walking it with the XML checker defined here. Several tests share the
 * input from sawtooth(), whose misses can be worked out by hand; group() cuts out one element and
 * countOf() counts within it. Other inputs go to the limits: one number or none, the widest bands,
 * 300000 points. The checker has a test of its own, and xmllint gives a second opinion where it is
 * installed.
 */
#include "bandscore/plot_svg.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <fstream>
#include <set>

#include "bandscore/svg_writer.h"
#include "bandscore/testing/test_support.h"

namespace bandscore {
namespace {

// A small checker of XML well-formedness, enough for what the plot writes:
// a declaration, elements with quoted attributes, text, and the five
// predefined entities. "" when well-formed, else what is wrong.
class XmlChecker {
 public:
  // Keeps a reference, so the string must outlive the checker. Building one from a temporary works
  // as long as check() is called in the same expression.
  explicit XmlChecker(const std::string& text) : text_(text) {}

  // Walks the text once, with open as the stack of elements not yet closed. An element that closes
  // itself is not pushed. For an a that holds an unclosed b, the end tag of a finds b on top of
  // the stack and is reported as unbalanced.
  std::string check() {
    if (text_.rfind("<?xml ", 0) == 0) pos_ = text_.find("?>") + 2;
    std::vector<std::string> open;
    bool hadRoot = false;
    while (pos_ < text_.size()) {
      if (text_[pos_] != '<') {
        const std::string problem = checkText();
        if (!problem.empty()) return problem;
        continue;
      }
      if (text_.compare(pos_, 2, "</") == 0) {
        pos_ += 2;
        const std::string name = readName();
        if (open.empty() || open.back() != name) return "unbalanced </" + name + ">";
        open.pop_back();
        // At the end of the text pos_ equals size(), where a const string yields a null character,
        // so a tag that is cut off is reported without reading past the end.
        if (text_[pos_] != '>') return "bad end tag " + name;
        ++pos_;
        continue;
      }
      ++pos_;
      const std::string name = readName();
      if (name.empty()) return "tag without a name at " + std::to_string(pos_);
      if (open.empty() && hadRoot) return "second root element " + name;
      hadRoot = true;
      const std::string problem = readAttributes(name);
      if (!problem.empty()) return problem;
      if (text_.compare(pos_, 2, "/>") == 0) {
        pos_ += 2;
      } else if (text_[pos_] == '>') {
        ++pos_;
        open.push_back(name);
      } else {
        return "bad tag " + name;
      }
    }
    if (!open.empty()) return "unclosed <" + open.back() + ">";
    return hadRoot ? "" : "no root element";
  }

 private:
  std::string readName() {
    const std::size_t begin = pos_;
    while (pos_ < text_.size() &&
           (std::isalnum(static_cast<unsigned char>(text_[pos_])) || text_[pos_] == '-' ||
            text_[pos_] == ':' || text_[pos_] == '_')) {
      ++pos_;
    }
    return text_.substr(begin, pos_ - begin);
  }

  void skipBlanks() {
    while (pos_ < text_.size() && std::isspace(static_cast<unsigned char>(text_[pos_]))) ++pos_;
  }

  std::string readAttributes(const std::string& element) {
    std::set<std::string> seen;
    for (;;) {
      skipBlanks();
      if (pos_ >= text_.size()) return "end inside <" + element;
      if (text_[pos_] == '>' || text_[pos_] == '/') return "";
      const std::string name = readName();
      if (name.empty()) return "bad attribute in <" + element;
      if (!seen.insert(name).second) return "attribute " + name + " twice in <" + element;
      if (text_.compare(pos_, 2, "=\"") != 0) return "unquoted " + name + " in <" + element;
      pos_ += 2;
      const std::size_t end = text_.find('"', pos_);
      if (end == std::string::npos) return "unterminated " + name;
      const std::string problem = checkCharacters(text_.substr(pos_, end - pos_));
      if (!problem.empty()) return problem + " in " + name;
      pos_ = end + 1;
    }
  }

  std::string checkText() {
    const std::size_t end = std::min(text_.find('<', pos_), text_.size());
    const std::string problem = checkCharacters(text_.substr(pos_, end - pos_));
    pos_ = end;
    return problem;
  }

  static std::string checkCharacters(const std::string& chars) {
    for (std::size_t i = 0; i < chars.size(); ++i) {
      // Unsigned, so that bytes of UTF-8 text, 0x80 and up, are not negative and do not count as
      // control bytes.
      const unsigned char c = static_cast<unsigned char>(chars[i]);
      if (c == '<') return "raw <";
      if (c < 0x20 && c != '\n' && c != '\t' && c != '\r') return "control byte";
      if (c != '&') continue;
      bool known = false;
      for (const char* entity : {"&amp;", "&lt;", "&gt;", "&quot;", "&apos;"}) {
        known = known || chars.compare(i, std::string(entity).size(), entity) == 0;
      }
      if (!known) return "bare &";
    }
    return "";
  }

  const std::string& text_;
  std::size_t pos_ = 0;
};

std::size_t countOf(const std::string& text, const std::string& part) {
  std::size_t count = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
    ++count;
  }
  return count;
}

// The text of the element that starts with `start`, up to its end tag.
std::string group(const std::string& svg, const std::string& start) {
  const std::size_t begin = svg.find(start);
  if (begin == std::string::npos) return "";
  // Stops at the first closing g tag, so the group must not hold another group. With no such tag,
  // substr cuts the length to what is left of the text.
  return svg.substr(begin, svg.find("</g>", begin) - begin);
}

// Numbers at even positions are 0 and those at odd positions 10. The title and the second label
// hold characters that XML reserves, so that the tests can see them escaped.
PlotInput sawtooth() {
  PlotInput input;
  input.title = "saw & <teeth>";
  for (int t = 0; t < 40; ++t) input.nbrs.push_back(t % 2 == 0 ? 0 : 10);
  // "narrow" answers [-1, 1] every time: it misses each 10 (every other
  // number). "wide" answers [-100, 100] and misses nothing. "gone" answered
  // only the first three numbers.
  input.series.push_back({"narrow", std::vector<Band>(40, Band{-1, 1})});
  input.series.push_back({"wide \"quoted\"", std::vector<Band>(40, Band{-100, 100})});
  input.series.push_back({"gone", std::vector<Band>(3, Band{0, 10})});
  input.points = 30;
  return input;
}

TEST(PlotSvg, WellFormedWithOneRibbonPerProgram) {
  const std::string svg = plotSvg(sawtooth());
  EXPECT_EQ(XmlChecker(svg).check(), "");
  EXPECT_EQ(countOf(svg, "class=\"ribbon\""), 3u);
  EXPECT_EQ(countOf(svg, "data-program=\"narrow\""), 2u);  // ribbon and misses
  EXPECT_NE(svg.find("wide &quot;quoted&quot;"), std::string::npos);
  EXPECT_NE(svg.find("saw &amp; &lt;teeth&gt;: the last 30 of 40 numbers"), std::string::npos);
}

// A band is judged against the number after the one it answers. In the window the 10s stand at 11,
// 13 and so on to 39, which is (39 - 11) / 2 + 1 = 15, all outside [-1, 1]. The three bands of
// "gone" are for numbers 1 to 3, before the window begins.
TEST(PlotSvg, MarksEachMissInTheWindow) {
  const std::string svg = plotSvg(sawtooth());
  // The window holds numbers 10..39 (0-based); 15 of them are 10s.
  EXPECT_EQ(countOf(group(svg, "<g class=\"misses\" data-program=\"narrow\""), "class=\"miss\""),
            15u);
  EXPECT_EQ(countOf(group(svg, "<g class=\"misses\" data-program=\"wide"), "class=\"miss\""), 0u);
  // "gone" has no band in the window at all: an empty ribbon, no misses.
  EXPECT_NE(svg.find("data-program=\"gone\" d=\"\""), std::string::npos);
  EXPECT_NE(svg.find("narrow (15 missed)"), std::string::npos);
}

TEST(PlotSvg, TheStreamLineHasOnePointPerNumberDrawn) {
  const std::string svg = plotSvg(sawtooth());
  const std::size_t begin = svg.find("class=\"stream\" points=\"");
  ASSERT_NE(begin, std::string::npos);
  // 23 is the length of the text searched for above, so this finds the quote that closes the list
  // of points. A point is written as x,y, hence one comma for each.
  const std::size_t end = svg.find('"', begin + 23);
  EXPECT_EQ(countOf(svg.substr(begin, end - begin), ","), 30u);
}

// A single number gives the x axis no extent, the widest band strains the y scale, and the empty
// stream comes with three bands still in its series. The document must stay well-formed in each
// case.
TEST(PlotSvg, ExtremeBandsAndShortStreamsStayWellFormed) {
  PlotInput input;
  input.title = "extreme";
  input.nbrs = {5};
  input.series.push_back({"all", {Band{stream::kNumberMin, stream::kNumberMax}}});
  EXPECT_EQ(XmlChecker(plotSvg(input)).check(), "");
  input.nbrs = {5, 6, stream::kNumberMax};
  input.series[0].bands.assign(3, Band{stream::kNumberMin, stream::kNumberMax});
  const std::string svg = plotSvg(input);
  EXPECT_EQ(XmlChecker(svg).check(), "");
  // No "nan" or "inf" among the numbers ("dominant-baseline" holds a nan).
  EXPECT_EQ(countOf(svg, "nan"), countOf(svg, "dominant"));
  EXPECT_EQ(countOf(svg, "inf"), 0u);
  input.nbrs.clear();
  EXPECT_EQ(XmlChecker(plotSvg(input)).check(), "");
}

// However many numbers are drawn, the document stays within a bound set by
// the plot's pixel columns and the number of programs.
TEST(PlotSvg, ManyPointsGiveADocumentOfBoundedSize) {
  PlotInput input;
  input.title = "long";
  std::uint64_t bits = 1;
  Number level = 0;
  for (std::size_t t = 0; t < 300000; ++t) {
    // A linear congruential generator with a fixed start, wrapping in 64 bits, so each run draws
    // the same walk. The shift keeps the top 10 bits, 0 to 1023, which makes a step of -512 to
    // 511.
    bits = bits * 6364136223846793005u + 1442695040888963407u;
    level += static_cast<Number>(bits >> 54) - 512;
    input.nbrs.push_back(level);
  }
  // Eight programs: every other band misses, every band misses, none does.
  for (int i = 0; i < 8; ++i) {
    PlotSeries series{"program" + std::to_string(i), {}};
    for (std::size_t t = 0; t + 1 < input.nbrs.size(); ++t) {
      // No step is larger than 512, so a margin of 1000000 misses nothing. A margin of 0 around
      // nbrs[t] + 5 misses unless the step is exactly 5, and a margin of 400 misses 223 of the
      // 1024 possible steps.
      const Number margin = i % 3 == 0 ? 1000000 : (i % 3 == 1 ? 0 : 400);
      const Number center = input.nbrs[t] + (i % 3 == 1 ? 5 : 0);
      series.bands.push_back(Band{center - margin, center + margin});
    }
    input.series.push_back(series);
  }
  std::size_t largest = 0;
  for (std::size_t points : {std::size_t{10000}, std::size_t{100000}, std::size_t{300000}}) {
    input.points = points;
    const std::string svg = plotSvg(input);
    EXPECT_EQ(XmlChecker(svg).check(), "") << points;
    largest = std::max(largest, svg.size());
    // The stream's line: at most two points a pixel column.
    const std::size_t begin = svg.find("class=\"stream\" points=\"");
    const std::size_t end = svg.find('"', begin + 23);
    EXPECT_LE(countOf(svg.substr(begin, end - begin), ","), 2u * 880u) << points;
  }
  // 100 KiB a program, 800 KiB in all, must hold for the largest of the three documents, although
  // their points differ thirtyfold.
  EXPECT_LT(largest, 8u * 100u * 1024u);
}

// One good text, then five with a single flaw each: an element left open, an unquoted value, a
// bare ampersand, a repeated attribute and a second root.
TEST(XmlChecker, CatchesWhatIsNotWellFormed) {
  EXPECT_EQ(XmlChecker("<a><b/></a>").check(), "");
  EXPECT_NE(XmlChecker("<a><b></a>").check(), "");
  EXPECT_NE(XmlChecker("<a x=1/>").check(), "");
  EXPECT_NE(XmlChecker("<a>x & y</a>").check(), "");
  EXPECT_NE(XmlChecker("<a x=\"1\" x=\"2\"/>").check(), "");
  EXPECT_NE(XmlChecker("<a/><b/>").check(), "");
}

TEST(PlotSvg, XmllintAgrees) {
  if (!onPath("xmllint")) GTEST_SKIP() << "no xmllint";
  const std::string path = ::testing::TempDir() + "/bandscore_plot.svg";
  // The stream is a temporary that closes at the end of this statement, so the file is written out
  // before xmllint opens it.
  std::ofstream(path) << plotSvg(sawtooth());
  EXPECT_EQ(runTool({"xmllint", "--noout", path}), 0);
}

}  // namespace
}  // namespace bandscore
