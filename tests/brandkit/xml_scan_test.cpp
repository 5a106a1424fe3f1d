// The forgiving XML reader: events in document order, entities, CDATA, comments, declarations,
// and the places where broken input ends the scan.
#include "brandkit/xml_scan.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zorvik::brandkit {
namespace {

// Each event as one short line: "<name a=v/>" for a start (with its attributes, "/" when
// self-closing), "</name>" for an end, the text itself for text.
std::vector<std::string> events_of(std::string_view xml) {
  std::vector<std::string> out;
  scan_xml(xml, [&](const XmlEvent& event) {
    switch (event.kind) {
      case XmlEvent::Kind::start: {
        std::string line = "<" + std::string(event.name);
        for (const auto& attr : *event.attrs) {
          line += " " + attr.name + "=" + attr.value;
        }
        out.push_back(line + (event.self_closing ? "/>" : ">"));
        break;
      }
      case XmlEvent::Kind::end:
        out.push_back("</" + std::string(event.name) + ">");
        break;
      case XmlEvent::Kind::text:
        out.emplace_back(event.text);
        break;
    }
  });
  return out;
}

using Events = std::vector<std::string>;

TEST(XmlScan, EventsOfTheTable) {
  const struct {
    std::string_view xml;
    Events events;
  } cases[] = {
      {"<a:t>R&amp;D</a:t>", {"<t>", "R&D", "</t>"}},
      {R"(<a:latin typeface="Sarabun"/>)", {"<latin typeface=Sarabun/>", "</latin>"}},
      {"<w:t xml:space=\"preserve\">  two  </w:t>", {"<t space=preserve>", "  two  ", "</t>"}},
      // A ">" inside a quoted value does not end the tag; either quote works.
      {R"(<p a="x>y" b='1"2'>z</p>)", {"<p a=x>y b=1\"2>", "z", "</p>"}},
      // CDATA keeps markup and references as they are.
      {"<t><![CDATA[<b>&amp;</b>]]>after</t>", {"<t>", "<b>&amp;</b>", "after", "</t>"}},
      {"<t><![CDATA[open to the end", {"<t>", "open to the end"}},
      // A comment and a processing instruction are skipped; an unclosed comment ends the scan.
      {"<?xml version=\"1.0\"?><!-- c --><t>x</t>", {"<t>", "x", "</t>"}},
      {"<t>before</t><!-- never closed <t>after</t>", {"<t>", "before", "</t>"}},
      {"<t>x</t><?pi never closed", {"<t>", "x", "</t>"}},
      // A document type with an internal subset holding ">" of its own is skipped whole.
      {"<!DOCTYPE d [<!ENTITY e \"a>b\"><!ELEMENT x ANY>]><t>in</t>", {"<t>", "in", "</t>"}},
      {"<!DOCTYPE d [ never closed <t>x</t>", {}},
      // An unclosed tag ends the scan; text before it was handed out.
      {"text<t a=\"1\"", {"text"}},
      // A quote that never closes hides every ">" after it: the scan ends.
      {"<p>x</p><t a=\"open/>", {"<p>", "x", "</p>"}},
      // A name alone is dropped; an unquoted value ends the list.
      {"<t alone x=\"1\">", {"<t x=1>"}},
      {"<t x=1 y=\"2\">", {"<t>"}},
      // Local names, prefixes never resolved; xmlns:a arrives as "a".
      {R"(<w:p xmlns:a="u" w:val="v"></ w:p >)", {"<p a=u val=v>", "</p>"}},
      // Thai through numeric references; a repeated attribute is listed twice.
      {"<t>&#3585;&#xE01;&#XE01;</t>",
       {"<t>",
        "ก"
        "ก"
        "ก",
        "</t>"}},
      {R"(<t a="1" a="2"/>)", {"<t a=1 a=2/>", "</t>"}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(events_of(c.xml), c.events) << c.xml;
  }
}

TEST(XmlScan, EntityDecodingTable) {
  const struct {
    std::string_view in;
    std::string_view out;
  } cases[] = {
      {"plain", "plain"},
      {"&lt;&gt;&amp;&quot;&apos;", "<>&\"'"},
      {"&#3585; &#xe01;", "ก ก"},
      // Surrogates, codes beyond Unicode, unknown names, capitals and empty numbers stay.
      {"&#xD800;", "&#xD800;"},
      {"&#1114112;", "&#1114112;"},
      {"&#99999999999;", "&#99999999999;"},
      {"&nbsp;", "&nbsp;"},
      {"&AMP;", "&AMP;"},
      {"&#;&#x;", "&#;&#x;"},
      // The whole reference is at most 12 bytes from "&" to ";".
      {"&#000003585;", "ก"},
      {"&#0000003585;", "&#0000003585;"},
      // A decoded "&" is not decoded again.
      {"&amp;lt;", "&lt;"},
      {"a & b", "a & b"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(decode_xml_entities(c.in), c.out) << c.in;
  }
}

}  // namespace
}  // namespace zorvik::brandkit
