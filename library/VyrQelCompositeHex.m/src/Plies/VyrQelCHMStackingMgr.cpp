// The laminate: filling, queries, the links to the studio, the preparation of a generation and the
// drop-off solids. The inflation order lies in VyrQelCHMStackingMgrOrder.cpp.
#include "VyrQelCHMStackingMgr.h"

#include "VyrQelCHMElemStack.h"
#include "VyrQelCHMPlyData.h"
#include "VyrQelStFace.h"
#include "VyrQelStObject.h"
#include "VyrQelStudioOfMesh.h"
#include "VyrQelTraceServices.h"
#include "VyrTyped.h"

#include <climits>
#include <unordered_set>

namespace
{
// Keeps the plies of a laminate and the stacks that place them on shell elements, and readies both
// for inflation. A stack names its plies by index, which is the position in which CreatePly added
// them. Once both are filled, separate passes over the stacks tie them to studio faces, mark the
// plies in use, link each ply to the one below and sort the plies into a top and a bottom side.
// The drop-off solids are kept in sets, from which the outermost layer can be taken away together
// with its studio objects.
constexpr int kFaceType = 2;  // studio object type of a face
constexpr int kFaceDimension = 2;
constexpr int kSetGrowth = 10;

// The Part's pointer arrays report a read outside them and yield nothing.
void ReportInvalidIndex() { VYR_QEL_LOG_ERROR("Invalid argument", E_FAIL); }

// The studio solids sharing `face` with `solid`: the other one when exactly two do.
VyrQelStObject* OtherSolidOfFace(const VyrQelStObject* face, const VyrQelStObject* solid)
{
  // A face on the outside has one solid and yields null, as does a face with more than two.
  short count = 0;
  VyrQelStObject** sons = face->GetSons(count);
  if (!sons || count != 2)
    return nullptr;
  return sons[0] == solid ? sons[1] : sons[0];
}
}  // namespace

VyrQelCHMStackingMgr::VyrQelCHMStackingMgr() = default;

VyrQelCHMStackingMgr::~VyrQelCHMStackingMgr() = default;

// Ownership stays with _plies; the sides and dependencies hold bare pointers to the same objects.
// The two side flags gathered here later decide how IdentifyTopBottomPlies sorts.
HRESULT VyrQelCHMStackingMgr::CreatePly(const VyrUnicodeString& name, const void* identifier,
                                        double thickness, std::uint8_t drapingOrientation, std::uint8_t core)
{
  if (!identifier)
    return E_INVALIDARG;
  _plies.push_back(std::make_unique<VyrQelCHMPlyData>(name, identifier, thickness, drapingOrientation, core));
  if (core)
    _hasCore = 1;
  if (drapingOrientation)
    _hasTopStacks = 1;
  else
    _hasBottomStacks = 1;
  return S_OK;
}

HRESULT VyrQelCHMStackingMgr::CreateElemStack(VyrQelElement* element, const int* plyIndices, int count,
                                              const double* direction, std::uint8_t top)
{
  // A negative count would turn into a huge span length in the cast below. A count of 0 passes
  // here, but the mapping of layer faces to plies fails on a stack without plies.
  if (!element || !plyIndices || !direction || count < 0)
    return E_INVALIDARG;
  _stacks.push_back(std::make_unique<VyrQelCHMElemStack>(
      element, std::span<const int>(plyIndices, static_cast<std::size_t>(count)), VyrMathVector(direction),
      top));
  if (top)
    ++_topStackCount;
  else
    ++_bottomStackCount;
  return S_OK;
}

void VyrQelCHMStackingMgr::SetNumPlies(int count)
{
  if (count > 0)
    _plies.reserve(static_cast<std::size_t>(count));
}

void VyrQelCHMStackingMgr::SetNumElemStacks(int count)
{
  // An element can carry a top and a bottom stack, so 100 elements reserve room for 200.
  if (count > 0)
    _stacks.reserve(2 * static_cast<std::size_t>(count));
}

VyrQelCHMPlyData* VyrQelCHMStackingMgr::GetPly(int index) const
{
  if (index < 0 || index >= GetNumOfPlies())
  {
    ReportInvalidIndex();
    return nullptr;
  }
  return _plies[static_cast<std::size_t>(index)].get();
}

VyrQelCHMElemStack* VyrQelCHMStackingMgr::GetStack(int index) const
{
  if (index < 0 || index >= GetNumElemStacks())
  {
    ReportInvalidIndex();
    return nullptr;
  }
  return _stacks[static_cast<std::size_t>(index)].get();
}

VyrQelCHMPlyData* VyrQelCHMStackingMgr::GetPly(const VyrUnicodeString& name) const
{
  const int index = GetPlyIndex(name);
  return index < 0 ? nullptr : _plies[static_cast<std::size_t>(index)].get();
}

int VyrQelCHMStackingMgr::GetPlyIndex(const VyrUnicodeString& name) const
{
  // The first match wins when plies share a name.
  for (std::size_t i = 0; i < _plies.size(); ++i)
    if (_plies[i] && _plies[i]->GetName() == name)
      return static_cast<int>(i);
  return -1;
}

int VyrQelCHMStackingMgr::GetPlyIndex(const void* identifier) const
{
  for (std::size_t i = 0; i < _plies.size(); ++i)
    if (_plies[i] && _plies[i]->GetIdentifier() == identifier)
      return static_cast<int>(i);
  return -1;
}

std::uint8_t VyrQelCHMStackingMgr::GetPlyDrapingOrientation(int index) const
{
  // A bad index is reported by GetPly and gives 0, the same value as a ply of the bottom side.
  const VyrQelCHMPlyData* ply = GetPly(index);
  return ply ? ply->GetDrapingOrientation() : 0;
}

// Must succeed before plies are queued, because the mapping of layer faces looks them up through
// the face stored here.
HRESULT VyrQelCHMStackingMgr::SetStudioFaces(VyrQelStudioOfMesh* studio)
{
  if (!studio)
    return E_INVALIDARG;
  for (const auto& stack : _stacks)
  {
    if (!stack || !stack->GetElement())
      return VYR_FAIL("a stack has no shell element");
    VyrQelStObject* object = studio->FindElement(stack->GetElement());
    if (!object)
      return VYR_FAIL("the shell element of a stack is not in the studio");
    // The type test is what makes the cast below valid.
    if (object->GetType() != kFaceType)
      return VYR_FAIL("the shell element of a stack is not a studio face");
    stack->SetFace(static_cast<VyrQelStFace*>(object));
  }
  return S_OK;
}

HRESULT VyrQelCHMStackingMgr::GetActiveQelElements(VyrQelHashPTab& elements) const
{
  for (const auto& stack : _stacks)
  {
    if (!stack || !stack->GetElement())
      return VYR_FAIL("a stack has no shell element");
    // An element with both a top and a bottom stack comes twice; only a negative return is a
    // failure.
    if (elements.Insert(stack->GetElement()) < 0)
      return E_OUTOFMEMORY;
  }
  return S_OK;
}

void VyrQelCHMStackingMgr::SetActivePlies()
{
  // Cleared first, so that a repeated call does not keep plies from an earlier state.
  for (const auto& ply : _plies)
    ply->SetActive(false);
  const int plies = GetNumOfPlies();
  int activated = 0;
  for (const auto& stack : _stacks)
    for (const int index : stack->GetPlyIndices())
    {
      // Every ply is active: the rest of the stacks is not read, bad indices included.
      if (activated >= plies)
        return;
      if (index < 0 || index >= plies)
      {
        ReportInvalidIndex();
        continue;
      }
      VyrQelCHMPlyData* ply = _plies[static_cast<std::size_t>(index)].get();
      // Counting only the change to active keeps the count to distinct plies: with 3 plies and
      // stacks {0, 1} and {1, 2}, the second 1 adds nothing and the 2 brings it to 3.
      if (!ply->IsActive())
      {
        ply->SetActive(true);
        ++activated;
      }
    }
}

// Links each ply to its direct neighbour below: a stack {0, 2, 5} makes 2 depend on 0 and 5 on 2,
// but adds no link from 5 to 0.
void VyrQelCHMStackingMgr::BuildPlyDependencies()
{
  for (const auto& stack : _stacks)
  {
    if (stack->GetPlyCount() < 2)
      continue;
    VyrQelCHMPlyData* below = nullptr;
    for (const int index : stack->GetPlyIndices())
    {
      VyrQelCHMPlyData* ply = GetPly(index);
      // A bad index ends the stack, since going on would link two plies that do not touch.
      if (!ply)
        break;
      if (below)
        ply->AddDependency(below);
      below = ply;
    }
  }
}

HRESULT VyrQelCHMStackingMgr::AppendToSide(std::vector<VyrQelCHMPlyData*>& side, VyrQelCHMPlyData* ply)
{
  if (side.size() >= static_cast<std::size_t>(INT_MAX))
  {
    VYR_QEL_LOG_ERROR("Cannot allocate more than INT_MAX elements", E_FAIL);
    return E_FAIL;
  }
  side.push_back(ply);
  return S_OK;
}

HRESULT VyrQelCHMStackingMgr::IdentifyTopBottomPlies()
{
  // The flags are set or clear whatever non-zero value the host gave them.
  if (HasTopStacks() != HasBottomStacks())
  {
    std::vector<VyrQelCHMPlyData*>& side = HasTopStacks() ? _topPlies : _bottomPlies;
    for (const auto& ply : _plies)
      VYR_TRY(AppendToSide(side, ply.get()));
    return S_OK;
  }
  // Plies of both orientations (or neither): a ply goes to the side of the first stack naming it.
  std::unordered_set<int> seen;
  for (const auto& stack : _stacks)
    for (const int index : stack->GetPlyIndices())
    {
      // A top stack {0, 1} followed by a bottom stack {1, 2} puts 0 and 1 on top and 2 at the
      // bottom.
      if (!seen.insert(index).second)
        continue;
      // A bad index leaves a null entry in the side, which the refill of the queue passes over.
      VYR_TRY(AppendToSide(stack->IsTop() ? _topPlies : _bottomPlies, GetPly(index)));
    }
  return S_OK;
}

void VyrQelCHMStackingMgr::InitializeDropOffSolidElements(int faceCount)
{
  const int faces = faceCount > 0 ? faceCount : 0;
  // For 50 faces this gives room for 102 drop-off solids and 51 of the first layer; a negative
  // count is taken as 0.
  _dropOffElements.Initialize(2 * faces + 2, kSetGrowth);
  _firstLayerDropOffElements.Initialize(faces + 1, kSetGrowth);
}

HRESULT VyrQelCHMStackingMgr::AppendDropOffElement(VyrQelStObject* element)
{
  return _dropOffElements.Insert(element) < 0 ? VYR_FAIL("a drop-off solid is refused") : S_OK;
}

HRESULT VyrQelCHMStackingMgr::AppendFirstLayerDropOffElement(VyrQelStObject* element)
{
  return _firstLayerDropOffElements.Insert(element) < 0 ? VYR_FAIL("a first-layer drop-off solid is refused")
                                                        : S_OK;
}

// Takes one layer of drop-off solids out of the set and the studio, and puts the drop-off solids
// directly behind it into `next`.
HRESULT VyrQelCHMStackingMgr::RemoveExteriorLayerDropOffElements(VyrQelHashPTab& layer, VyrQelHashPTab& next)
{
  if (_dropOffElements.IsEmpty() || layer.IsEmpty())
    return S_OK;

  // The survivors are noted now, while the layer set can still tell them apart.
  std::vector<VyrQelStObject*> kept;
  for (const void* element : _dropOffElements)
    if (!layer.IsIn(element))
      kept.push_back(static_cast<VyrQelStObject*>(const_cast<void*>(element)));

  // Neighbours are found through shared faces, so this has to happen while the layer's solids are
  // still in the studio.
  for (const VyrQelStObject* element : VyrTyped<const VyrQelStObject>(layer))
  {
    if (!element)
      return E_UNEXPECTED;
    short count = 0;
    VyrQelStObject** faces = element->GetFathers(count);
    for (int f = 0; faces && f < count; ++f)
    {
      if (!faces[f] || faces[f]->GetDimension() != kFaceDimension)
        continue;
      VyrQelStObject* other = OtherSolidOfFace(faces[f], element);
      if (other && IsDropOffElement(other) && !layer.IsIn(other) && next.Insert(other) < 0)
        return E_OUTOFMEMORY;
    }
  }

  // The layer set is read while its solids leave the studio: take them first.
  std::vector<VyrQelStObject*> removed;
  for (const void* entry : layer)
  {
    if (!entry)
      return E_UNEXPECTED;
    removed.push_back(static_cast<VyrQelStObject*>(const_cast<void*>(entry)));
  }
  for (VyrQelStObject* element : removed)
  {
    _dropOffElements.Remove(element);
    VYR_TRY(VyrQelStObject::Remove(element));
  }

  // The set is rebuilt from the survivors noted at the start.
  _dropOffElements.Reset();
  for (VyrQelStObject* element : kept)
    _dropOffElements.Insert(element);
  return S_OK;
}

HRESULT VyrQelCHMStackingMgr::RemoveExteriorDropOffElements()
{
  if (_dropOffElements.IsEmpty() || _firstLayerDropOffElements.IsEmpty())
    return S_OK;
  VyrQelHashPTab next(_firstLayerDropOffElements.Size() + 1, kSetGrowth);
  const HRESULT removed = RemoveExteriorLayerDropOffElements(_firstLayerDropOffElements, next);
  // Emptied after a failure too, because some of its solids may already have left the studio.
  _firstLayerDropOffElements.Reset();
  return removed;
}
