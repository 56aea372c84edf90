/*
 * Builds message texts from catalogs, text files with one key=text pair per line. A catalog is
 * read when first asked for and then kept, as is the fact that none was found, so a file added or
 * changed later is not seen by the running process. The text found, or else the caller's default,
 * then gets its parameters. One lock guards the cache, during the reading of files too.
 */
#include "VyrMsgCatalog.h"

#include "VyrFileSystem.h"
#include "VyrResources.h"

#include <cctype>
#include <map>
#include <mutex>
#include <optional>
#include <string>

namespace
{
using Messages = std::map<std::string, std::string, std::less<>>;

std::string_view Trim(std::string_view text)
{
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
    text.remove_prefix(1);
  // The carriage return goes too, so that files with Windows line ends read the same.
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r'))
    text.remove_suffix(1);
  return text;
}

// `\n` in a catalog text is a line break.
std::string Unescape(std::string_view text)
{
  std::string result;
  for (std::size_t i = 0; i < text.size(); ++i)
  {
    // A backslash before another character, or at the very end, stays as written.
    if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == 'n')
    {
      result += '\n';
      ++i;
    }
    else
      result += text[i];
  }
  return result;
}

Messages Parse(std::string_view content)
{
  Messages messages;
  while (!content.empty())
  {
    const std::size_t end = content.find('\n');
    const std::string_view line = Trim(content.substr(0, end));
    // The line break goes with its line; a last line without one takes all that is left, which
    // ends the loop.
    content.remove_prefix(end == std::string_view::npos ? content.size() : end + 1);
    if (line.empty() || line.front() == '#')
      continue;
    // Split at the first equals sign, so the text may hold others: "A.b = x = y" gives the key
    // "A.b" and the text "x = y". A line without one is skipped, and a repeated key keeps its last
    // text.
    const std::size_t equal = line.find('=');
    if (equal == std::string_view::npos)
      continue;
    const std::string_view key = Trim(line.substr(0, equal));
    if (!key.empty())
      messages[std::string(key)] = Unescape(Trim(line.substr(equal + 1)));
  }
  return messages;
}

// Catalog names become file names: only plain names are looked for.
bool IsPlainName(std::string_view name)
{
  if (name.empty())
    return false;
  for (const char c : name)
    if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-' || c == '.'))
      return false;
  return name.find("..") == std::string_view::npos;
}

struct Catalogs
{
  std::mutex guard;
  std::map<std::string, std::optional<Messages>, std::less<>> byName;  // nullopt: not found

  // The caller holds the guard. The pointer stays valid afterwards, since entries are not removed
  // and a map does not move its nodes. Null means not found, or a name that is not plain.
  const Messages* Get(std::string_view name)
  {
    auto found = byName.find(name);
    if (found == byName.end())
    {
      std::optional<Messages> loaded;
      if (IsPlainName(name) && !VyrResources::Folder().IsEmpty())
      {
        const VyrUnicodeString path = VyrFileSystem::Join(
            VyrResources::Folder(), VyrUnicodeString("msg/") + VyrUnicodeString(name) + ".catalog");
        std::string content;
        if (SUCCEEDED(VyrFileSystem::ReadFile(path, content)))
          loaded = Parse(content);
      }
      found = byName.emplace(std::string(name), std::move(loaded)).first;
    }
    return found->second ? &*found->second : nullptr;
  }
};

Catalogs& TheCatalogs()
{
  static auto* const catalogs = new Catalogs();
  return *catalogs;
}

// Puts the parameters in for /p1, /p2 ...; the longest number after /p is the parameter's.
std::string Fill(std::string_view text, std::span<const VyrUnicodeString> parameters)
{
  std::string result;
  // With two parameters, "/p2 of /p12" gets the second one in front and keeps "/p12" as it stands,
  // 12 being out of range. Text put in is not scanned again, so a parameter may itself contain
  // "/p1".
  for (std::size_t i = 0; i < text.size();)
  {
    if (text[i] == '/' && i + 2 < text.size() && text[i + 1] == 'p' &&
        std::isdigit(static_cast<unsigned char>(text[i + 2])))
    {
      std::size_t end = i + 2;
      std::size_t number = 0;
      // The bound keeps the number from overflowing: "/p12345" stops at 1234, and the 5 is then
      // read as ordinary text.
      while (end < text.size() && std::isdigit(static_cast<unsigned char>(text[end])) && number < 1000)
        number = number * 10 + static_cast<std::size_t>(text[end++] - '0');
      if (number >= 1 && number <= parameters.size())
      {
        result += parameters[number - 1].Str();
        i = end;
        continue;
      }
      result.append(text.substr(i, end - i));
      i = end;
      continue;
    }
    result += text[i++];
  }
  return result;
}
}  // namespace

VyrUnicodeString VyrMsgCatalog::BuildMessage(const char* catalog, const char* key,
                                             std::span<const VyrUnicodeString> parameters,
                                             const VyrUnicodeString& defaultText)
{
  std::string_view text = defaultText.Str();
  Catalogs& catalogs = TheCatalogs();
  const std::lock_guard lock(catalogs.guard);
  // A missing catalog or key is no error: the default text stands and has its parameters put in
  // the same way.
  if (catalog && key)
    if (const Messages* messages = catalogs.Get(catalog))
      if (const auto found = messages->find(std::string_view(key)); found != messages->end())
        text = found->second;
  return VyrUnicodeString(Fill(text, parameters));
}

bool VyrMsgCatalog::Load(const char* catalog)
{
  if (!catalog)
    return false;
  Catalogs& catalogs = TheCatalogs();
  const std::lock_guard lock(catalogs.guard);
  // Reads the file on the first request only; later calls answer from the cache, a failure
  // included.
  return catalogs.Get(catalog) != nullptr;
}

bool VyrMsgCatalog::HasMessage(const char* catalog, const char* key)
{
  if (!catalog || !key)
    return false;
  Catalogs& catalogs = TheCatalogs();
  const std::lock_guard lock(catalogs.guard);
  // May read the file, as BuildMessage does.
  const Messages* messages = catalogs.Get(catalog);
  return messages && messages->count(std::string_view(key)) != 0;
}
