/*
 * Builds SVG elements as plain text: set appends to one attribute string, and each output form
 * wraps that string in the tag without changing the element. Values and text are escaped, but tags
 * and attribute names go in as given, so callers must pass valid ones.
 */
#include "bandscore/svg_writer.h"

#include <cstdio>

namespace bandscore {

SvgElement::SvgElement(std::string_view tag) : tag_(tag) {}

SvgElement& SvgElement::set(std::string_view name, double value) {
  return set(name, svgNumber(value));
}

SvgElement& SvgElement::set(std::string_view name, std::string_view value) {
  // The leading space lets the tag and the attributes be joined directly. XML allows a name once
  // per element, so each should be set only once.
  attributes_ += ' ';
  attributes_ += name;
  attributes_ += "=\"";
  attributes_ += xmlEscaped(value);
  attributes_ += '"';
  return *this;
}

std::string SvgElement::empty() const { return "<" + tag_ + attributes_ + "/>\n"; }

std::string SvgElement::start() const { return "<" + tag_ + attributes_ + ">\n"; }

std::string SvgElement::withText(std::string_view text) const {
  return "<" + tag_ + attributes_ + ">" + xmlEscaped(text) + "</" + tag_ + ">\n";
}

std::string end(std::string_view tag) { return "</" + std::string(tag) + ">\n"; }

std::string svgNumber(double x) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f", x);
  return text;
}

std::string xmlEscaped(std::string_view text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&apos;";
        break;
      default: {
        const unsigned char byte = static_cast<unsigned char>(c);
        out += byte >= 0x20 && byte < 0x7f ? c : '?';
      }
    }
  }
  return out;
}

}  // namespace bandscore
