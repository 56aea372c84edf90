/*
 * Holds what features have in common: a base skin, a summit skin, a set of owned points and a
 * place in the manager's linked list for the feature's type. Construction links the feature in
 * front of a given head, Initialize creates the two skins, and Remove unlinks the feature and
 * frees what it holds. Queries about faces look at both skins, either of which may be absent.
 * After Remove the manager pointer is null, and methods that depend on it fail or do nothing.
 */
#include "VyrQelTopFeature.h"

#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelPointOnSupport.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopFace.h"
#include "VyrQelTopFeatureManager.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopManagerAlgorithms.h"
#include "VyrQelTopModifier.h"
#include "VyrQelTopSkin.h"
#include "VyrQelTopologicalObject.h"
#include "VyrQelTraceServices.h"
#include "VyrTrace.h"
#include "VyrTyped.h"

#include <cstdint>

namespace
{
constexpr int kFillet = static_cast<int>(VyrQelTopFaceStatus::CreatedFromHole);  // fillet partitioning
constexpr int kInHole = static_cast<int>(VyrQelTopFaceStatus::CreatedInHole);    // built on a hole contour
constexpr int kActive = static_cast<int>(VyrQelTopStatus::Active);
constexpr int kLocked = static_cast<int>(VyrQelTopStatus::TemporarilyLocked);
constexpr std::uint32_t kNoFaceTag = 0xFFFFFFFF;

VyrTrace* Print() { return VyrQelTraceServices::_Print; }

// The faces of a skin, in order, skipping none: a null skin has none.
template <class Visit>
void ForEachFace(const VyrQelTopSkin* skin, Visit visit)
{
  if (!skin)
    return;
  for (int index = 0; index < skin->GetNbFaces(); ++index)
    if (VyrQelTopFace* face = skin->GetFace(index))
      visit(face);
}

// Every current edge of every edge of the list, once.
void CurrentEdges(const VyrQelListOfTopologicalObject& edges, VyrQelListOfTopologicalObject& current)
{
  for (VyrQelTopEdge* edge : VyrTyped<VyrQelTopEdge>(edges))
  {
    if (!edge)
      continue;
    VyrQelListOfTopologicalObject own(1);
    // An edge whose current edges cannot be obtained adds nothing, and the walk goes on with the
    // next one.
    if (SUCCEEDED(edge->GetCurrentEdges(0, own, nullptr)))
      for (VyrQelTopologicalObject* piece : own)
        current.Append(piece);
  }
}
}  // namespace

VyrQelTopFeature::VyrQelTopFeature(VyrQelTopFeatureManager* manager, VyrQelTopFeature* head, std::uint32_t key)
    : _Manager(manager), _Next(head), _Key(key)
{
  // Only the old head is told about its new neighbour; the manager's own pointer to the first
  // feature is not changed here.
  if (head)
    head->SetPrev(this);
}

VyrQelTopFeature::~VyrQelTopFeature()
{
  _Next = nullptr;
  _Prev = nullptr;
  // This empties the list without deleting the points. Deleting them is left to DeletePoints,
  // which Remove calls, so Remove has to come before destruction.
  _Points.RemoveAll();
}

HRESULT VyrQelTopFeature::Initialize()
{
  if (!_Manager)
    return E_UNEXPECTED;
  VyrQelTopManagerAlgorithms* algorithms = _Manager->GetTopManagerAlgorithms();
  if (!algorithms)
    return VYR_FAIL("the feature manager has no algorithms");
  _BaseSkin = std::make_unique<VyrQelTopSkin>(algorithms, 0);
  _SummitSkin = std::make_unique<VyrQelTopSkin>(algorithms, 0);
  return S_OK;
}

void VyrQelTopFeature::Remove()
{
  if (!_Manager)
    return;
  // The first feature has no predecessor to relink, so the manager's pointer moves on to the next
  // one, whose back link becomes null. Elsewhere the two neighbours are joined: taking B out of A,
  // B, C links A and C to each other.
  if (_Manager->GetFirstFeature(GetFeatureType()) == this)
  {
    if (_Next)
      _Next->SetPrev(nullptr);
    _Manager->SetFirstFeature(GetFeatureType(), _Next);
  }
  else
  {
    if (_Prev)
      _Prev->SetNext(_Next);
    else
      Print()->TraPrint("VyrQelTopFeatureManager::DeleteFeature : probleme de chainage \n");
    if (_Next)
      _Next->SetPrev(_Prev);
  }
  DeletePoints();
  _BaseSkin.reset();
  _SummitSkin.reset();
  _Next = nullptr;
  _Prev = nullptr;
  // Clearing the manager comes last, as the unlinking above needs it. It also turns a second
  // Remove into a no-op, so a destructor may call it after an explicit removal.
  _Manager = nullptr;
}

void VyrQelTopFeature::DeletePoints()
{
  for (VyrQelPointOnSupport* point : _Points)
  {
    if (!point)
      break;
    delete point;
  }
  _Points.RemoveAll();
}

VyrQelListOfTopologicalObject* VyrQelTopFeature::GetListOfBoundingEdges() const { return nullptr; }

void VyrQelTopFeature::Dump() const
{
  const auto dumpTags = [](VyrQelTopFace* face) { Print()->TraPrint(" Tag de Face = %u \n", face->GetTag()); };
  ForEachFace(_BaseSkin.get(), dumpTags);
  ForEachFace(_SummitSkin.get(), dumpTags);
  Print()->TraPrint(" Number of points = %d \n", _Points.Size());
}

VyrQelListOfTopologicalObject* VyrQelTopFeature::GetInternalEdges() const { return nullptr; }

void VyrQelTopFeature::SetDimensions(const double*, const double*, const double*) {}

void VyrQelTopFeature::GetDimensions(double* a, double* b, double* c) const
{
  // The arguments are optional pairs of doubles. Both values of a pair are set to -1.0, which
  // stands for no dimension at this level.
  for (double* pair : {a, b, c})
    if (pair)
      pair[0] = pair[1] = -1.0;
}

HRESULT VyrQelTopFeature::LocateVertices(int& count, double*)
{
  count = 0;
  return S_OK;
}

HRESULT VyrQelTopFeature::GetRules(VyrQelList<VyrIQelRule>& rules)
{
  rules.RemoveAll();
  return S_OK;
}

int VyrQelTopFeature::IsInScope(VyrQelList<VyrIQelRule>) { return 0; }

void VyrQelTopFeature::SetBaseSkin(const VyrQelTopSkin* skin)
{
  // The content is assigned into the skin that exists already. Nothing happens without one, so
  // Initialize or MakeBaseSkin must come first.
  if (_BaseSkin && skin)
    *_BaseSkin = *skin;
}

void VyrQelTopFeature::SetSummitSkin(const VyrQelTopSkin* skin)
{
  if (_SummitSkin && skin)
    *_SummitSkin = *skin;
}

VyrQelTopSkin* VyrQelTopFeature::MakeBaseSkin()
{
  // An existing skin is returned with its content; an empty one is created only when none is
  // there. The feature keeps ownership, and the result is null when no algorithms can be reached.
  if (_BaseSkin)
    return _BaseSkin.get();
  VyrQelTopManagerAlgorithms* algorithms = _Manager ? _Manager->GetTopManagerAlgorithms() : nullptr;
  if (!algorithms)
    return nullptr;
  _BaseSkin = std::make_unique<VyrQelTopSkin>(algorithms, 0);
  return _BaseSkin.get();
}

void VyrQelTopFeature::RemoveBaseSkin()
{
  // The base skin is dropped only while a summit skin exists, so this call cannot take away the
  // last skin of the feature.
  if (_SummitSkin)
    _BaseSkin.reset();
}

void VyrQelTopFeature::RemoveSummitSkin() { _SummitSkin.reset(); }

HRESULT VyrQelTopFeature::SetNbVertices(int count)
{
  if (count < 0 || count > kMaxVertexTags)
    return E_INVALIDARG;
  _NbVertices = count;
  return S_OK;
}

HRESULT VyrQelTopFeature::SetTagVertices(const std::uint32_t* tags)
{
  // The slots are four: a larger count would write past them.
  if (_NbVertices < 0 || _NbVertices > kMaxVertexTags)
    return E_INVALIDARG;
  // A null array is accepted only for zero vertices. The number of tags read comes from
  // SetNbVertices, which must therefore be called first.
  if (!tags)
    return _NbVertices == 0 ? S_OK : E_INVALIDARG;
  for (int index = 0; index < _NbVertices; ++index)
    _VertexTags[index] = tags[index];
  return S_OK;
}

HRESULT VyrQelTopFeature::GetPoints(VyrQelList<VyrQelPointOnSupport>& points) const
{
  // The feature's own pointers are handed out, not clones, and added to whatever the list holds.
  // They stop being valid once DeletePoints runs, which SetPoints and Remove both cause.
  for (VyrQelPointOnSupport* point : _Points)
    points.Append(point);
  return S_OK;
}

HRESULT VyrQelTopFeature::SetPoints(VyrQelList<VyrQelPointOnSupport>& points)
{
  // The feature takes ownership of the new points and deletes the old ones first. A list filled by
  // GetPoints on this same feature must not be passed back, as its points would be gone before
  // they are stored.
  DeletePoints();
  for (VyrQelPointOnSupport* point : points)
    _Points.Append(point);
  return S_OK;
}

void VyrQelTopFeature::CopyData(const VyrQelTopFeature* other)
{
  if (!other)
    return;
  // A skin is copied only where both features have one; otherwise this feature's skin stays as it
  // was.
  if (_BaseSkin && other->_BaseSkin)
    *_BaseSkin = *other->_BaseSkin;
  if (_SummitSkin && other->_SummitSkin)
    *_SummitSkin = *other->_SummitSkin;
  // The points are cloned because SetPoints takes ownership: shared pointers would end up deleted
  // by both features.
  VyrQelList<VyrQelPointOnSupport> clones;
  for (VyrQelPointOnSupport* point : other->_Points)
  {
    if (!point)
      break;
    clones.Append(point->Clone());
  }
  SetPoints(clones);
}

HRESULT VyrQelTopFeature::GetAllFaces(VyrQelTopSkin* skin) const
{
  if (!skin)
    return E_INVALIDARG;
  const auto add = [skin](VyrQelTopFace* face) { skin->AddFace(face); };
  ForEachFace(_BaseSkin.get(), add);
  ForEachFace(_SummitSkin.get(), add);
  return S_OK;
}

VyrQelTopWire* VyrQelTopFeature::GetExternalContour() const
{
  // The base skin takes precedence, and the summit skin is asked only when there is no base skin,
  // not when the base has no contour.
  if (_BaseSkin)
    return _BaseSkin->GetExternalContour();
  if (_SummitSkin)
    return _SummitSkin->GetExternalContour();
  return nullptr;
}

std::uint32_t VyrQelTopFeature::GetMinFaceTag() const
{
  // Starting from the largest 32-bit value lets any smaller tag replace it: tags 12 and 7 give 7.
  // With no faces, kNoFaceTag itself is returned, so callers must test for it.
  std::uint32_t smallest = kNoFaceTag;
  const auto visit = [&smallest](VyrQelTopFace* face) {
    if (face->GetTag() < smallest)
      smallest = face->GetTag();
  };
  ForEachFace(_BaseSkin.get(), visit);
  ForEachFace(_SummitSkin.get(), visit);
  return smallest;
}

int VyrQelTopFeature::IsIn(const VyrQelTopFace* face) const
{
  if (!face)
    return 0;
  // The skin answers with a number where 0 already means found, hence the comparison with >= 0
  // rather than a plain truth test.
  return ((_BaseSkin && _BaseSkin->IsIn(face) >= 0) || (_SummitSkin && _SummitSkin->IsIn(face) >= 0)) ? 1 : 0;
}

int VyrQelTopFeature::IsSummitSkinCreatedOnHole() const
{
  // The answer has three values: -1 when there is no summit face to judge, 1 when at least one
  // face carries either hole flag, and 0 otherwise. Using it as a boolean would take -1 for a yes.
  if (!_SummitSkin || _SummitSkin->GetNbFaces() == 0)
    return -1;
  int onHole = 0;
  ForEachFace(_SummitSkin.get(), [&onHole](VyrQelTopFace* face) {
    if (face->IsFlagged(kFillet) > 0 || face->IsFlagged(kInHole) > 0)
      onHole = 1;
  });
  return onHole;
}

HRESULT VyrQelTopFeature::LockUnlock(int lock)
{
  VyrQelTopManagerAlgorithms* algorithms = _Manager ? _Manager->GetTopManagerAlgorithms() : nullptr;
  if (!algorithms || !algorithms->GetTopManager())
    return E_FAIL;
  if (lock > 1)
    VyrQelTraceServices::QelLogError(__FILE__, __LINE__, "\"Bad Parameter value for VyrQelTopFeature::LockUnlock\"",
                                     E_FAIL);

  VyrQelTopSkin faces(algorithms, 1);
  VYR_TRY(GetAllFaces(&faces));
  VyrQelListOfTopologicalObject internal;
  VyrQelListOfTopologicalObject boundary;
  const HRESULT split = faces.GetAllEdges(internal, boundary, 1);
  if (FAILED(split))
    return split;
  // Only 1 (lock) and 0 (unlock) change flags. Edges internal to the feature are not touched, only
  // those on its boundary.
  if (lock != 0 && lock != 1)
    return S_OK;
  for (VyrQelTopologicalObject* edge : boundary)
  {
    if (!edge)
      continue;
    if (lock == 1)
      edge->SetFlag(kLocked);
    else
      edge->SetNotFlag(kLocked);
  }
  return S_OK;
}

// Completes the activation of the feature's boundary once a large enough share of its length is
// active already. The boundary is first replaced by its current edges, and both the measuring and
// the activation work on those.
HRESULT VyrQelTopFeature::ActivateBoundaries(double ratio)
{
  if (ratio < 0.0)
    return VYR_FAIL("the ratio is negative");
  VyrQelTopManagerAlgorithms* algorithms = _Manager ? _Manager->GetTopManagerAlgorithms() : nullptr;
  if (!algorithms || !algorithms->GetTopManager() || !algorithms->GetModifier())
    return VYR_FAIL("the algorithms lack their topology or modifier");

  VyrQelTopSkin faces(algorithms, 0);
  VYR_TRY(GetAllFaces(&faces));
  VyrQelListOfTopologicalObject internal;
  VyrQelListOfTopologicalObject boundary;
  const HRESULT split = faces.GetAllEdges(internal, boundary, 0);
  if (FAILED(split))
    return split;
  VyrQelListOfTopologicalObject edges(1);
  CurrentEdges(boundary, edges);

  double total = 0.0;
  double active = 0.0;
  for (VyrQelTopEdge* object : VyrTyped<VyrQelTopEdge>(edges))
  {
    const double length = object->GetLengthOnTess();
    total += length;
    if (object->IsFlagged(kActive) > 0)
      active += length;
  }
  // The comparison is strict. With a total length of 10 and a ratio of 0.3, an active length of 3
  // changes nothing, while 4 activates the remaining edges. A ratio of 0 still needs some active
  // length.
  if (edges.Size() == 0 || !(total * ratio < active))
    return S_OK;

  VyrQelTopModifier* modifier = algorithms->GetModifier();
  bool failed = false;
  int activated = 0;
  for (VyrQelTopEdge* edge : VyrTyped<VyrQelTopEdge>(edges))
  {
    if (edge->IsFlagged(kActive) > 0)
      continue;
    // A failure is traced and the other edges are still tried. The method returns S_OK even then,
    // so the result does not tell whether the whole boundary became active.
    if (FAILED(modifier->ActivateEdge(edge, 1)))
    {
      Print()->TraPrint("Fail to activate edge : %u\n", edge->GetTag());
      failed = true;
    }
    else
    {
      ++activated;
    }
  }
  if (!failed && activated > 0)
    Print()->TraPrint("OperateOnFeatureBoundaries : activate feature which contains  edge : %u\n",
                      edges.GetFastAt(0)->GetTag());
  return S_OK;
}

void VyrQelTopFeature::SetCurrentKey()
{
  if (_Manager)
    _KeyStamp = _Manager->GetFeatureKey();
}

// The feature counts as marked while its stamp equals the manager's key. When that key moves on,
// older stamps no longer match, so marks need not be cleared one by one.
bool VyrQelTopFeature::HasCurrentKey() const { return _Manager && _KeyStamp == _Manager->GetFeatureKey(); }

void VyrQelTopFeature::SetNotCurrentKey()
{
  if (!_Manager)
    return;
  const std::uint32_t key = _Manager->GetFeatureKey();
  // Only a matching stamp has to change: under key 5, a stamp of 5 becomes 4 and the mark is gone.
  if (_KeyStamp == key && key != 0)
    _KeyStamp = key - 1;
}
