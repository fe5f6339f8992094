#include "plugins/clipboard/plain_text.h"

#include <gtest/gtest.h>

#include "plugins/clipboard/snapshots.h"

namespace {

using clipboard::ClipboardFormat;

TEST(PlainTextOfHtml, ReadsAsTheTextAUserSees) {
  const std::pair<const char*, const char*> cases[] = {
      {"<p>Rent is <b>due</b> on the first</p>", "Rent is due on the first"},
      {"<html><head><title>Lease</title><style>p{color:red}</style></head>"
       "<body><!--StartFragment--><p>One</p><p>Two</p><!--EndFragment--></body></html>",
       "One\nTwo"},
      {"a<br>b<br/><br>c", "a\nb\n\nc"},
      {"<ul><li>first</li><li>second</li></ul>", "first\nsecond"},
      {"<table><tr><td>A</td><td>B</td></tr><tr><th>C</th><td>D</td></tr></table>", "A\tB\nC\tD"},
      {"  spaced \n\t out  <span> words </span> ", "spaced out words"},
      {"<pre>keep   this\n  as is</pre>after", "keep   this\n  as is\nafter"},
      {"&lt;tag&gt; &amp; &quot;q&quot; &#1488;&#x5D1; &nbsp;x &unknown; &amp", "<tag> & \"q\" \u05D0\u05D1 \u00A0x &unknown; &amp"},
      {"&#0; &#xD800; &#99999999;", "\uFFFD \uFFFD \uFFFD"},
      {"<script>var a = '<p>not text</p>';</script>shown<SCRIPT>x</SCRIPT>", "shown"},
      {"<img src=\"seal.png\" alt=\"seal\">Signed <a href='x>y'>here</a>", "Signed here"},
      {"<!DOCTYPE html><?xml version=\"1.0\"?>1 < 2 and 3 > 2", "1 < 2 and 3 > 2"},
      {"<p dir=\"rtl\">שכר הדירה</p>", "שכר הדירה"},
      {"<p>cut off <b", "cut off"},
      {"<style>never closed", ""},
      {"<!-- never closed", ""},
      {"", ""},
  };
  for (const auto& [html, text] : cases) EXPECT_EQ(clipboard::plain_text_of_html(html), text) << html;
}

TEST(PlainTextOfRtf, SkipsTablesAndReadsTheDocument) {
  const std::pair<const char*, const char*> cases[] = {
      {R"({\rtf1\ansi\deff0{\fonttbl{\f0 Arial;}}{\colortbl;\red0\green0\blue0;}\f0 Hello {\b bold} world\par})",
       "Hello bold world"},
      {R"({\rtf1 One\par Two\line Three\tab four})", "One\nTwo\nThree\tfour"},
      {R"({\rtf1{\*\generator Writer;}{\stylesheet{\s0 Normal;}}{\info{\title T}}Body})", "Body"},
      {R"({\rtf1\uc1 \u1513?\u1499?\u1512? \u-4064?})", "\u05E9\u05DB\u05E8 \uF020"},
      {R"({\rtf1\uc2 \u1488\'f9\'e0 x})", "\u05D0 x"},
      {R"({\rtf1\u55357?\u56832?})", "\U0001F600"},
      {R"({\rtf1\ansi\ansicpg1252 caf\'e9 \'93q\'94})", "caf\u00E9 \u201Cq\u201D"},
      {R"({\rtf1\ansi\ansicpg1255 \'f9\'ec\'e5\'ed})", "\u05E9\u05DC\u05D5\u05DD"},
      {R"({\rtf1 a\{b\}c\\d\~e\-f\_g})", "a{b}c\\d\u00A0ef\u2011g"},
      {R"({\rtf1 x{\pict\pngblip 89504e47}y{\field{\*\fldinst HYPERLINK "u"}{\fldrslt link}}})", "xylink"},
      {R"({\rtf1 \trowd A\cell B\cell\row C\cell\row})", "A\tB\nC"},
      {R"({\rtf1 before\bin4 {}\}after})", "beforeafter"},
      {R"({\rtf1 \emdash\lquote q\rquote})", "\u2014\u2018q\u2019"},
      {R"({\rtf1 unclosed {group)", "unclosed group"},
      {"", ""},
  };
  for (const auto& [rtf, text] : cases) EXPECT_EQ(clipboard::plain_text_of_rtf(rtf), text) << rtf;
}

TEST(RichCopyText, AnHtmlOrRtfCopyWithoutTextGetsItsMarkupsText) {
  using F = ClipboardFormat;
  struct Case {
    const char* name;
    std::map<F, std::string> captured;
    bool text_offered;
    const char* text;  // nullptr: no text given
  } cases[] = {
      {"html alone", {{F::Html, "<p>Seal <img src=\"seal.png\"> here</p>"}}, false, "Seal here"},
      {"rtf alone", {{F::Rtf, R"({\rtf1 Rich\par text})"}}, false, "Rich\ntext"},
      {"html before rtf", {{F::Html, "<i>from html</i>"}, {F::Rtf, R"({\rtf1 from rtf})"}}, false, "from html"},
      {"html in a charset we cannot read falls to rtf",
       {{F::Html, "<meta charset=\"koi8-r\">\xC1\xC2"}, {F::Rtf, R"({\rtf1 from rtf})"}}, false, "from rtf"},
      {"the owner's own text stays", {{F::Html, "<p>markup</p>"}, {F::Text, "owner's"}}, true, "owner's"},
      {"an image gets no text", {{F::Png, "png"}}, false, nullptr},
  };
  for (auto& c : cases) {
    clipboard::Snapshot s;
    for (auto& [format, bytes] : c.captured) {
      s.offered.insert(format);
      s.captured[format] = {bytes, std::nullopt};
    }
    if (!c.text_offered) s.offered.erase(F::Text);
    clipboard::give_rich_copy_its_text(s);
    EXPECT_EQ(s.offers(F::Text), c.text != nullptr) << c.name;
    auto it = s.captured.find(F::Text);
    if (c.text) {
      ASSERT_NE(it, s.captured.end()) << c.name;
      EXPECT_TRUE(it->second.ok()) << c.name;
      EXPECT_EQ(it->second.bytes, c.text) << c.name;
    } else {
      EXPECT_EQ(it, s.captured.end()) << c.name;
    }
  }
  // A rich format that could not be read gives nothing to take a text from.
  clipboard::Snapshot failed;
  failed.offered = {F::Html};
  failed.captured[F::Html] = {{}, clipboard::ClipboardError{61}};
  clipboard::give_rich_copy_its_text(failed);
  EXPECT_FALSE(failed.offers(F::Text));
}

}  // namespace
