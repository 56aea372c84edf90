// The sweep region itself: its tables, the choice between the generic, thin-volume and bent-plate
// strategies, and what they all share (the face-to-side map, the side connectivity table, the
// meshed-face shares and the uses of an edge inside the region).
#include "VyrQelTopSweepRegion3D.h"

#include "VyrFace.h"
#include "VyrMathConstants.h"
#include "VyrQelHashPTab.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopEdgeUse.h"
#include "VyrQelTopEdgeUseIterator.h"
#include "VyrQelTopFace.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopSideSweep3D.h"
#include "VyrQelTopSweepUses.h"
#include "VyrQelTopVolume.h"
#include "VyrQelTraceServices.h"
#include "VyrTrace.h"
#include "VyrTyped.h"

#include <algorithm>
#include <cfloat>
#include <new>
#include <utility>

namespace
{
// Dividing by VyrRadianToDegree turns degrees into radians, the unit of the edge angles these are
// compared with. An edge counts as smooth from the flat angle upwards, so a larger flat angle
// splits the region into more sides and a smaller one merges more faces.
constexpr double kMinFlatAngle = 135.0 / VyrRadianToDegree;
constexpr double kConcavityLimit = 210.0 / VyrRadianToDegree;
constexpr double kStrictFlatAngle = 150.0 / VyrRadianToDegree;
constexpr double kRelaxedFlatAngle = 120.0 / VyrRadianToDegree;

// Material angles kept per face of the region, for the sizing of the shared cache.
constexpr int kAnglesPerFace = 10;
// A generic pair whose caps differ more than this in area is no sweep.
constexpr double kCapAreaRatio = 4.0;
// Below this many sides a generic pair is taken without a thickness test.
constexpr int kSidesBeforeThicknessTest = 7;
// A lateral thinner than this share of the target's boundary length may be a plate taken along it.
constexpr double kThinLateralShare = 0.02;
// The ratio of largest to smallest thickness of an even wall.
constexpr double kEvenWallRatio = 3.0;
}  // namespace

// A region without a volume stands for all faces of the manager. The tables take their sizes from
// the counts at this moment.
VyrQelTopSweepRegion3D::VyrQelTopSweepRegion3D(VyrQelTopManager* manager, VyrQelTopVolume* volume)
    : _Manager(manager),
      _Volume(volume),
      _MinFlatAngle(kMinFlatAngle),
      _ConcavityLimit(kConcavityLimit),
      _StrictFlatAngle(kStrictFlatAngle),
      _RelaxedFlatAngle(kRelaxedFlatAngle)
{
  // The count is held at zero or above because the cast below would turn a negative one into a
  // huge reservation.
  const int faces = std::max(GetRegionFaceCount(), 0);
  const int edges = _Manager ? _Manager->GetNumberOfEdge() : 0;
  _Sides.reserve(static_cast<std::size_t>(faces));
  _FaceToSide.Initialize(faces, 0);
  // The edge count caps the angle cache: 6 faces ask for 60 entries, but with 12 edges in the
  // model 12 are enough.
  _EdgeAngles.Initialize(std::min(kAnglesPerFace * faces, edges), 0);
}

VyrQelTopSweepRegion3D::~VyrQelTopSweepRegion3D()
{
  _MeshedFaces.reset();
  ClearSides();
}

int VyrQelTopSweepRegion3D::GetRegionFaceCount() const
{
  if (_Volume)
    return _Volume->GetNumberOfFaces();
  return _Manager ? _Manager->GetNumberOfFace() : 0;
}

// Replaces the former set. An empty list leaves no table at all, which GetFractionOfMeshedFaces
// reads as a share of zero.
HRESULT VyrQelTopSweepRegion3D::SetMeshedFaces(const VyrQelListOfTopologicalObject& faces)
{
  _MeshedFaces.reset();
  _MeshedFacesDecisive = false;
  if (faces.Size() == 0)
    return S_OK;
  // The table is filled aside and moved in only when complete, so running out of memory leaves no
  // set rather than a partial one.
  std::unique_ptr<VyrQelHashPTab> table(new (std::nothrow) VyrQelHashPTab(faces.Size(), 0));
  if (!table)
    return E_OUTOFMEMORY;
  for (VyrQelTopologicalObject* face : faces)
    if (face && table->Insert(face) < 0)
      return E_OUTOFMEMORY;
  _MeshedFaces = std::move(table);
  return S_OK;
}

// Tries the generic strategy first, then the thin-volume one, then the bent plate, and falls back
// on the generic pair if these name none. On S_OK both indexes point into the current side list,
// whichever strategy built it.
HRESULT VyrQelTopSweepRegion3D::BuildSweepTopology()
{
  if (!_Manager)
    return VYR_FAIL("a sweep region needs a topology manager");
  _MeshedFacesDecisive = false;
  _SourceIndex = -1;
  _TargetIndex = -1;
  _ThinAnalysis = false;
  bool classified = false;

  // A failure here does not end the search, because the thin strategies can still find a pair.
  const HRESULT generic = ApplyGenSTAR(classified);
  bool thin = classified;
  // The generic partition is kept by its faces: the later strategies rebuild the side list, and
  // the pair restored after them must still name the generic caps.
  std::vector<std::vector<VyrQelTopFace*>> genericSides;
  // The saved pair stays at -1 unless the generic strategy succeeded. Caps refused for their area
  // ratio come back as a failure, so they are not kept as a fallback either.
  int savedSource = -1;
  int savedTarget = -1;
  if (SUCCEEDED(generic) && _SourceIndex >= 0 && _TargetIndex >= 0 && GetSide(_SourceIndex) &&
      GetSide(_TargetIndex))
  {
    savedSource = _SourceIndex;
    savedTarget = _TargetIndex;
    genericSides = SideFaces();
    thin = true;
    if (IsGenericPairAcceptable())
    {
      PrintData();
      return S_OK;
    }
  }

  _ThinAnalysis = true;
  bool found = false;
  // The bent plate is tried only when the thin-volume strategy fails. A success that names no pair
  // goes straight to the saved generic one.
  if (SUCCEEDED(ApplyThinVolumeSTAR(thin, savedSource, savedTarget)))
    found = _SourceIndex >= 0 && _TargetIndex >= 0;
  else
    found = SUCCEEDED(ApplyThinBendedPlateAlg()) && _SourceIndex >= 0 && _TargetIndex >= 0;
  if (!found)
  {
    // The sides must be rebuilt before the saved indexes are put back, since those indexes mean
    // positions in the generic partition and not in the list the last strategy left.
    if (savedSource < 0 || savedTarget < 0 || FAILED(RestoreSides(genericSides)))
    {
      VyrQelTraceServices::_MshRef->TraPrint("Failed to identify source and target sides\n");
      return VYR_FAIL("the source and target sides could not be identified");
    }
    _SourceIndex = savedSource;
    _TargetIndex = savedTarget;
  }
  PrintData();
  return S_OK;
}

// Decides whether the generic pair is kept without trying the thin strategies. The caller has
// already checked that both caps exist. Fewer than seven sides, or a target with more than one
// loop, is accepted unmeasured.
bool VyrQelTopSweepRegion3D::IsGenericPairAcceptable()
{
  VyrQelTopSideSweep3D* source = GetSide(_SourceIndex);
  VyrQelTopSideSweep3D* target = GetSide(_TargetIndex);
  if (GetNumSides() < kSidesBeforeThicknessTest || target->GetNumLoops() > 1)
    return true;

  // Many laterals between the caps: the pair may be a thin plate taken along its length, when the
  // laterals are thin against the target's boundary and the source is a thin, even wall.
  const double tolerance = kThinLateralShare * target->GetLengthExteriorEdges();
  double min = 0.0;
  double max = 0.0;
  bool measured = false;
  // The first lateral that can be measured speaks for all; the caps themselves are passed over.
  for (int i = 0; i < GetNumSides() && !measured; ++i)
  {
    VyrQelTopSideSweep3D* side = i == _SourceIndex || i == _TargetIndex ? nullptr : GetSide(i);
    measured = side && SUCCEEDED(side->GetSideThickness(min, max, source, target, kEvenWallRatio, tolerance));
  }
  // With no lateral measured there is nothing to judge by, and the thin strategies get their turn.
  if (!measured)
    return false;
  // With a boundary of 1000 the tolerance is 20. A lateral between 4 and 10 thick is accepted
  // here, as 20 > 10 and 3 * 4 > 10; one between 2 and 10 goes on to the source test.
  if (tolerance > max && kEvenWallRatio * min > max)
    return true;
  // A source that cannot be measured, is thicker than the tolerance or is uneven is no thin wall,
  // and the pair is kept. At a tolerance of 20, a source from 2 to 12 is uneven because 12 > 3 *
  // 2.
  double tmin = 0.0;
  double tmax = 0.0;
  if (FAILED(source->GetThinSideThickness(tmin, tmax, kEvenWallRatio, DBL_MAX)) || tmax > tolerance ||
      tmax > kEvenWallRatio * tmin)
    return true;
  return max > tolerance && tmax > max;
}

std::vector<std::vector<VyrQelTopFace*>> VyrQelTopSweepRegion3D::SideFaces() const
{
  std::vector<std::vector<VyrQelTopFace*>> sides;
  sides.reserve(_Sides.size());
  for (const std::unique_ptr<VyrQelTopSideSweep3D>& side : _Sides)
  {
    // The entry is made before the side is tested, so a missing side leaves an empty entry and the
    // positions of the later ones still match the saved indexes.
    std::vector<VyrQelTopFace*>& faces = sides.emplace_back();
    if (VyrQelListOfTopologicalObject* list = side ? side->GetFaceList() : nullptr)
      for (VyrQelTopFace* face : VyrTyped<VyrQelTopFace>(*list))
        faces.push_back(face);
  }
  return sides;
}

// Rebuilds the sides in their old order from their faces, adding each face by itself instead of
// growing from a seed, so the partition comes back as it was saved. A failure midway leaves the
// list incomplete.
HRESULT VyrQelTopSweepRegion3D::RestoreSides(const std::vector<std::vector<VyrQelTopFace*>>& sides)
{
  ClearSides();
  _Sides.clear();
  for (const std::vector<VyrQelTopFace*>& faces : sides)
  {
    auto side = std::make_unique<VyrQelTopSideSweep3D>(_MinFlatAngle, _ConcavityLimit, _Volume);
    for (VyrQelTopFace* face : faces)
      VYR_TRY(side->AddFace(face, _EdgeAngles));
    _Sides.push_back(std::move(side));
  }
  // The map comes first because the connectivity table looks up the side of each face in it.
  VYR_TRY(MapFacePtrsToSides());
  return BuildSideConnectivityTable();
}

// S_OK does not promise a pair: the caller must still test both indexes. The flag classified is
// passed through from IdentifySides and can be true even when this fails.
HRESULT VyrQelTopSweepRegion3D::ApplyGenSTAR(bool& classified)
{
  VYR_TRY(IdentifySides(classified));
  VYR_TRY(IdentifySourceTargetSides());
  if (_SourceIndex < 0 || _TargetIndex < 0)
    return S_OK;
  VyrQelTopSideSweep3D* source = GetSide(_SourceIndex);
  VyrQelTopSideSweep3D* target = GetSide(_TargetIndex);
  if (!source || !target)
    return S_OK;
  const double sourceArea = source->GetArea();
  const double targetArea = target->GetArea();
  // Areas of 100 and 20 fail, since 100 > 4 * 20; areas of 100 and 30 pass. Testing both ways
  // makes the order of the caps irrelevant.
  if (sourceArea > kCapAreaRatio * targetArea || targetArea > kCapAreaRatio * sourceArea)
    return VYR_FAIL("the generic caps differ too much in area");
  return S_OK;
}

// The range is tested here instead of through GetSide, which would log an error for the ordinary
// case of no source found yet.
const VyrQelListOfTopologicalObject* VyrQelTopSweepRegion3D::GetSourceSide() const
{
  if (_SourceIndex < 0 || _SourceIndex >= GetNumSides())
    return nullptr;
  const VyrQelTopSideSweep3D* side = _Sides[static_cast<std::size_t>(_SourceIndex)].get();
  return side ? side->GetFaceList() : nullptr;
}

const VyrQelListOfTopologicalObject* VyrQelTopSweepRegion3D::GetTargetSide() const
{
  if (_TargetIndex < 0 || _TargetIndex >= GetNumSides())
    return nullptr;
  const VyrQelTopSideSweep3D* side = _Sides[static_cast<std::size_t>(_TargetIndex)].get();
  return side ? side->GetFaceList() : nullptr;
}

int VyrQelTopSweepRegion3D::GetNumSides() const { return static_cast<int>(_Sides.size()); }

// A bad index is logged and gives null. A slot emptied by ClearSides gives null too, but without a
// log entry.
VyrQelTopSideSweep3D* VyrQelTopSweepRegion3D::GetSide(int index) const
{
  if (index < 0 || index >= GetNumSides())
  {
    (void)VYR_QEL_LOG_ERROR("Invalid argument", E_FAIL);
    return nullptr;
  }
  return _Sides[static_cast<std::size_t>(index)].get();
}

// Destroys the sides but keeps their slots, so GetNumSides does not change. Code that refills the
// list must also clear _Sides, or the new sides would follow empty slots. The face map and the cap
// indexes are left alone.
void VyrQelTopSweepRegion3D::ClearSides()
{
  for (std::unique_ptr<VyrQelTopSideSweep3D>& side : _Sides)
    side.reset();
  _Adjacency.reset();
  _Degrees.reset();
}

// The map stores positions in _Sides and is stale as soon as that list changes, so it has to be
// rebuilt after each new partition.
HRESULT VyrQelTopSweepRegion3D::MapFacePtrsToSides()
{
  _FaceToSide.Reset();
  for (int i = 0; i < GetNumSides(); ++i)
  {
    VyrQelTopSideSweep3D* side = _Sides[static_cast<std::size_t>(i)].get();
    if (!side)
      return VYR_FAIL("a sweep side to map is missing");
    if (VyrQelListOfTopologicalObject* faces = side->GetFaceList())
      for (VyrQelTopologicalObject* face : *faces)
        _FaceToSide.Add(face, i);
  }
  return S_OK;
}

HRESULT VyrQelTopSweepRegion3D::InitSideConnectivityTable()
{
  if (_Sides.empty())
    return VYR_FAIL("no sweep side to connect");
  _Adjacency.reset();
  _Degrees.reset();
  const std::size_t n = _Sides.size();
  // The closing parentheses zero both arrays. The adjacency is a flat n by n table, with row i
  // starting at i * n.
  _Adjacency.reset(new (std::nothrow) unsigned char[n * n]());
  _Degrees.reset(new (std::nothrow) int[n]());
  if (!_Adjacency || !_Degrees)
  {
    _Adjacency.reset();
    _Degrees.reset();
    return E_OUTOFMEMORY;
  }
  return S_OK;
}

// Reuses the arrays at their present size, so the number of sides must be the one they were
// allocated for. After a change in that number InitSideConnectivityTable is needed.
HRESULT VyrQelTopSweepRegion3D::ResetSideConnectivityTable()
{
  if (_Sides.empty())
    return VYR_FAIL("no sweep side to connect");
  if (!_Adjacency || !_Degrees)
    return InitSideConnectivityTable();
  const std::size_t n = _Sides.size();
  std::fill_n(_Adjacency.get(), n * n, static_cast<unsigned char>(0));
  std::fill_n(_Degrees.get(), n, 0);
  return S_OK;
}

// Two sides are adjacent when a boundary edge of one has its two faces in both. MapFacePtrsToSides
// must have run for the same side list.
HRESULT VyrQelTopSweepRegion3D::BuildSideConnectivityTable()
{
  VYR_TRY(InitSideConnectivityTable());
  const int n = GetNumSides();
  for (int i = 0; i < n; ++i)
  {
    VyrQelTopSideSweep3D* side = _Sides[static_cast<std::size_t>(i)].get();
    VyrQelListOfTopologicalObject* edges = side ? side->GetExteriorEdges() : nullptr;
    if (!edges)
      continue;
    for (VyrQelTopEdge* object : VyrTyped<VyrQelTopEdge>(*edges))
    {
      VyrQelTopEdgeUse* first = nullptr;
      VyrQelTopEdgeUse* second = nullptr;
      // An edge without two uses inside the region joins no sides and is passed over.
      if (!GetRegionEdgeUses(object, first, second))
        continue;
      VyrQelTopFace* firstFace = first->GetFace();
      VyrQelTopFace* secondFace = second->GetFace();
      if (firstFace == secondFace)
        continue;
      int a = -1;
      int b = -1;
      if (_FaceToSide.Lookup(firstFace, a) < 0 || _FaceToSide.Lookup(secondFace, b) < 0 || a < 0 || b < 0 ||
          a >= n || b >= n)
        return VYR_FAIL("a face beside a sweep side lies in no side");
      // Two sides may share several edges, and each edge is met again from the other side. The
      // cell is tested first so that the degree counts neighbours, not edges. With four sides, an
      // edge between 0 and 2 sets cells 2 and 8.
      if (!_Adjacency[a * n + b])
      {
        _Adjacency[a * n + b] = 1;
        ++_Degrees[a];
      }
      if (!_Adjacency[b * n + a])
      {
        _Adjacency[b * n + a] = 1;
        ++_Degrees[b];
      }
    }
  }
  return S_OK;
}

double VyrQelTopSweepRegion3D::GetFractionOfMeshedFaces(VyrQelTopSideSweep3D* side) const
{
  VyrQelListOfTopologicalObject* faces = side ? side->GetFaceList() : nullptr;
  if (!faces || !_MeshedFaces || _MeshedFaces->IsEmpty() || faces->Size() == 0)
    return 0.0;
  int meshed = 0;
  for (VyrQelTopologicalObject* face : *faces)
    if (_MeshedFaces->Locate(face))
      ++meshed;
  // The cast comes before the division, which would otherwise drop the fraction: 3 meshed faces of
  // 4 give 0.75, not 0.
  return static_cast<double>(meshed) / faces->Size();
}

void VyrQelTopSweepRegion3D::PrintData() const
{
  const VyrQelListOfTopologicalObject* source = GetSourceSide();
  const VyrQelListOfTopologicalObject* target = GetTargetSide();
  VyrTrace* trace = VyrQelTraceServices::_MshRef;
  if (!source || !target || !trace || !trace->IsActive())
    return;
  trace->TraPrint("Number of sweep source faces: %d,  Number of sweep target faces: %d  \n", source->Size(),
                  target->Size());
  const auto printFaces = [trace](const VyrQelListOfTopologicalObject& faces, const char* format) {
    for (int i = 0; i < faces.Size(); ++i)
    {
      // The cast relies on a side's list holding nothing but faces. One without a CAD face is not
      // printed, and its number is skipped.
      auto* face = static_cast<VyrQelTopFace*>(faces.GetAt(i));
      if (const VyrFace* cad = face ? face->GetVyrFace() : nullptr)
        trace->TraPrint(format, i + 1, static_cast<int>(cad->GetTag()));
    }
  };
  printFaces(*source, "%d: Source face tag: %d \n");
  printFaces(*target, "%d: Target face tag: %d \n");
}

// Without a volume a null one is passed on. Callers may read the two uses only after a true
// result.
bool VyrQelTopSweepRegion3D::GetRegionEdgeUses(VyrQelTopEdge* edge, VyrQelTopEdgeUse*& first,
                                               VyrQelTopEdgeUse*& second) const
{
  return VyrQelTopSweepUses::TwoUsesInVolume(edge, _Volume, first, second);
}
