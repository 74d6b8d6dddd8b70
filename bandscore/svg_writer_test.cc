/*
 * Compares the written elements, escapes and numbers with exact strings, so any change in spacing
 * or rounding fails here.
 */
#include "bandscore/svg_writer.h"

#include <gtest/gtest.h>

namespace bandscore {
namespace {

TEST(SvgElement, AttributesInOrderEscapedAndTheThreeForms) {
  SvgElement element("text");
  element.set("x", 1.25).set("y", -3.0).set("data-name", "a\"b<c>&'d");
  // 1.25 is exact in binary, a true tie, and goes to the even digit: 1.2.
  EXPECT_EQ(element.empty(),
            "<text x=\"1.2\" y=\"-3.0\" data-name=\"a&quot;b&lt;c&gt;&amp;&apos;d\"/>\n");
  EXPECT_EQ(SvgElement("g").set("class", "axes").start(), "<g class=\"axes\">\n");
  EXPECT_EQ(end("g"), "</g>\n");
  EXPECT_EQ(SvgElement("text").withText("1 < 2 & 3"), "<text>1 &lt; 2 &amp; 3</text>\n");
}

TEST(SvgElement, XmlEscaping) {
  EXPECT_EQ(xmlEscaped("a<b>&\"c'"), "a&lt;b&gt;&amp;&quot;c&apos;");
  EXPECT_EQ(xmlEscaped("x\x01y\xc3\xa9"), "x?y??");
}

TEST(SvgElement, NumbersWithOneDecimal) {
  EXPECT_EQ(svgNumber(0), "0.0");
  EXPECT_EQ(svgNumber(1000), "1000.0");
  EXPECT_EQ(svgNumber(-0.04), "-0.0");
  // The double nearest 123.45 lies slightly above it, so this rounds up.
  EXPECT_EQ(svgNumber(123.45), "123.5");
}

}  // namespace
}  // namespace bandscore
