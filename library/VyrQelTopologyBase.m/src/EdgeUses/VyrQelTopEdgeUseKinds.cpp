// The kinds of edge use: their factories, the faces under them, and their answers on the geometry.
#include "VyrQelTopEdgeUseCut.h"
#include "VyrQelTopEdgeUseMerge.h"
#include "VyrQelTopEdgeUseOnFace.h"
#include "VyrQelTopEdgeUseOnTess.h"
#include "VyrQelTopEdgeUseTopo.h"

#include "VyrBody.h"
#include "VyrCrvLimits.h"
#include "VyrCrvParam.h"
#include "VyrCurve.h"
#include "VyrEdge.h"
#include "VyrFace.h"
#include "VyrMathPoint.h"
#include "VyrMathTransformation.h"
#include "VyrMathVector.h"
#include "VyrPCurve.h"
#include "VyrPvqTopTools.h"
#include "VyrQelArrayOfPtr.h"
#include "VyrQelPathServices.h"
#include "VyrQelSupportDefinition.h"
#include "VyrQelTessSupport.h"
#include "VyrQelTopGlobalSpecifications.h"
#include "VyrQelTopManager.h"
#include "VyrSurParam.h"
#include "VyrSurface.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopEdgeCut.h"
#include "VyrQelTopEdgeMerge.h"
#include "VyrQelTopEdgeOnFace.h"
#include "VyrQelTopEdgeTopo.h"
#include "VyrQelTopFace.h"
#include "VyrQelTopListAccess.h"
#include "VyrQelTopVertex.h"
#include "VyrQelTraceServices.h"
#include "VyrTrace.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <vector>

// Finds, for several kinds of edge use, the face underneath and the normal, material direction and
// curvature radii along the edge. Cut and merge uses hold no face: they carry the abscissa over to
// their first parent and pass the question up until a use with a face of its own answers. Uses on
// a face, on the tessellation and of the topological kind end that climb by returning themselves
// as the local use. Topological uses also sample radii along the CAD edge, once, and keep them in
// members behind a flag; their radii queries have the edge run that computation before they read
// the members.
VYR_DEFINE_POOL(VyrQelTopEdgeUseCut);
VYR_DEFINE_POOL(VyrQelTopEdgeUseMerge);
VYR_DEFINE_POOL(VyrQelTopEdgeUseOnFace);
VYR_DEFINE_POOL(VyrQelTopEdgeUseOnTess);
VYR_DEFINE_POOL(VyrQelTopEdgeUseTopo);

namespace
{
// The use's own lines between its kind's banners. The base dump is called as such: through a
// pointer to the virtual member it would be the kind's dump again, without end.
void Framed(const VyrQelTopEdgeUse& use, const char* kind)
{
  VyrTrace& print = *VyrQelTraceServices::_Print;
  print.TraPrint(" \n******* Begin %s dump ***********\n", kind);
  use.VyrQelTopEdgeUse::Dump();
  print.TraPrint(" ******* End   %s dump ***********\n", kind);
}

// The empty range that a radii query starts from, and leaves when it fails: the cut kind starts as
// not consistent, the topological kind as every use does.
void SetEmptyRadii(double& minimum, double& maximum, double& average, unsigned char& consistent,
                   unsigned char startConsistent = 0)
{
  // The minimum starts above the maximum, which marks the range as empty. The maximum needs the
  // negated max(), because numeric_limits<double>::min() is the smallest positive value, not the
  // lowest one.
  minimum = std::numeric_limits<double>::max();
  maximum = -std::numeric_limits<double>::max();
  average = 0.0;
  consistent = startConsistent;
}

// The orientation factories take 0 and 65535 (minus one) as negative uses.
short Signed(unsigned short orientation) { return static_cast<short>(orientation); }
}  // namespace

namespace
{
// The kinds without CAD geometry of their own answer the normal "on the geometry" on the
// tessellation, at the ratio of the edge's length. As every query of a use, a failure leaves a null
// vector.
HRESULT NormalAtRatio(const VyrQelTopEdgeUse& use, double ratio, double* normal, VyrQelTopologicalObject* object)
{
  normal[0] = normal[1] = normal[2] = 0.0;
  const VyrQelTopEdge* edge = use.GetEdge();
  if (!edge)
    return E_UNEXPECTED;
  const double length = edge->GetLength(1);
  // Ratios outside 0 to 1 are pinned to the ends. On an edge of length 20, a ratio of 0.25 gives
  // abscissa 5, and 1.3 gives exactly 20.
  const double abscissa = ratio <= 0.0 ? 0.0 : (ratio >= 1.0 ? length : ratio * length);
  return use.GetNormalOnTess(abscissa, normal, object);
}

// The same for the material direction; the ratio is carried to a length along the edge.
HRESULT MatDirAtRatio(const VyrQelTopEdgeUse& use, double ratio, double* direction, VyrQelTopologicalObject* object)
{
  direction[0] = direction[1] = direction[2] = 0.0;
  const VyrQelTopEdge* edge = use.GetEdge();
  if (!edge)
    return E_UNEXPECTED;
  const double length = edge->GetLengthOnTess();
  // The sum equals 1.0 when the length is too small to count beside 1 in double precision, so a
  // zero or vanishing length fails here instead of giving a zero step below.
  if (length + 1.0 == 1.0)
    return VYR_FAIL("the edge has no length");
  // With a length of 50 and a ratio of 1.2, the clamp gives abscissa 50, and the value passed
  // after it is a hundredth of the length, 0.5.
  return use.GetMatDirOnTess(std::clamp(ratio, 0.0, 1.0) * length, length / 100.0, direction, object);
}
}  // namespace

// Asks the first parent, so a chain of derived uses is climbed until a kind that defines its own
// answer is met. A use without a parent gives null.
VyrQelTopFace* VyrQelTopEdgeUse::GetFace() const
{
  const VyrQelTopEdgeUse* parent = GetParentAt(0);
  return parent ? parent->GetFace() : nullptr;
}

VyrPCurve* VyrQelTopEdgeUse::GetPCurve() const { return nullptr; }

// -- Cut ---------------------------------------------------------------------------------------------

VyrQelTopEdgeUseCut* VyrQelTopEdgeUseCut::Create(VyrQelTopFace*, VyrQelTopEdge* edge, unsigned short orientation,
                                                 VyrQelTopEdgeUse* parent)
{
  // The face argument is ignored, since a cut use finds its face through its parent. Unlike the
  // merge factory, this one neither sets the parent's child nor calls the edge.
  return new VyrQelTopEdgeUseCut(parent, edge, Signed(orientation));
}

VyrQelTopEdgeUseCut::VyrQelTopEdgeUseCut(VyrQelTopEdgeUse* parent, VyrQelTopEdge* edge, short orientation)
  : VyrQelTopEdgeUse(parent, edge, orientation)
{
}

VyrQelTopEdgeUseCut::~VyrQelTopEdgeUseCut() = default;

void VyrQelTopEdgeUseCut::Dump() const { Framed(*this, "EdgeUseCut"); }

// The vertex goes up unchanged, although it belongs to the piece. If it is no end of the parent's
// edge, a parent use on a face answers at mid-length.
VyrQelTopFace* VyrQelTopEdgeUseCut::GetFace(const VyrQelTopVertex* vertex) const
{
  const VyrQelTopEdgeUse* parent = GetParentAt(0);
  return parent ? parent->GetFace(vertex) : nullptr;
}

VyrQelTopFace* VyrQelTopEdgeUseCut::GetFace(double abscissa, VyrQelTopEdgeUse*& localUse, double& localAbscissa) const
{
  localUse = nullptr;
  // Every early return leaves a null local use and the abscissa at -1, which no position on an
  // edge can have.
  localAbscissa = -1.0;
  const VyrQelTopEdgeUse* parentUse = GetParentAt(0);
  const VyrQelTopEdge* piece = GetEdge();
  // Only a piece with exactly one parent edge can be placed on it. The parent's child is taken as
  // the first piece and that child's brother as the second; without a second piece there is no
  // position to compute.
  const VyrQelTopEdge* parent =
    piece && VyrQelTopLists::Count(piece->GetParentEdgeList()) == 1 ? piece->GetParentEdge(0) : nullptr;
  const VyrQelTopEdge* first = parent ? parent->GetChild() : nullptr;
  const VyrQelTopEdge* second = first ? first->GetBrother() : nullptr;
  if (!parentUse || !second)
    return nullptr;
  const double firstLength = first->GetLengthOnTess();
  const double secondLength = second->GetLengthOnTess();
  const double parentLength = parent->GetLengthOnTess();
  // The pieces' tessellated lengths need not add up to the parent's, so positions are rescaled.
  // With pieces of 4 and 6 on a parent of 9.5, the scale is 0.95, and abscissa 2 on the second
  // piece lands at (4 + 2) * 0.95 = 5.7. Two pieces of almost no length keep a scale of 1, which
  // avoids dividing by zero.
  const double scale = firstLength + secondLength > DBL_EPSILON ? parentLength / (firstLength + secondLength) : 1.0;
  double onParent = piece == first ? std::min(scale * abscissa, firstLength) : (firstLength + abscissa) * scale;
  // Rounding in the scaling could step just past the parent's end, so the result is capped there.
  onParent = std::min(onParent, parentLength);
  // The parent may itself be a cut or merge use and convert again, so the local use and abscissa
  // that come back belong to the use that finally answered, not to this one.
  return parentUse->GetFace(onParent, localUse, localAbscissa);
}

HRESULT VyrQelTopEdgeUseCut::GetConnectedFaces(VyrQelListOfTopologicalObject& faces, int withOthers,
                                               int activeOnly) const
{
  // Without a parent the list is left as it came and the call still succeeds, so success does not
  // mean that a face was added.
  if (const VyrQelTopEdgeUse* parent = GetParentAt(0))
    return parent->GetConnectedFaces(faces, withOthers, activeOnly);
  return S_OK;
}

// Radii come from the first parent, which overwrites the empty range. A missing parent list is a
// failure, but a null first parent returns success with the range still empty, so a caller has to
// compare minimum and maximum before using them.
HRESULT VyrQelTopEdgeUseCut::GetParRadii(double& minimum, double& maximum, double& average, unsigned char& consistent)
{
  SetEmptyRadii(minimum, maximum, average, consistent);
  if (!GetParents())
    return E_FAIL;
  VyrQelTopEdgeUse* parent = GetParentAt(0);
  return parent ? parent->GetParRadii(minimum, maximum, average, consistent) : S_OK;
}

HRESULT VyrQelTopEdgeUseCut::GetPerRadii(double& minimum, double& maximum, double& average, unsigned char& consistent,
                                         unsigned char mode, double cap)
{
  SetEmptyRadii(minimum, maximum, average, consistent);
  if (!GetParents())
    return E_FAIL;
  VyrQelTopEdgeUse* parent = GetParentAt(0);
  // Mode and cap are only handed up; the topological kind, where the climb can end, ignores both.
  return parent ? parent->GetPerRadii(minimum, maximum, average, consistent, mode, cap) : S_OK;
}

// -- Merge -----------------------------------------------------------------------------------------------

VyrQelTopEdgeUseMerge* VyrQelTopEdgeUseMerge::Create(VyrQelTopEdgeUse* parent, VyrQelTopEdge* edge,
                                                     unsigned short orientation)
{
  auto* use = new VyrQelTopEdgeUseMerge(parent, edge, Signed(orientation));
  // The link down from the parent is made here, as the constructor only receives the parent. The
  // edge is called last, when the use is complete; a null parent or edge just skips its step.
  if (parent)
    parent->SetChild(use);
  if (edge)
    edge->SetTopologicalState();
  return use;
}

VyrQelTopEdgeUseMerge::VyrQelTopEdgeUseMerge(VyrQelTopEdgeUse* parent, VyrQelTopEdge* edge, short orientation)
  : VyrQelTopEdgeUse(parent, edge, orientation)
{
}

VyrQelTopEdgeUseMerge::~VyrQelTopEdgeUseMerge() = default;

void VyrQelTopEdgeUseMerge::Dump() const { Framed(*this, "EdgeUseMerge"); }

VyrQelTopFace* VyrQelTopEdgeUseMerge::GetFace(const VyrQelTopVertex* vertex) const
{
  const VyrQelTopEdgeUse* parent = GetParentAt(0);
  return parent ? parent->GetFace(vertex) : nullptr;
}

VyrQelTopFace* VyrQelTopEdgeUseMerge::GetFace(double abscissa, VyrQelTopEdgeUse*& localUse,
                                              double& localAbscissa) const
{
  localUse = nullptr;
  // Here the abscissa given is the fallback on failure, where a cut use gives -1.
  localAbscissa = abscissa;
  const VyrQelTopEdgeUse* parentUse = GetParentAt(0);
  if (!parentUse)
    return nullptr;
  // The cast is unchecked, so a merge use must be built on a merge edge: its status and parent
  // edges are read through this pointer.
  const auto* merge = static_cast<const VyrQelTopEdgeMerge*>(GetEdge());
  double onParent = abscissa;
  // The first parent edge is taken to run with the merge edge, so only a use on the second one may
  // need turning round. On a merge edge of length 10 whose second parent is not in the same sense,
  // abscissa 3 becomes 10 - 3 = 7. Lengths are not rescaled as they are for a cut.
  if (merge && VyrQelTopLists::Count(merge->GetParentEdgeList()) >= 2 && parentUse->GetEdge() == merge->GetParentEdge(1) &&
      !(merge->GetMergeStatus() & Mask(VyrQelTopEdgeMergeStatus::SecondInSameSense)))
    onParent = merge->GetLengthOnTess() - abscissa;  // the second parent runs against the merge edge
  return parentUse->GetFace(onParent, localUse, localAbscissa);
}

HRESULT VyrQelTopEdgeUseMerge::GetConnectedFaces(VyrQelListOfTopologicalObject& faces, int withOthers,
                                                 int activeOnly) const
{
  if (const VyrQelTopEdgeUse* parent = GetParentAt(0))
    return parent->GetConnectedFaces(faces, withOthers, activeOnly);
  return S_OK;
}

HRESULT VyrQelTopEdgeUseMerge::GetNormalOnGeom(double ratio, double* normal, VyrQelTopologicalObject* object) const
{
  return NormalAtRatio(*this, ratio, normal, object);
}

HRESULT VyrQelTopEdgeUseMerge::GetMatDirOnGeom(double ratio, double* direction, VyrQelTopologicalObject* object) const
{
  return MatDirAtRatio(*this, ratio, direction, object);
}

HRESULT VyrQelTopEdgeUseCut::GetNormalOnGeom(double ratio, double* normal, VyrQelTopologicalObject* object) const
{
  return NormalAtRatio(*this, ratio, normal, object);
}

HRESULT VyrQelTopEdgeUseCut::GetMatDirOnGeom(double ratio, double* direction, VyrQelTopologicalObject* object) const
{
  return MatDirAtRatio(*this, ratio, direction, object);
}

// -- On a face --------------------------------------------------------------------------------------------

VyrQelTopEdgeUseOnFace* VyrQelTopEdgeUseOnFace::Create(VyrQelTopEdge* edge, unsigned short orientation)
{
  // A use on a face has no parent use: its face comes from the edge, which is called once the use
  // exists.
  auto* use = new VyrQelTopEdgeUseOnFace(edge, Signed(orientation));
  if (edge)
    edge->SetTopologicalState();
  return use;
}

VyrQelTopEdgeUseOnFace::VyrQelTopEdgeUseOnFace(VyrQelTopEdge* edge, short orientation)
  : VyrQelTopEdgeUse(nullptr, edge, orientation)
{
}

VyrQelTopEdgeUseOnFace::~VyrQelTopEdgeUseOnFace() = default;

void VyrQelTopEdgeUseOnFace::Dump() const { Framed(*this, "EdgeUseOnFace"); }

VyrQelTopFace* VyrQelTopEdgeUseOnFace::GetFace(double abscissa, VyrQelTopEdgeUse*& localUse,
                                               double& localAbscissa) const
{
  // This kind ends the climb, so it returns itself. The const_cast is needed because the output is
  // a pointer to a non-const use while the query is const.
  localUse = const_cast<VyrQelTopEdgeUseOnFace*>(this);
  localAbscissa = abscissa;
  // Unchecked cast: the edge of this kind of use must be an edge on a face, since the support face
  // is read from it.
  const auto* edge = static_cast<const VyrQelTopEdgeOnFace*>(GetEdge());
  return edge ? edge->GetSupportFace() : nullptr;
}

VyrQelTopFace* VyrQelTopEdgeUseOnFace::GetFace() const
{
  VyrQelTopEdgeUse* local = nullptr;
  double localAbscissa = 0.0;
  const VyrQelTopEdge* edge = GetEdge();
  // The support face does not depend on the abscissa; the middle of the edge simply serves as a
  // valid position, and 0 stands in when there is no edge.
  return GetFace(edge ? 0.5 * edge->GetLengthOnTess() : 0.0, local, localAbscissa);
}

VyrQelTopFace* VyrQelTopEdgeUseOnFace::GetFace(const VyrQelTopVertex* vertex) const
{
  const VyrQelTopEdge* edge = GetEdge();
  if (!edge)
    return nullptr;
  VyrQelTopVertex* start = nullptr;
  VyrQelTopVertex* end = nullptr;
  edge->GetCurrentVertices(start, end);
  const double length = edge->GetLengthOnTess();
  // The vertex is turned into a position: on an edge of length 8 the start gives 0, the end 8, and
  // a vertex that is neither gives 4.
  const double abscissa = vertex == start ? 0.0 : (vertex == end ? length : 0.5 * length);
  VyrQelTopEdgeUse* local = nullptr;
  double localAbscissa = 0.0;
  return GetFace(abscissa, local, localAbscissa);
}

HRESULT VyrQelTopEdgeUseOnFace::GetNormalOnGeom(double ratio, double* normal, VyrQelTopologicalObject* object) const
{
  return NormalAtRatio(*this, ratio, normal, object);
}

HRESULT VyrQelTopEdgeUseOnFace::GetMatDirOnGeom(double ratio, double* direction,
                                                VyrQelTopologicalObject* object) const
{
  return MatDirAtRatio(*this, ratio, direction, object);
}

// -- On the tessellation ------------------------------------------------------------------------------------

VyrQelTopEdgeUseOnTess* VyrQelTopEdgeUseOnTess::Create(VyrQelTopEdge* edge, unsigned short orientation,
                                                       VyrQelTopFace* face)
{
  auto* use = new VyrQelTopEdgeUseOnTess(edge, Signed(orientation), face);
  if (edge)
    edge->SetTopologicalState();
  return use;
}

VyrQelTopEdgeUseOnTess::VyrQelTopEdgeUseOnTess(VyrQelTopEdge* edge, short orientation, VyrQelTopFace* face)
  : VyrQelTopEdgeUse(nullptr, edge, orientation), _Face(face)
{
  // The use holds a counted reference on its face, paired with the Release in the destructor, so
  // the face cannot go away while the use still returns it.
  if (_Face)
    _Face->AddRef();
}

VyrQelTopEdgeUseOnTess::~VyrQelTopEdgeUseOnTess()
{
  if (_Face)
    _Face->Release();
  _Face = nullptr;
}

void VyrQelTopEdgeUseOnTess::Dump() const { Framed(*this, "EdgeUseOnTess"); }
// One face serves the whole use, so neither a vertex nor an abscissa changes the answer.
VyrQelTopFace* VyrQelTopEdgeUseOnTess::GetFace(const VyrQelTopVertex*) const { return _Face; }
VyrQelTopFace* VyrQelTopEdgeUseOnTess::GetFace() const { return _Face; }

VyrQelTopFace* VyrQelTopEdgeUseOnTess::GetFace(double abscissa, VyrQelTopEdgeUse*& localUse,
                                               double& localAbscissa) const
{
  localUse = const_cast<VyrQelTopEdgeUseOnTess*>(this);
  localAbscissa = abscissa;
  return _Face;
}

HRESULT VyrQelTopEdgeUseOnTess::GetNormalOnGeom(double ratio, double* normal, VyrQelTopologicalObject* object) const
{
  return NormalAtRatio(*this, ratio, normal, object);
}

HRESULT VyrQelTopEdgeUseOnTess::GetMatDirOnGeom(double ratio, double* direction,
                                                VyrQelTopologicalObject* object) const
{
  return MatDirAtRatio(*this, ratio, direction, object);
}

// -- Topological -------------------------------------------------------------------------------------------

VyrQelTopEdgeUseTopo* VyrQelTopEdgeUseTopo::Create(VyrQelTopFace* face, VyrQelTopEdge* edge,
                                                   unsigned short orientation, VyrPCurve* pcurve)
{
  auto* use = new VyrQelTopEdgeUseTopo(face, edge, Signed(orientation), pcurve);
  if (edge)
    edge->SetTopologicalState();
  return use;
}

// The two pointers are held differently: the face is counted, while the p-curve is stored as it
// is. Whoever supplies the p-curve must keep it alive as long as this use may read it.
VyrQelTopEdgeUseTopo::VyrQelTopEdgeUseTopo(VyrQelTopFace* face, VyrQelTopEdge* edge, short orientation,
                                           VyrPCurve* pcurve)
  : VyrQelTopEdgeUse(nullptr, edge, orientation), _Face(face), _PCurve(pcurve)
{
  if (_Face)
    _Face->AddRef();
}

VyrQelTopEdgeUseTopo::~VyrQelTopEdgeUseTopo()
{
  if (_Face)
    _Face->Release();
  _Face = nullptr;
  // Only forgotten, not released, because the constructor took no reference on it.
  _PCurve = nullptr;
}

// Written out instead of going through the shared framing helper, because the face and radii have
// to be printed before the closing banner. The base dump is again called by its qualified name,
// and a tag of 0 is printed when there is no face.
void VyrQelTopEdgeUseTopo::Dump() const
{
  VyrTrace& print = *VyrQelTraceServices::_Print;
  print.TraPrint(" \n******* Begin EdgeUseTopo dump ***********\n");
  VyrQelTopEdgeUse::Dump();
  print.TraPrint("Face : %u\n", _Face ? _Face->GetTag() : 0u);
  print.TraPrint("_MaxParRadius : %f\n", static_cast<double>(_MaxParRadius));
  print.TraPrint("_MinParRadius : %f\n", static_cast<double>(_MinParRadius));
  print.TraPrint("_AvgParRadius : %f\n", static_cast<double>(_AvgParRadius));
  print.TraPrint("_MaxPerRadius : %f\n", static_cast<double>(_MaxPerRadius));
  print.TraPrint("_MinPerRadius : %f\n", static_cast<double>(_MinPerRadius));
  print.TraPrint("_AvgPerRadius : %f\n", static_cast<double>(_AvgPerRadius));
  print.TraPrint(" ******* End   EdgeUseTopo dump ***********\n");
}

VyrQelTopFace* VyrQelTopEdgeUseTopo::GetFace(const VyrQelTopVertex*) const { return _Face; }
VyrQelTopFace* VyrQelTopEdgeUseTopo::GetFace() const { return _Face; }

VyrQelTopFace* VyrQelTopEdgeUseTopo::GetFace(double abscissa, VyrQelTopEdgeUse*& localUse,
                                             double& localAbscissa) const
{
  localUse = const_cast<VyrQelTopEdgeUseTopo*>(this);
  localAbscissa = abscissa;
  return _Face;
}

namespace
{
// The topological edge computes its uses' curvature data when it measures its tangency angles.
HRESULT EnsureCurvatureData(VyrQelTopEdge* edge)
{
  if (!edge)
    return E_FAIL;
  // The kind is tested first because the static_cast does no check of its own. Edges of other
  // kinds pass through with success and nothing computed.
  if (edge->IsEdgeType(static_cast<int>(VyrQelTopEdgeKind::Topo)))
    static_cast<VyrQelTopEdgeTopo*>(edge)->ComputeTangencyAngles(3);
  return S_OK;
}
}  // namespace

HRESULT VyrQelTopEdgeUseTopo::GetParRadii(double& minimum, double& maximum, double& average,
                                          unsigned char& consistent)
{
  SetEmptyRadii(minimum, maximum, average, consistent, 1);
  // This must come before the members are read, since they are filled by that computation. If it
  // fails, the empty range set above is what the caller gets.
  VYR_TRY(EnsureCurvatureData(GetEdge()));
  minimum = _MinParRadius;
  maximum = _MaxParRadius;
  average = _AvgParRadius;
  consistent = IsFlagged(VyrQelTopEdgeUseFlag::ParRadiiConsistent) > 0 ? 1 : 0;
  return S_OK;
}

// Works as the query for the other pair of radii does, on its own members and flag. The mode and
// cap arguments are unnamed because the stored values are returned as they are.
HRESULT VyrQelTopEdgeUseTopo::GetPerRadii(double& minimum, double& maximum, double& average,
                                          unsigned char& consistent, unsigned char, double)
{
  SetEmptyRadii(minimum, maximum, average, consistent, 1);
  VYR_TRY(EnsureCurvatureData(GetEdge()));
  minimum = _MinPerRadius;
  maximum = _MaxPerRadius;
  average = _AvgPerRadius;
  consistent = IsFlagged(VyrQelTopEdgeUseFlag::PerRadiiConsistent) > 0 ? 1 : 0;
  return S_OK;
}

void VyrQelTopEdgeUseTopo::SizeOf(unsigned& allocated, unsigned& used) const
{
  VyrQelTopEdgeUse::SizeOf(allocated, used);
  // The base has already counted its part, so only the difference in size is added; using the full
  // size would count the base fields twice.
  constexpr unsigned kOwnFields = sizeof(VyrQelTopEdgeUseTopo) - sizeof(VyrQelTopEdgeUse);
  allocated += kOwnFields;
  used += kOwnFields;
}

namespace
{
// Stands for a radius without curvature. It is positive and finite, so it can be averaged and
// compared like a measured radius.
constexpr double kCurvatureFlatRadius = 1e10;
constexpr double kProjectionTolerance = 0.01;  // of the mesh size

// Radii of largest and smallest magnitude (signed) and their mean, signed or of magnitudes.
void Aggregate(const std::vector<float>& radii, bool signedMean, float& maximum, float& minimum, float& average)
{
  // The list must not be empty, as front() is read at once. For radii -60, 20 and 10 the maximum
  // is -60 and the minimum 10, chosen by magnitude but kept with their signs; the mean is -10 when
  // signed and 30 over magnitudes.
  maximum = minimum = radii.front();
  double sum = 0.0;
  for (float r : radii)
  {
    if (std::fabs(r) > std::fabs(maximum))
      maximum = r;
    if (std::fabs(r) < std::fabs(minimum))
      minimum = r;
    sum += signedMean ? r : std::fabs(r);
  }
  average = static_cast<float>(sum / static_cast<double>(radii.size()));
}

// Compares each radius with the first one. Zero counts as positive, and so does the flat radius,
// so an edge with flat samples and negative ones is reported as mixed.
bool SameSigns(const std::vector<float>& radii)
{
  for (float r : radii)
    if ((r < 0.0f) != (radii.front() < 0.0f))
      return false;
  return true;
}
}  // namespace

// Samples normals and radii at points inside the edge, then condenses the radii into the members.
// The normals, three floats per sample, are allocated with malloc and belong to the caller, who
// must free them with free. Success can come with null normals, when the data was computed before
// or no sample was asked for.
HRESULT VyrQelTopEdgeUseTopo::ComputeCurvatureData(int samples, float*& normals)
{
  normals = nullptr;
  // Besides sparing a second computation, this guarantees at least one sample, which the
  // aggregation at the end relies on.
  if (samples < 1 || IsFlagged(VyrQelTopEdgeUseFlag::CurvatureDataComputed) > 0)
    return S_OK;
  VyrQelTopEdge* edge = GetEdge();
  VyrQelTopManager* manager = edge ? edge->GetTopManager() : nullptr;
  if (!manager)
    return VYR_FAIL("the edge has no topology manager");
  // Radii keep their signs when the faces are oriented alike: on the skin of a solid, or on a sheet
  // without free or non-manifold edge.
  const bool signedMean =
      manager->GetSupportDimension() == 3 || manager->GetNumberOfFreeOrNonManifoldEdges(1) == 0;

  VyrQelTopGlobalSpecifications* specifications = manager->GetMeshSpecs();
  const double meshSize = specifications ? specifications->GetMaxSize() : 0.0;
  VyrQelTessSupport* support = manager->GetTessSupport();
  VyrQelPath* path = support && support->GetSupportDefinition() ? support->GetSupportDefinition()->GetSupport() : nullptr;
  VyrBody* body = nullptr;
  if (path)
    VyrQelPathServices::GetBody(path, body);
  const VyrMathTransformation* placement = support ? support->GetTransformation() : nullptr;
  // Written as a negated comparison so that a size that is not a number is refused along with zero
  // and negative ones.
  if (!(meshSize > 0.0) || !placement || !body)
    return VYR_FAIL("the mesh size, the tessellated support, its placement or the body is missing");
  double frame[12];
  // Read before the buffer is allocated, so that the early return on failure has nothing to free.
  VYR_TRY(placement->GetCoefficients(frame));

  normals = static_cast<float*>(std::malloc(3 * sizeof(float) * static_cast<std::size_t>(samples)));
  if (!normals)
    return E_OUTOFMEMORY;
  // Samples that never receive a measured radius, such as those of a face without exact geometry,
  // keep the flat value.
  std::vector<float> perRadii(static_cast<std::size_t>(samples), static_cast<float>(kCurvatureFlatRadius));
  std::vector<float> parRadii(static_cast<std::size_t>(samples), static_cast<float>(kCurvatureFlatRadius));
  const double length = edge->GetLengthOnTess();

  // The normal of the support at the sample, for faces without a CAD face of their own.
  auto supportNormal = [&](int i, double t) -> HRESULT {
    double normal[3] = {0.0, 0.0, 0.0};
    // Both uses of an edge sample the same points in the same order, from the edge's first vertex.
    const double abscissa = t * length;
    VYR_TRY(GetNormalOnTess(abscissa, normal, nullptr));
    for (int k = 0; k < 3; ++k)
      normals[3 * i + k] = static_cast<float>(normal[k]);
    return S_OK;
  };
  // Divides by one more than the number of samples so that the edge's ends are left out: three
  // samples lie at 0.25, 0.5 and 0.75.
  auto position = [samples](int i) { return static_cast<double>(i + 1) / static_cast<double>(samples + 1); };

  const bool holeFace = _Face && (_Face->HasStatus(VyrQelTopFaceStatus::CreatedFromHole) ||
                                  _Face->HasStatus(VyrQelTopFaceStatus::CreatedInHole));
  // These faces get flat, consistent radii, and their normals come from the support. The data is
  // marked as computed, so later calls return at once.
  if (holeFace && _Face->GetTessFace() && edge->GetCurveOnSupport())
  {
    for (int i = 0; i < samples; ++i)
      if (FAILED(supportNormal(i, position(i))))
        for (int k = 0; k < 3; ++k)
          normals[3 * i + k] = 0.0f;
    _MaxPerRadius = _MinPerRadius = _AvgPerRadius = static_cast<float>(kCurvatureFlatRadius);
    _MaxParRadius = _MinParRadius = _AvgParRadius = static_cast<float>(kCurvatureFlatRadius);
    SetFlag(VyrQelTopEdgeUseFlag::PerRadiiConsistent);
    SetFlag(VyrQelTopEdgeUseFlag::ParRadiiConsistent);
    SetFlag(VyrQelTopEdgeUseFlag::CurvatureDataComputed);
    return S_OK;
  }

  // The CAD edge under the use, its curve and its ends in the use's direction.
  auto* cadEdge = dynamic_cast<VyrEdge*>(edge->GetVyrCell(0.5 * length));
  VyrFace* cadFace = _Face ? _Face->GetVyrFace() : nullptr;
  short curveSense = 1;
  VyrCurve* curve = cadEdge ? cadEdge->GetCurve(&curveSense) : nullptr;
  short faceSense = 1;
  const VyrSurface* surface = cadFace ? cadFace->GetSurface(&faceSense) : nullptr;
  if (!curve || !cadFace || !surface)
  {
    // The buffer is given back and the output cleared before failing, so the caller has nothing to
    // free. The computed flag is still unset, so a later call tries again.
    std::free(normals);
    normals = nullptr;
    return VYR_FAIL("no CAD edge or curve under the use, or its face has no CAD face or surface");
  }
  VyrCrvLimits limits;
  cadEdge->GetLimits(limits);
  VyrCrvParam from = limits.GetLow();
  VyrCrvParam to = limits.GetHigh();
  // For a curve running against its edge, limits 2 and 10 become from 10 and to 2, so the samples
  // still advance along the edge in its own direction.
  if (curveSense < 0)
    std::swap(from, to);

  if (!VyrPvqTopTools::IsAWdnExactTopology(cadFace))
  {
    // Without exact geometry the face gives no radii: the support gives the normals.
    for (int i = 0; i < samples; ++i)
      if (FAILED(supportNormal(i, position(i))))
        for (int k = 0; k < 3; ++k)
          normals[3 * i + k] = 0.0f;
  }
  else
  {
    VyrPCurve* pcurve = _PCurve;
    if (!pcurve)
    {
      // A use made without its p-curve: the modeller is asked for the edge's curve on the face, but
      // the radii are read through the use's own curve only.
      cadEdge->GetPCurve(cadFace);
      std::free(normals);
      normals = nullptr;
      return VYR_FAIL("the use has no curve on its face");
    }
    const short orientation = faceSense;
    for (int i = 0; i < samples; ++i)
    {
      VyrCrvParam parameter;
      parameter.SetParam(position(i), from, to);
      VyrMathPoint onCurve;
      curve->EvalPoint(parameter, onCurve);
      VyrSurParam onSurface;
      // The same parameter is evaluated on the curve and on the p-curve, so both points should
      // coincide in space; the distance between them tells whether the p-curve can be used at this
      // sample.
      pcurve->Eval(parameter, onSurface);
      double xyz[3];
      surface->EvalPoint(onSurface, xyz);
      // A p-curve that strays from the curve is replaced by the point's own place on the surface.
      if ((VyrMathPoint(xyz) - onCurve).Norm() > kProjectionTolerance * meshSize)
      {
        // The p-curve's place is copied first because the call writes its result into the same
        // variable, and the copy is passed along as the starting place.
        const VyrSurParam start = onSurface;
        surface->GetParam(onCurve.Data(), onSurface, start);
      }
      VyrMathVector tangent;
      curve->EvalFirstDerivative(parameter, tangent);
      double direction[3];
      tangent.Normalized().GetCoord(direction);
      // Both radii are reset for every sample, so one for which the evaluation writes nothing
      // counts as flat and does not inherit its neighbour's value.
      float par = static_cast<float>(kCurvatureFlatRadius);
      float per = static_cast<float>(kCurvatureFlatRadius);
      _Face->EvaluateCurvatures(surface, orientation, onSurface, frame, direction,
                                normals + 3 * i, par, per);
      parRadii[static_cast<std::size_t>(i)] = par;
      perRadii[static_cast<std::size_t>(i)] = per;
    }
  }

  // Both flags are raised first and lowered only on mixed signs, so the outcome does not depend on
  // their earlier state.
  SetFlag(VyrQelTopEdgeUseFlag::PerRadiiConsistent);
  SetFlag(VyrQelTopEdgeUseFlag::ParRadiiConsistent);
  if (!SameSigns(perRadii))
    SetNotFlag(VyrQelTopEdgeUseFlag::PerRadiiConsistent);
  if (!SameSigns(parRadii))
    SetNotFlag(VyrQelTopEdgeUseFlag::ParRadiiConsistent);
  Aggregate(perRadii, signedMean, _MaxPerRadius, _MinPerRadius, _AvgPerRadius);
  Aggregate(parRadii, signedMean, _MaxParRadius, _MinParRadius, _AvgParRadius);
  // Raised last, once all six radii are stored, because from then on the members are taken as
  // final and this method no longer recomputes them.
  SetFlag(VyrQelTopEdgeUseFlag::CurvatureDataComputed);
  return S_OK;
}
