#include "VyrStepReferences.h"

#include <span>
#include <unordered_map>
#include <utility>
#include <vector>

namespace
{
constexpr std::streamsize kChunk = 1 << 16;  // bytes read at a time
constexpr std::int64_t kLargestNumber = std::int64_t{1} << 53;  // past it, digits are no entity number

// The entities of the text, each with the entities it names, in the order they are written.
class ReferenceGraph
{
public:
  explicit ReferenceGraph(std::istream& text)
  {
    Scan(text);
    Link();
  }

  std::optional<VyrStepCycle> FirstCycle() const;

private:
  void Scan(std::istream& text);
  void Take(char c);
  void EndNumber();
  void EndRecord();
  void Link();

  // The scan's state: where it is in the text and what the record read so far holds.
  enum class Mode
  {
    Plain,
    String,
    StringQuote,  // a quote inside a string: its end, or the first of a doubled quote
    Comment,
  };
  Mode _mode = Mode::Plain;
  char _previous = '\0';  // the character before, outside strings
  bool _inNumber = false;
  std::int64_t _value = 0;
  std::int64_t _number = 0;  // the record's own, 0 before "#N" is read
  bool _named = false;       // "#N =" read: what follows are references
  std::vector<std::int64_t> _pending;

  std::vector<std::int64_t> _numbers;  // of the entities
  std::vector<std::size_t> _starts{0};  // the references of entity i are _targets[_starts[i], _starts[i + 1])
  std::vector<std::int64_t> _references;
  std::vector<int> _targets;  // the index of each reference's entity, -1 for one not in the text
};

void ReferenceGraph::Scan(std::istream& text)
{
  std::vector<char> buffer(static_cast<std::size_t>(kChunk));
  for (std::streamsize count; (count = text.read(buffer.data(), kChunk).gcount()) > 0;)
    for (const char c : std::span(buffer.data(), static_cast<std::size_t>(count)))
      Take(c);
  if (_inNumber)
    EndNumber();
}

void ReferenceGraph::Take(const char c)
{
  if (_mode == Mode::StringQuote)
  {
    if (c == '\'')
    {
      _mode = Mode::String;
      return;
    }
    _mode = Mode::Plain;
  }
  if (_mode == Mode::String)
  {
    if (c == '\'')
      _mode = Mode::StringQuote;
    return;
  }
  if (_mode == Mode::Comment)
  {
    const bool closes = c == '/' && _previous == '*';
    _mode = closes ? Mode::Plain : Mode::Comment;
    _previous = closes ? '\0' : c;
    return;
  }
  if (_inNumber && c >= '0' && c <= '9')
  {
    _value = _value < kLargestNumber ? 10 * _value + (c - '0') : kLargestNumber;
    _previous = c;
    return;
  }
  if (_inNumber)
    EndNumber();
  switch (c)
  {
    case '\'':
      _mode = Mode::String;
      break;
    case '*':
      if (_previous == '/')
      {
        _mode = Mode::Comment;
        _previous = '\0';  // the star that opens is not one that closes
        return;
      }
      break;
    case '#':
      _inNumber = true;
      _value = 0;
      break;
    case '=':
      _named = _named || _number > 0;
      break;
    case ';':
      EndRecord();
      break;
    default:
      break;
  }
  _previous = c;
}

void ReferenceGraph::EndNumber()
{
  _inNumber = false;
  if (_value <= 0 || _value >= kLargestNumber)
    return;
  if (_named)
    _pending.push_back(_value);
  else if (_number == 0)
    _number = _value;
}

void ReferenceGraph::EndRecord()
{
  if (_named)
  {
    _numbers.push_back(_number);
    _references.insert(_references.end(), _pending.begin(), _pending.end());
    _starts.push_back(_references.size());
  }
  _number = 0;
  _named = false;
  _pending.clear();
}

void ReferenceGraph::Link()
{
  std::unordered_map<std::int64_t, int> index;
  index.reserve(_numbers.size());
  for (std::size_t i = 0; i < _numbers.size(); ++i)
    index.emplace(_numbers[i], static_cast<int>(i));  // of a number written twice, the first
  _targets.reserve(_references.size());
  for (const std::int64_t reference : _references)
  {
    const auto found = index.find(reference);
    _targets.push_back(found == index.end() ? -1 : found->second);
  }
}

// A depth-first walk from each root in turn, on an explicit stack: a reference to an entity that is
// still on the stack closes a chain. The roots are the entities that no other names: a reading
// starts from them, so a chain among entities that none of them reaches is never followed (a stray
// entity of a damaged file, which the kernel reads and leaves out).
std::optional<VyrStepCycle> ReferenceGraph::FirstCycle() const
{
  enum class Seen : char
  {
    Not,
    OnStack,
    Done,
  };
  std::vector<bool> named(_numbers.size(), false);
  for (const int target : _targets)
    if (target >= 0)
      named[static_cast<std::size_t>(target)] = true;
  std::vector<Seen> seen(_numbers.size(), Seen::Not);
  std::vector<std::pair<int, std::size_t>> stack;  // an entity and its next reference to follow
  for (std::size_t root = 0; root < _numbers.size(); ++root)
  {
    if (named[root] || seen[root] != Seen::Not)
      continue;
    seen[root] = Seen::OnStack;
    stack.emplace_back(static_cast<int>(root), _starts[root]);
    while (!stack.empty())
    {
      auto& [entity, next] = stack.back();
      if (next == _starts[static_cast<std::size_t>(entity) + 1])
      {
        seen[static_cast<std::size_t>(entity)] = Seen::Done;
        stack.pop_back();
        continue;
      }
      const int target = _targets[next++];
      if (target < 0)
        continue;
      if (seen[static_cast<std::size_t>(target)] == Seen::OnStack)
        return VyrStepCycle{_numbers[static_cast<std::size_t>(target)], _numbers[static_cast<std::size_t>(entity)]};
      if (seen[static_cast<std::size_t>(target)] == Seen::Not)
      {
        seen[static_cast<std::size_t>(target)] = Seen::OnStack;
        stack.emplace_back(target, _starts[static_cast<std::size_t>(target)]);
      }
    }
  }
  return std::nullopt;
}
}  // namespace

std::optional<VyrStepCycle> VyrFindStepCycle(std::istream& text)
{
  return ReferenceGraph(text).FirstCycle();
}
