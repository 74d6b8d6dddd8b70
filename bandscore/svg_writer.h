// A small writer of SVG elements: a tag, its attributes in the order given,
// and either no content or text content; every value escaped.
#ifndef BANDSCORE_SVG_WRITER_H_
#define BANDSCORE_SVG_WRITER_H_

#include <string>
#include <string_view>

namespace bandscore {

class SvgElement {
 public:
  explicit SvgElement(std::string_view tag);

  // A coordinate or size, written with one decimal.
  SvgElement& set(std::string_view name, double value);
  SvgElement& set(std::string_view name, std::string_view value);

  // <tag .../> and a line feed.
  std::string empty() const;
  // <tag ...> and a line feed: the start of a group closed by end().
  std::string start() const;
  // <tag ...>text</tag> and a line feed, the text escaped.
  std::string withText(std::string_view text) const;

 private:
  std::string tag_;
  std::string attributes_;
};

// The end tag of an element written with start().
std::string end(std::string_view tag);

// A coordinate with one decimal.
std::string svgNumber(double x);

// text with &, <, >, " and ' escaped; bytes that are not printable ASCII
// become '?', so that the document is well-formed whatever the names hold.
std::string xmlEscaped(std::string_view text);

}  // namespace bandscore

#endif  // BANDSCORE_SVG_WRITER_H_
