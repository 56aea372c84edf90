#include "VyrQelTopBodyTable.h"

#include "VyrBody.h"
#include "VyrCell.h"
#include "VyrQelListOfPath.h"
#include "VyrQelMapUIntToPtr.h"
#include "VyrQelPath.h"

namespace
{
bool LiesInPathBody(const VyrCell* cell, const VyrQelPath* path)
{
  return cell && path && path->GetBody() && cell->GetBody() == path->GetBody();
}
}  // namespace

VyrQelTopBodyTable::~VyrQelTopBodyTable()
{
  for (Entry& entry : _Entries)
  {
    if (entry.Path)
      entry.Path->Release();
    if (entry.Container)
      entry.Container->Release();
  }
}

HRESULT VyrQelTopBodyTable::Build(VyrQelMapUIntToPtr* tagTable, const VyrQelListOfPath& paths,
                                  const std::vector<VyrBody*>& bodies, const VyrRawCollint& cardIdentifiers,
                                  const std::vector<unsigned>& bodyTags)
{
  const int count = paths.Size();
  if (!tagTable || static_cast<int>(bodies.size()) != count || cardIdentifiers.Size() != count ||
      static_cast<int>(bodyTags.size()) != count)
    return E_FAIL;
  _Count = count;
  _Entries.assign(static_cast<std::size_t>(count), Entry{});
  for (int i = 0; i < count; ++i)
  {
    Entry& entry = _Entries[static_cast<std::size_t>(i)];
    entry.Path = paths[i + 1];
    if (entry.Path)
      entry.Path->AddRef();
    entry.CardIdentifier = cardIdentifiers[i + 1];
    entry.BodyTag = bodyTags[static_cast<std::size_t>(i)];
    VyrBody* container = nullptr;
    if (entry.BodyTag)
    {
      void* tagged = nullptr;
      if (tagTable->Lookup(entry.BodyTag, tagged) >= 0)
        container = static_cast<VyrBody*>(tagged);
    }
    else
      container = bodies[static_cast<std::size_t>(i)];
    entry.Container = container;
    if (entry.Container)
      entry.Container->AddRef();
  }
  return 0;
}

HRESULT VyrQelTopBodyTable::FindCell(int cardIdentifier, unsigned bodyTag, unsigned cellTag, VyrCell*& cell,
                                     VyrQelPath*& path)
{
  cell = nullptr;
  path = nullptr;
  if (cardIdentifier == 0)
    return VYR_FAIL("the card identifier is zero");

  const auto answer = [&](int index, VyrCell* found) {
    Entry& entry = _Entries[static_cast<std::size_t>(index)];
    _LastIndex = index;
    cell = found;
    path = entry.Path;
    cell->AddRef();
    path->AddRef();
    return static_cast<HRESULT>(0);
  };

  // The entry that answered the same question last time, when it still answers.
  if (cardIdentifier == _LastCardIdentifier && (bodyTag == 0 || bodyTag == _LastBodyTag) && _LastIndex >= 0 &&
      _LastIndex < _Count)
  {
    const Entry& entry = _Entries[static_cast<std::size_t>(_LastIndex)];
    VyrCell* found = entry.Container ? entry.Container->FindCellFromTag(cellTag) : nullptr;
    if (found && entry.Path && (cardIdentifier > 0 || LiesInPathBody(found, entry.Path)))
      return answer(_LastIndex, found);
  }

  _LastCardIdentifier = cardIdentifier;
  _LastBodyTag = bodyTag;
  // Until an entry answers this search, no entry answers for it: an entry kept from an earlier
  // search may belong to another card.
  _LastIndex = -1;
  int fallback = -1;
  VyrCell* fallbackCell = nullptr;
  for (int i = 0; i < _Count; ++i)
  {
    const Entry& entry = _Entries[static_cast<std::size_t>(i)];
    if (entry.CardIdentifier != cardIdentifier || (bodyTag != 0 && bodyTag != entry.BodyTag) ||
        !entry.Container)
      continue;
    VyrCell* found = entry.Container->FindCellFromTag(cellTag);
    if (!found || !entry.Path)
      continue;
    // A body answers only for the path that leads to it.
    if (found->IsAKindOf("VyrBody") && (!entry.Path->GetBody() || entry.Path->GetBody()->GetTag() != cellTag))
      continue;
    if (fallback < 0)
    {
      fallback = i;
      fallbackCell = found;
    }
    // Connector geometry (a negative identifier) may name several bodies: the one holding the
    // cell answers, else the first that has a cell of that tag.
    if (cardIdentifier > 0 || LiesInPathBody(found, entry.Path))
      return answer(i, found);
  }
  if (fallback >= 0)
    return answer(fallback, fallbackCell);
  return VYR_FAIL("no body holds a cell of that tag");
}
