// The pattern specification base: its life, the mesh conditions it imposes on its boundary edges,
// its partitions and attributes, and the checks that decide whether its face can take a pattern
// (state, corners, domain).
#include "VyrQelStPatternSpec.h"

#include "VyrFillDictionary.h"
#include "VyrIQelGeometryLink.h"
#include "VyrIQelLocalSpecification.h"
#include "VyrIQelStPartition.h"
#include "VyrIQelStudio.h"
#include "VyrQelError.h"
#include "VyrQelExtIStPartition1D.h"
#include "VyrQelExtIStPartition2D.h"
#include "VyrQelListOfPath.h"
#include "VyrQelPatStPartition.h"
#include "VyrQelPath.h"
#include "VyrQelStPatternValues.h"
#include "VyrQelStServices.h"
#include "VyrQelStSpecCondition.h"
#include "VyrQelStudioOfMeshServices.h"
#include "VyrQelTessCurve.h"
#include "VyrQelTraceServices.h"
#include "VyrResult.h"

#include <cstdlib>
#include <initializer_list>
#include <string>

// Decides whether a face can take a pattern mesh, tells the boundary edges how many mesh edges to
// carry, and keeps the working data of the pattern. ComputeState is the gate: it gathers the
// face's edges, then tests cracks, contours, conflicting edge specifications and corners, and
// leaves the state invalid at the first refusal. OrderBoundaryLoop cuts the loop _Edges into sides
// through _SideStart and _Orientation, which BuildWorkPartition reads, so it has to come first.
// _NbEdges runs parallel to _Edges and supplies the imposed counts. ResetComputation and the
// destructor drop the work partition and the arrays.
VYR_DEFINE_CLASS(VyrQelStPatternSpec, VyrQelExtIStSpec);

namespace
{
constexpr const char* kCensusName = "VyrQelStPatternSpec";

// The kinds of specification on a boundary edge that forbid a pattern on the face, by late type.
enum class EdgeSpecKind
{
  // FindConflictingEdge hands this enum out as an int in which 0 means no conflict, so None has to
  // stay first.
  None,
  Hole,
  Weld,
  BoundaryLayer,
  BoundaryLayerObject,
};

// The late type of the host object that a specification extends, or its own class name.
std::string TypeName(const VyrBaseUnknown* spec)
{
  const VyrBaseUnknown* host = spec->GetExtendedObject();
  const char* name = host ? host->IsA() : spec->IsA();
  return name ? name : "";
}

// Compares exact class names, so a class derived from a listed one counts as None until its own
// name is added. An edge without an active specification passes null and gets None too.
EdgeSpecKind KindOf(VyrIQelStSpec* spec)
{
  if (!spec)
    return EdgeSpecKind::None;
  const std::string type = TypeName(spec->GetImpl());
  const auto isOneOf = [&type](std::initializer_list<const char*> lateTypes) {
    for (const char* lateType : lateTypes)
      if (type == lateType)
        return true;
    return false;
  };
  if (isOneOf({"VyrQelStudioHoleSpec", "VyrQelStudioHoleSpecObj", "VyrQelStudioHoleSpec_Memory"}))
    return EdgeSpecKind::Hole;
  if (isOneOf({"VyrQelExternalCurveWeldLocalSpec"}))
    return EdgeSpecKind::Weld;
  if (isOneOf({"VyrQelStudioBoundaryLayerSpec", "VyrQelStudioBoundaryLayerSpec_Memory"}))
    return EdgeSpecKind::BoundaryLayer;
  if (isOneOf({"VyrQelStudioBoundaryLayerSpecObj"}))
    return EdgeSpecKind::BoundaryLayerObject;
  return EdgeSpecKind::None;
}

// Tells the user that the specification on a boundary edge keeps the pattern off the face.
void ReportConflict(VyrIQelStSpec* conflicting, EdgeSpecKind kind)
{
  VyrUnicodeString name;
  conflicting->GetName(name);
  if (name.IsEmpty())
    name = kind == EdgeSpecKind::Hole   ? "Mesh around hole specification"
           : kind == EdgeSpecKind::Weld ? "Mesh curve weld specification"
                                        : "Mesh boundary layer specification";
  auto* error = new VyrQelError("MeshAroundHoleERR_0003", "VyrQelStudioError");
  error->SetInformationOnErrorType(3);
  error->SetNLSDiagnosticParams(1, name);
  error->Register(conflicting);
  error->Release();
}

// Pairs with the std::malloc in HeapCopy. Clearing the pointer lets the destructor call this again
// after ResetComputation.
void FreeArray(std::int32_t*& array)
{
  std::free(array);
  array = nullptr;
}

// A copy of n ints on the plain heap, or null.
std::int32_t* HeapCopy(const int* values, int n)
{
  // Asks for one element at least, since malloc of zero bytes may return null and the caller would
  // take that for lack of memory.
  auto* copy = static_cast<std::int32_t*>(std::malloc(sizeof(std::int32_t) * static_cast<std::size_t>(n > 0 ? n : 1)));
  if (copy)
    for (int i = 0; i < n; ++i)
      copy[i] = values[i];
  return copy;
}
}  // namespace

VyrQelStPatternSpec::VyrQelStPatternSpec(int nbCorners, int nbContours, int notImpacting, int param4)
    : _NbCorners(nbCorners), _NbContours(nbContours), _Param4(param4), _NotImpacting(notImpacting)
{
  VyrQelTraceServices::RegisterObject(1, this, kCensusName);
}

VyrQelStPatternSpec::~VyrQelStPatternSpec()
{
  VyrQelTraceServices::RegisterObject(2, this, kCensusName);
  _EdgesComputed = 0;
  ReleaseWorkPartition();
  FreeArrays();
}

// Leaves _SideCurves to ReleaseWorkPartition. Counts such as _NbSides keep their values, so code
// that loops over the sides has to know that the arrays are there.
void VyrQelStPatternSpec::FreeArrays()
{
  FreeArray(_NbEdges);
  FreeArray(_Propagated);
  FreeArray(_NbEdgesAlt);
  FreeArray(_SideStart);
  FreeArray(_Orientation);
  FreeArray(_Marked);
}

HRESULT VyrQelStPatternSpec::ResetComputation()
{
  _EdgesComputed = 0;
  ReleaseWorkPartition();
  FreeArrays();
  return VyrQelExtIStSpec::ResetComputation();
}

// Conditions ------------------------------------------------------------------------------------

HRESULT VyrQelStPatternSpec::ComputeMeshCondition(VyrIQelStPartition* partition, VyrQelStSpecCondition& condition)
{
  if (!partition)
    return E_INVALIDARG;
  // Starting from no condition, a vertex or an edge outside _Edges ends with none. A face is taken
  // exclusively, a loop edge is shared with its count: an edge at index 3 with _NbEdges[3] equal
  // to 12 is asked for 12 elements.
  condition.Remove();
  const int dimension = partition->GetDimension();
  if (dimension == 2)
  {
    condition.Kind = VyrQelStConditionExclusive;
    return S_OK;
  }
  if (dimension != 1)
    return S_OK;
  if (FAILED(ComputeNumberOfEdges()))
    return VYR_FAIL("the numbers of edges of the pattern could not be computed");
  const int index = _Edges.Find(partition);
  if (index >= 0 && _NbEdges)
  {
    condition.Kind = VyrQelStConditionShared;
    condition.NbElements = _NbEdges[index];
  }
  return S_OK;
}

// Computes nothing itself: it reports whether the counts are there, with E_UNEXPECTED until
// _EdgesComputed is set.
HRESULT VyrQelStPatternSpec::ComputeNumberOfEdges()
{
  return _EdgesComputed ? S_OK : E_UNEXPECTED;
}

// Partitions and attributes ---------------------------------------------------------------------

HRESULT VyrQelStPatternSpec::ComputePartitions()
{
  VyrQelStListOfPartitions partitions(10);
  VYR_TRY(ReadPartitionsSupport(partitions));
  if (!(_NotImpacting && GetImpactMode() == 0))
  {
    // The loop runs over a copy because FindOrAdd lengthens partitions meanwhile. FindOrAdd also
    // keeps an edge shared by two faces from entering twice.
    const VyrQelStListOfPartitions given(partitions);
    for (VyrIQelStPartition* face : given)
    {
      if (!face || face->GetDimension() != 2)
        continue;
      unsigned int count = 0;
      VyrIQelStPartition** fathers = face->GetFathers(count);
      for (unsigned int i = 0; fathers && i < count; ++i)
        if (fathers[i] && fathers[i]->GetDimension() == 1)
          partitions.FindOrAdd(fathers[i]);
    }
  }
  return SetPartitions(partitions);
}

HRESULT VyrQelStPatternSpec::LoadAttributes(VyrIQelLocalSpecification* localSpecification)
{
  if (!localSpecification)
    return E_INVALIDARG;
  double size = 0.0;
  VYR_TRY(localSpecification->GetAttribute("SizeValue", size));
  VYR_TRY(SetLocalSpecification(VyrUnicodeString("SizeValue"), 1, &size));
  // A non-impacting pattern gets mode 0, the combination for which ComputePartitions leaves the
  // boundary edges out; an impacting one gets mode 1.
  SetImpactMode(_NotImpacting == 0 ? 1 : 0);

  // Old corners go before new ones are read, so a specification without corners does not keep
  // those of an earlier load. Having none is accepted here, since CheckCorners can compute them
  // from the face.
  DeleteAttribute(VyrUnicodeString("Corners"));
  VyrQelListOfPath paths;
  if (FAILED(localSpecification->GetSupports("Corners", paths)) || paths.Size() < 1)
    return S_OK;
  // Path lists count from 1, whereas the partition lists in this class are indexed from 0.
  if (!paths[1])
    return VYR_FAIL("the first corner of the pattern specification has no path");
  VyrQelStListOfPartitions corners(10);
  for (int i = 1; i <= paths.Size(); ++i)
  {
    VyrQelPath* path = paths[i];
    const VyrIQelGeometryLink_var link(path ? path->GetLastObject() : nullptr);
    if (!link)
      return VYR_FAIL("a corner of the pattern specification has no geometry link");
    VYR_TRY(VyrQelStServices::AppendLinkedPartitions(link, localSpecification, corners));
  }
  return SetLocalSpecification(VyrUnicodeString("Corners"), corners);
}

// Corners and domain ----------------------------------------------------------------------------

HRESULT VyrQelStPatternSpec::CheckCorners(VyrIQelStPartition* face)
{
  if (!face)
    return E_INVALIDARG;
  double size = VyrQelStPatternValues::DoubleOr(this, "SizeValue", 0.0);
  if (size <= 0.0)
  {
    VyrIQelStudio* studio = face->GetStudio();
    if (!studio)
      return E_UNEXPECTED;
    size = studio->GetMeshSize();
    if (size <= 0.0)
      return VYR_FAIL("the studio of a pattern specification's face has no mesh size");
  }
  int nbLayers = 0;
  // The layer count is optional: an absent value passes, while a value of 0 is refused.
  if (VyrQelStPatternValues::ReadInt(this, "NbLayers", nbLayers) && nbLayers < 1)
    return VYR_FAIL("a pattern specification asks for fewer than one layer");

  VyrQelStListOfPartitions corners(10);
  GetLocalSpecification(VyrUnicodeString("Corners"), corners);
  // Stored corners are kept when their number fits. With 4 expected and 3 stored, the list is
  // emptied, computed again from the face and stored. With _NbCorners 0, as for two contours,
  // there is no search and the loop below does not run.
  if (corners.GetNumberOf() != _NbCorners && _NbCorners >= 1)
  {
    corners.Reset();
    VYR_TRY(VyrQelExtIStPartition2D::ComputeCorners(face, _NbCorners, size, corners, 0));
    if (corners.GetNumberOf() != _NbCorners)
      return VYR_FAIL("the face has not the corners that its pattern expects");
    VYR_TRY(SetLocalSpecification(VyrUnicodeString("Corners"), corners));
  }
  for (int i = 0; i < _NbCorners; ++i)
  {
    VyrIQelStPartition* corner = corners[i];
    if (!corner || corner->GetDimension() != 0 || !face->IsAnAncestor(corner))
      return VYR_FAIL("a corner of the pattern is not a vertex of its face");
  }
  return S_OK;
}

HRESULT VyrQelStPatternSpec::CheckDomain(VyrIQelStPartition* face, int reportError, VyrQelStListOfPartitions& corners,
                                         int& status)
{
  if (!face)
    return E_INVALIDARG;
  status = 0;
  corners.Reset();
  int nbBridges = 0;
  VyrQelStListOfPartitions cracks(10);
  VyrQelStListOfPartitions bridges(10);
  VyrQelStListOfPartitions pinched(10);
  const HRESULT computed = VyrQelExtIStPartition2D::ComputeCracksAndBridges(face, nbBridges, cracks, bridges, pinched);
  if (FAILED(computed))
    return computed;
  // One bridge is tolerated unless this is a VyrQelStMappedSpec; a crack, a pinched vertex or a
  // second bridge rules the face out for every pattern.
  const bool rejected = cracks.GetNumberOf() > 0 || nbBridges > 1 || pinched.GetNumberOf() > 0 ||
                        (nbBridges == 1 && GetImpl()->IsAKindOf("VyrQelStMappedSpec"));
  if (!rejected)
  {
    const double size = VyrQelStPatternValues::DoubleOr(this, "SizeValue", 0.0);
    return VyrQelExtIStPartition2D::ComputeCorners(face, _NbCorners, size, corners, reportError);
  }
  if (reportError)
  {
    auto* error = new VyrQelError("DomainMesherERR_0002", "VyrQelStudioError");
    error->SetInformationOnErrorType(2);
    error->Register(this);
    error->Release();
  }
  return VYR_FAIL("the face has cracks, several bridges or pinched vertices");
}

// The first boundary edge whose specification forbids the pattern, with that specification's kind.
VyrIQelStPartition* VyrQelStPatternSpec::FindConflictingEdge(VyrIQelStPartition* face,
                                                             const VyrQelStListOfPartitions& contours, int& kind)
{
  kind = 0;
  for (VyrIQelStPartition* edge : contours)
  {
    if (!edge || edge->GetDimension() != 1)
      continue;
    VyrIQelStSpec* active = edge->GetActiveSpec();
    const EdgeSpecKind found = KindOf(active);
    if (found == EdgeSpecKind::None)
      continue;
    // A hole specification or a boundary layer object conflicts only where the edge bounds a hole
    // of this face, which takes a pattern with more than one contour. Welds and plain boundary
    // layers conflict wherever they lie.
    const bool onHole = (found == EdgeSpecKind::Hole || found == EdgeSpecKind::BoundaryLayerObject) &&
                        _NbContours > 1 && VyrQelExtIStPartition1D::IsHoleDomain(edge, face);
    if (found == EdgeSpecKind::Weld || found == EdgeSpecKind::BoundaryLayer || onHole)
    {
      kind = static_cast<int>(found);
      return edge;
    }
  }
  return nullptr;
}

// Answers -1 when the partitions cannot be read or do not hold exactly one face, which keeps
// failure apart from a real count.
int VyrQelStPatternSpec::CountContoursOfItsFace()
{
  VyrQelStListOfPartitions partitions(10);
  if (FAILED(GetPartitions(partitions)) || partitions.GetNumberOf() == 0)
    return -1;
  partitions.FilterDimension(2);
  if (partitions.GetNumberOf() != 1 || !partitions[0])
    return -1;
  VyrQelStListOfPartitions contours(10);
  int* starts = nullptr;
  const int nbContours = partitions[0]->GetContours(contours, starts, 0);
  delete[] starts;
  return nbContours;
}

// Two contours give no corners and one side per loop. Otherwise there is one contour with as many
// sides as corners, so corners = 4 sets _NbSides to 4. On false the three fields keep their former
// values.
bool VyrQelStPatternSpec::SetShapeFromContours(int corners)
{
  const int nbContours = CountContoursOfItsFace();
  if (nbContours < 0)
    return false;
  if (nbContours == 2)
  {
    _NbCorners = 0;
    _NbContours = 2;
    _NbSides = 2;
  }
  else
  {
    _NbCorners = corners;
    _NbContours = 1;
    _NbSides = corners;
  }
  return true;
}

HRESULT VyrQelStPatternSpec::ComputeState(VyrQelStSpecState& state)
{
  // Invalid stands until the tests have passed. A refused face is not a failure of the method,
  // which then returns S_OK, so callers must read the state and not the result.
  state = VyrQelStSpecInvalid;
  VyrQelStListOfPartitions partitions(10);
  if (FAILED(GetPartitions(partitions)) || partitions.GetNumberOf() == 0)
    return S_OK;

  VyrIQelStPartition* face = nullptr;
  int nbFaces = 0;
  int nbEdges = 0;
  for (VyrIQelStPartition* partition : partitions)
  {
    // A vertex or a null entry rejects the whole list, which also lets the loop at the end use the
    // entries without a null test.
    if (!partition || partition->GetDimension() == 0)
      return S_OK;
    if (partition->GetDimension() == 1)
      ++nbEdges;
    else if (partition->GetDimension() == 2)
    {
      face = partition;
      ++nbFaces;
    }
  }
  if (nbFaces != 1)
    return S_OK;

  // An impacting pattern needs its boundary edges too. When the list holds the face alone they are
  // added and stored, and the meshed test below then covers them.
  if (_NotImpacting == 0 && nbEdges == 0)
  {
    unsigned int count = 0;
    VyrIQelStPartition** fathers = face->GetFathers(count);
    for (unsigned int i = 0; fathers && i < count; ++i)
      if (fathers[i] && fathers[i]->GetDimension() == 1)
        partitions.FindOrAdd(fathers[i]);
    if (FAILED(SetPartitions(partitions)))
      return S_OK;
  }

  _Bridges.Reset();
  _NbBridges = 0;
  VyrQelStListOfPartitions cracks(10);
  VyrQelStListOfPartitions pinched(10);
  // A single bridge passes for a pattern of four corners and for no other.
  if (FAILED(VyrQelExtIStPartition2D::ComputeCracksAndBridges(face, _NbBridges, cracks, _Bridges, pinched)) ||
      pinched.GetNumberOf() > 0 || cracks.GetNumberOf() > 0 || _NbBridges > 1 ||
      (_NbBridges > 0 && _NbCorners != 4))
    return S_OK;

  VyrQelStListOfPartitions contours(10);
  int* starts = nullptr;
  const int nbContours = face->GetContours(contours, starts, 0);
  delete[] starts;
  // The counts have to agree before FindConflictingEdge runs, because that method takes
  // _NbContours for the number of contours of the face.
  if (nbContours != _NbContours)
    return S_OK;

  int kind = 0;
  if (VyrIQelStPartition* edge = FindConflictingEdge(face, contours, kind))
  {
    // The object forms are made by the mesher itself: the user did not ask for them.
    if (TypeName(GetImpl()).find("SpecObj") == std::string::npos)
      ReportConflict(edge->GetActiveSpec(), static_cast<EdgeSpecKind>(kind));
    return S_OK;
  }

  // This may compute and store corners, so asking for the state can change the "Corners"
  // attribute.
  if (FAILED(CheckCorners(face)))
    return S_OK;
  state = VyrQelStSpecValid;
  bool meshed = true;
  // States are compared by order, so those beyond meshed count as well. One partition below it,
  // edge or face, keeps the state at valid.
  for (VyrIQelStPartition* partition : partitions)
    meshed = meshed && partition->GetMeshState() >= VyrQelStMeshMeshed;
  if (meshed)
    state = VyrQelStSpecMeshed;
  return S_OK;
}

// Work partition --------------------------------------------------------------------------------

HRESULT VyrQelStPatternSpec::BuildWorkPartition(VyrIQelStPartition* face)
{
  if (_PatPartition)
    return S_FALSE;
  VyrIQelStudio* workStudio = nullptr;
  VyrQelStudioOfMeshServices::BuildWorkStudio(GetStudio(), workStudio, nullptr, nullptr);
  if (!workStudio)
    return VYR_FAIL("no work studio could be built for the pattern");
  _WorkStudio = workStudio;
  _WorkStudio->SetVerboseMode(0);
  // The work studio keeps the partition and deletes it with itself.
  _PatPartition = new VyrQelPatStPartition(_WorkStudio, face);

  // calloc leaves the slots null, so a build that stops at side 2 can still be released:
  // ReleaseWorkPartition skips the empty ones.
  _SideCurves = static_cast<VyrQelTessCurve**>(
      std::calloc(static_cast<std::size_t>(_NbSides > 0 ? _NbSides : 1), sizeof(VyrQelTessCurve*)));
  if (!_SideCurves)
    return E_OUTOFMEMORY;
  for (int k = 0; k < _NbSides; ++k)
  {
    // Side k holds the edges from _SideStart[k] up to, but not including, _SideStart[k + 1]. With
    // _SideStart {0, 2, 3, 5, 6}, side 2 has first = 3 and count = 2, which are edges 3 and 4.
    const int first = _SideStart[k];
    const int count = _SideStart[k + 1] - first;
    int nbEdges = 0;
    VyrIQelStPartition** edges = _Edges.GetTable(nbEdges);
    VYR_TRY(VyrQelExtIStPartition1D::BuildGeometry(count, edges + first, _Orientation + first, _SideCurves[k]));
  }
  return S_OK;
}

// The work studio deletes the partition, so _PatPartition is merely cleared. The curves are
// counted with _NbSides, which must still have the value BuildWorkPartition used: release before
// the loop is ordered again or the shape is changed.
HRESULT VyrQelStPatternSpec::ReleaseWorkPartition()
{
  if (!_PatPartition)
    return S_FALSE;
  if (_WorkStudio)
  {
    _WorkStudio->Remove();
    _WorkStudio->Release();
  }
  _WorkStudio = nullptr;
  _PatPartition = nullptr;
  for (int k = 0; _SideCurves && k < _NbSides; ++k)
    if (_SideCurves[k])
      _SideCurves[k]->Release();
  std::free(_SideCurves);
  _SideCurves = nullptr;
  return S_OK;
}

// S_FALSE says there are no marks at all; S_OK with found at 0 says there are marks but none is
// set on a side. The break leaves the inner loop, and the test of found ends the outer one.
HRESULT VyrQelStPatternSpec::HasMarkedEdge(int& found)
{
  found = 0;
  if (!_Marked)
    return S_FALSE;
  for (int k = 0; k < _NbSides && !found; ++k)
    for (int e = _SideStart[k]; e < _SideStart[k + 1]; ++e)
      if (_Marked[e])
      {
        found = 1;
        break;
      }
  return S_OK;
}

// OrderLoop hands out arrays that are given back with delete[], while the members are released
// with free, hence the copies. _SideStart takes one entry more than there are sides, so that the
// last side has an end as well. An expectedSides of 0 or less accepts the number found.
HRESULT VyrQelStPatternSpec::OrderBoundaryLoop(VyrIQelStPartition* face, VyrQelStListOfPartitions& corners,
                                               int expectedSides)
{
  FreeArray(_SideStart);
  FreeArray(_Orientation);
  _NbSides = 0;
  int nbSides = 0;
  int* sideStart = nullptr;
  int* orientation = nullptr;
  const HRESULT ordered = VyrQelExtIStPartition2D::OrderLoop(face, corners, _Edges, nbSides, sideStart, orientation);
  if (SUCCEEDED(ordered) && sideStart && orientation)
  {
    _SideStart = HeapCopy(sideStart, nbSides + 1);
    _Orientation = HeapCopy(orientation, _Edges.GetNumberOf());
    _NbSides = nbSides;
  }
  delete[] sideStart;
  delete[] orientation;
  if (FAILED(ordered))
    return ordered;
  if (!_SideStart || !_Orientation)
  {
    // Both arrays are kept or neither, and _NbSides returns to 0 so that loops over the sides do
    // not run.
    FreeArray(_SideStart);
    FreeArray(_Orientation);
    _NbSides = 0;
    return ordered == S_OK ? E_OUTOFMEMORY : VYR_FAIL("the boundary loop of the face could not be ordered");
  }
  if (expectedSides > 0 && _NbSides != expectedSides)
    return VYR_FAIL("the boundary loop has not the number of sides of the pattern");
  return S_OK;
}
