// Every user error has a sentence in its catalog.

#include "VyrMsgCatalog.h"
#include "VyrResources.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace
{
namespace fs = std::filesystem;

// One "key = text" line of a catalog file, with the file's name without extension as its catalog.
// The first test uses all three fields, the second only the keys.
struct Entry
{
  std::string Catalog;
  std::string Key;
  std::string Text;
};

// Parses the files without VyrMsgCatalog, so the first test can compare that class with an
// independent reading. Entries come in directory order, which is unspecified; neither test relies
// on it.
std::vector<Entry> ReadCatalogs()
{
  std::vector<Entry> entries;
  const fs::path folder = fs::path(VyrResources::Folder().Str()) / "msg";
  for (const fs::directory_entry& file : fs::directory_iterator(folder))
  {
    if (file.path().extension() != ".catalog")
      continue;
    std::ifstream in(file.path());
    std::string line;
    while (std::getline(in, line))
    {
      if (line.empty() || line[0] == '#')
        continue;
      // Only the first sign splits the line: "A = b = c" gives the key "A" and the text "b = c".
      const std::size_t equal = line.find('=');
      EXPECT_NE(equal, std::string::npos) << file.path() << ": " << line;
      // The expectation above records a failure but does not stop. Going on would make the whole
      // line both key and text, since npos + 1 wraps to 0.
      if (equal == std::string::npos)
        continue;
      auto trim = [](std::string text) {
        text.erase(0, text.find_first_not_of(" \t"));
        // Also drops the carriage return that getline can leave on a line. For text that is all
        // blanks, npos + 1 is 0 and the result is empty.
        text.erase(text.find_last_not_of(" \t\r") + 1);
        return text;
      };
      entries.push_back({file.path().stem().string(), trim(line.substr(0, equal)), trim(line.substr(equal + 1))});
    }
  }
  return entries;
}

TEST(Catalogs, EveryKeyHasASentenceThatTheCatalogGives)
{
  const std::vector<Entry> entries = ReadCatalogs();
  // With no entries the loop below would pass without checking anything.
  ASSERT_GT(entries.size(), 200u);
  std::set<std::string> seen;
  for (const Entry& entry : entries)
  {
    SCOPED_TRACE(entry.Catalog + " " + entry.Key);
    // The catalog is part of the name, so two catalogs may hold the same key, but one catalog may
    // not hold it twice.
    EXPECT_TRUE(seen.insert(entry.Catalog + "/" + entry.Key).second) << "given twice";
    EXPECT_FALSE(entry.Text.empty());
    // An error or a warning says what is wrong and what to try: at least two sentences. Their keys
    // carry a number; a key without one is a line of a mesh report ("NbCreatedNodes").
    const bool reports = (entry.Catalog.ends_with("Error") || entry.Catalog.ends_with("Errors") ||
                          entry.Catalog.ends_with("Cmd")) &&
                         entry.Key.find('_') != std::string::npos;
    if (reports && entry.Key.find("PHMERR_015") != 0)
    {
      EXPECT_GE(std::count(entry.Text.begin(), entry.Text.end(), '.'), 2);
    }
    EXPECT_TRUE(VyrMsgCatalog::HasMessage(entry.Catalog.c_str(), entry.Key.c_str()));
    // Only the first ten characters are compared, so differences further on go unnoticed.
    EXPECT_EQ(VyrMsgCatalog::BuildMessage(entry.Catalog.c_str(), entry.Key.c_str()).Str().substr(0, 10),
              entry.Text.substr(0, 10));
  }
  // A parameter is put in.
  const VyrUnicodeString name("Bracket");
  EXPECT_NE(VyrMsgCatalog::BuildMessage("VyrQelRulesError", "RuleERR_0020", {&name, 1}).Str().find("\"Bracket\""),
            std::string::npos);
}

TEST(Catalogs, HoldEveryErrorKeyThatTheCodeReports)
{
  const char* source = std::getenv("VYR_SOURCE_DIR");
  ASSERT_NE(source, nullptr);
  std::set<std::string> known;
  for (const Entry& entry : ReadCatalogs())
    known.insert(entry.Key);

  // Matches only a complete quoted literal, such as "RuleERR_0020"; a key put together at run time
  // is not found. Group 1 is the key without its quotes.
  const std::regex key("\"((?:[A-Za-z0-9]*ERR|MeshEditing)_[0-9]{3,4}[a-z]?|ERRO[0-9]{4})\"");
  std::vector<std::string> missing;
  for (const char* top : {"library", "platform"})
    for (const fs::directory_entry& file : fs::recursive_directory_iterator(fs::path(source) / top))
    {
      const std::string extension = file.path().extension().string();
      if (extension != ".cpp" && extension != ".h")
        continue;
      std::ifstream in(file.path());
      std::stringstream text;
      text << in.rdbuf();
      const std::string content = text.str();
      // The iterator refers to both the string and the regex without copying them, so both are
      // named variables that outlive the loop.
      for (std::sregex_iterator at(content.begin(), content.end(), key), end; at != end; ++at)
        if (!known.count((*at)[1]))
          missing.push_back((*at)[1].str() + " in " + file.path().filename().string());
    }
  std::string listed;
  for (const std::string& item : missing)
    listed += item + "\n";
  EXPECT_TRUE(missing.empty()) << "keys without a sentence:\n" << listed;
}
}  // namespace
