#include "plugins/clipboard/formats.h"

#include <gtest/gtest.h>


namespace clipboard {
namespace {

using namespace std::string_literals;

TEST(ClipboardText, CutsAtFirstNulAndReplacesInvalidUtf8) {
  struct Case {
    std::string in, out;
  } cases[] = {
      {"\0"s, ""},
      {"ab\0cd\0"s, "ab"},
      {"one\r\ntwo\r\n", "one\r\ntwo\r\n"},
      {"a\xFF" "b", "a\xEF\xBF\xBD" "b"},
      // An encoded lone surrogate is three invalid bytes.
      {"\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
      // A truncated sequence is one replacement, the next byte is kept.
      {"\xE2\x82" "x", "\xEF\xBF\xBDx"},
      {"\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},
      // Long runs, with the bad bytes on and off eight-byte bounds.
      {"0123456\xFF" "89abcdef\xFE\xFF" "ghijklmnop", "0123456\xEF\xBF\xBD" "89abcdef\xEF\xBF\xBD\xEF\xBF\xBD" "ghijklmnop"},
      {"abcdefgh\xC3\xA9" "ijklmnopq\xE2\x82", "abcdefgh\xC3\xA9" "ijklmnopq\xEF\xBF\xBD"},
      {"abcdefghijklmnop\0qrstuvwxyz"s, "abcdefghijklmnop"},
  };
  for (const auto& c : cases) EXPECT_EQ(clipboard_text(c.in), c.out) << c.in;
}

TEST(ClipboardRtf, DropsTheClosingNulsKeepsInnerOnesAndReplacesOnlyInvalidBytes) {
  struct Case {
    std::string in, out;
  } cases[] = {
      {"{\\rtf1 x}\0"s, "{\\rtf1 x}"},
      {"{\\rtf1 x}\0\0\0"s, "{\\rtf1 x}"},
      {"{\\rtf1 a\0b}\0"s, "{\\rtf1 a\0b}"s},
      {"{\\rtf1 \x80}", "{\\rtf1 \xEF\xBF\xBD}"},
      {"\0"s, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(clipboard_rtf(c.in), c.out) << c.in;
}

// A header in the shape programs write, with offsets that point at the
// document that follows it.
std::string framed_html(const std::string& start, const std::string& end, const std::string& doc) {
  return "Version:0.9\r\nStartHTML:" + start + "\r\nEndHTML:" + end + "\r\n" + doc;
}

TEST(HtmlHeaderScan, TakesTheFramedPartOrFallsBack) {
  const std::string doc = "<html><body><!--StartFragment-->hi<!--EndFragment--></body></html>";
  const std::string header = framed_html("0000000105", "0000000200", "");
  std::string data105 = header + std::string(105 - header.size(), ' ') + std::string(95, 'h') + "tail";
  struct Case {
    const char* name;
    std::string data;
    std::optional<std::string> out;
  } cases[] = {
      {"offsets 105..200", data105, std::string(95, 'h')},
      {"no keys: whole data", "Version:0.9\r\n" + doc, "Version:0.9\r\n" + doc},
      {"start only: to the end, NULs included", "StartHTML:10\r\n" + doc + "\0\0"s,
       ("StartHTML:10\r\n" + doc + "\0\0"s).substr(10)},
      {"end before start", "StartHTML:20\nEndHTML:10\n" + doc, std::nullopt},
      {"end past the data", "EndHTML:999\n" + doc, std::nullopt},
      {"blank before digits ends the scan, earlier offsets stay", "StartHTML:3\nEndHTML: 5\nEndHTML:4\n",
       ("StartHTML:3\nEndHTML: 5\nEndHTML:4\n"s).substr(3)},
      {"zeros only end the scan", "StartHTML:2\nEndHTML:000\nEndHTML:3\n", ("StartHTML:2\nEndHTML:000\nEndHTML:3\n"s).substr(2)},
      {"plus sign", "StartHTML:+2\nEndHTML:+4\n", std::string("ar")},
      {"later key replaces", "StartHTML:1\nStartHTML:2\nEndHTML:3\n", std::string("a")},
      {"a line without colon ends the scan", "Version:1\n\nStartHTML:5\n", "Version:1\n\nStartHTML:5\n"},
      {"value stops at the next colon", "StartHTML:2:junk\nEndHTML:3\n", std::string("a")},
      {"offset inside a multi-byte character", "StartHTML:24\nEndHTML:25\n\xC3\xA9", std::nullopt},
      {"key is case-sensitive", "starthtml:2\n", "starthtml:2\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(html_from_clipboard(c.data), c.out) << c.name;
}

TEST(SystemErrorText, HasTheOsErrorForm) {
  EXPECT_EQ(system_error_text(0), "OSError(0): Success");
  EXPECT_EQ(system_error_text(61), "OSError(61): No data available");
  EXPECT_EQ(system_error_text(110), "OSError(110): Connection timed out");
  EXPECT_EQ(io_error_text(2), "No such file or directory (os error 2)");
}

TEST(FileLists, ParseUriListsAndCopiedFiles) {
  FileList list = parse_uri_list(
      "# from a file manager\r\nfile:///tmp/a%20b\r\nfile://localhost/etc/x\r\n"
      "http://example.com/%20\r\n\r\nfile:///last\0"s);
  EXPECT_EQ(list.paths, (std::vector<std::string>{"/tmp/a b", "/etc/x", "/last"}));
  EXPECT_EQ(list.refused, 1u);
  EXPECT_EQ(parse_gnome_copied_files("cut\nfile:///one\nfile:///two").paths,
            (std::vector<std::string>{"/one", "/two"}));
  EXPECT_TRUE(parse_gnome_copied_files("copy").paths.empty());
  EXPECT_TRUE(parse_uri_list("").paths.empty());
  EXPECT_EQ(parse_uri_list("").refused, 0u);
}

TEST(FileLists, PathsSurviveTheRoundTripExactly) {
  const std::vector<std::string> paths = {"/tmp/a b", "/tmp/ünï#%?.txt", "/x/file://y", "/tmp/100% done.txt",
                                          "/tmp/a%41.txt"};
  const std::string list = uri_list_from_paths(paths);
  EXPECT_EQ(list.substr(0, 20), "file:///tmp/a%20b\r\nf");
  EXPECT_EQ(parse_uri_list(list).paths, paths);
  EXPECT_EQ(parse_gnome_copied_files(gnome_copied_files_from_uri_list(list)).paths, paths);
  EXPECT_EQ(gnome_copied_files_from_uri_list(list).substr(0, 23), "copy\nfile:///tmp/a%20b\n");
}

TEST(HtmlEncoding, DecodesByMarkContentOrDeclaredCharset) {
  auto utf16 = [](std::u16string_view text, bool big, std::string_view mark) {
    std::string out(mark);
    for (char16_t u : text) {
      char hi = static_cast<char>(u >> 8), lo = static_cast<char>(u & 0xFF);
      out += big ? std::string{hi, lo} : std::string{lo, hi};
    }
    return out;
  };
  struct Case {
    const char* name;
    std::string bytes;
    std::optional<std::string> out;
  } cases[] = {
      {"plain UTF-8", "<p>\xC3\xA9t\xC3\xA9</p>", "<p>\xC3\xA9t\xC3\xA9</p>"},
      {"UTF-8 mark dropped", "\xEF\xBB\xBF<p>x</p>", "<p>x</p>"},
      {"UTF-16LE with mark", utf16(u"<p>\u05E9\U0001F600</p>", false, "\xFF\xFE"),
       "<p>\xD7\xA9\xF0\x9F\x98\x80</p>"},
      {"UTF-16BE with mark", utf16(u"<b>\u00E9</b>", true, "\xFE\xFF"), "<b>\xC3\xA9</b>"},
      {"UTF-16LE without mark", utf16(u"<i>a</i>", false, ""), "<i>a</i>"},
      {"unpaired surrogate and odd last byte", utf16(u"a\xD800" u"b", false, "\xFF\xFE") + "z",
       "a\xEF\xBF\xBD" "b\xEF\xBF\xBD"},
      {"unlabelled Latin-1", "<p>caf\xE9 \x93q\x94</p>", "<p>caf\xC3\xA9 \xE2\x80\x9Cq\xE2\x80\x9D</p>"},
      {"meta charset latin1", "<meta charset=\"ISO-8859-1\"><p>\xE9</p>", "<meta charset=\"ISO-8859-1\"><p>\xC3\xA9</p>"},
      {"http-equiv charset", "<META http-equiv=Content-Type content='text/html; charset = windows-1252'>\xE9",
       "<META http-equiv=Content-Type content='text/html; charset = windows-1252'>\xC3\xA9"},
      {"declared UTF-8 with a bad byte", "<meta charset=utf-8>\xFF", "<meta charset=utf-8>\xEF\xBF\xBD"},
      {"a charset we cannot read", "<meta charset=shift_jis>\x82\xA0", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(html_to_utf8(c.bytes), c.out) << c.name;
}

// A password manager may write its hint in any of these ways; each must
// keep the copy out of the history, and nothing near it may.
TEST(SecretHint, ReadsTheHintAsPasswordManagersWriteIt) {
  auto le = [](std::string_view s) {
    std::string out;
    for (char c : s) out += std::string{c, '\0'};
    return out;
  };
  auto be = [](std::string_view s) {
    std::string out;
    for (char c : s) out += std::string{'\0', c};
    return out;
  };
  struct Case {
    const char* name;
    std::string hint;
    bool secret;
  } cases[] = {
      {"plain", "secret", true},
      {"capitalised", "Secret", true},
      {"upper case", "SECRET", true},
      {"trailing NUL", "secret\0"s, true},
      {"trailing newline", "secret\n", true},
      {"leading blank", " secret", true},
      {"blanks, tabs, CRLF and NULs around", "\t secret \r\n\0\0"s, true},
      {"UTF-8 byte order mark", "\xEF\xBB\xBFsecret", true},
      {"UTF-16LE without a mark", le("secret"), true},
      {"UTF-16BE without a mark", be("secret"), true},
      {"UTF-16LE with a mark", "\xFF\xFE" + le("Secret"), true},
      {"UTF-16BE with a mark", "\xFE\xFF" + be("SECRET"), true},
      {"UTF-16LE with its NUL unit", le("secret") + "\0\0"s, true},
      {"UTF-16LE with a leading blank", le(" secret\n"), true},
      {"the other value managers use", "public", false},
      {"empty", "", false},
      {"only NULs", "\0\0"s, false},
      {"a longer word", "secrets", false},
      {"a shorter word", "secre", false},
      {"a word inside", "not secret", false},
      {"NUL inside the word", "sec\0ret"s, false},
      {"UTF-16LE public", le("public"), false},
      {"non-ASCII look-alike (Cyrillic e)", "s\xD0\xB5" "cret", false},
  };
  for (const auto& c : cases) EXPECT_EQ(is_secret_hint(c.hint), c.secret) << c.name;
}

TEST(Dropfiles, HeaderPathsAndClosingNul) {
  const std::string block = dropfiles_block({"C:\\a.txt", "C:\\b.txt"});
  ASSERT_EQ(block.size(), 58u);  // 20 + 2 * 9 * 2 + 2
  const std::string header("\x14\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\x01\0\0\0"s);
  EXPECT_EQ(block.substr(0, 20), header);
  EXPECT_EQ(block.substr(20, 4), "C\0:\0"s);
  EXPECT_EQ(block.substr(20 + 14, 4), "t\0\0\0"s);  // last unit, then its NUL
  EXPECT_EQ(block.substr(38, 2), "C\0"s);
  EXPECT_EQ(block.substr(54, 4), "\0\0\0\0"s);
  // An empty path leaves two NUL units in a row.
  EXPECT_EQ(dropfiles_block({"", "x"}).substr(20), "\0\0x\0\0\0\0\0"s);
  // Characters outside the BMP take two units.
  EXPECT_EQ(dropfiles_block({"\xF0\x9F\x98\x80"}).size(), 20u + 2 * 3 + 2);
}

}  // namespace
}  // namespace clipboard
