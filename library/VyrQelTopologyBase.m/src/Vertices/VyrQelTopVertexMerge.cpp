// The vertex that replaces two merged vertices: it is the child of both and lies where its merge
// status says.
#include "VyrQelTopVertexMerge.h"

#include "VyrFillDictionary.h"
#include "VyrListPtrVyrCell.h"
#include "VyrMathPoint.h"
#include "VyrQelArrayOfPtr.h"
#include "VyrQelListOfPath.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopGeometryData.h"
#include "VyrQelTopGeometryLimitStatus.h"
#include "VyrQelTopListAccess.h"
#include "VyrQelTopManager.h"
#include "VyrQelTraceServices.h"
#include "VyrTrace.h"

#include <cmath>

// Implements the vertex that stands in for two merged ones, called mother and father. Init links
// it under both parents and stores the merge status, which then steers where it lies, which
// geometry it reports and which parent answers support queries. When the status puts it in the
// middle, the position comes from the support edge if there is one, otherwise from the midpoint of
// the parents. Suppress cuts the child links that lead to this vertex, and Restore sets them
// again.
VYR_DEFINE_CLASS(VyrQelTopVertexMerge, VyrQelTopVertex);
VYR_DEFINE_POOL(VyrQelTopVertexMerge);

namespace
{
constexpr int kRecordsOfCoordinates = 3;
constexpr double kFarFromTessellation = 5.0;  // model units between the midpoint and where it is located

// Tests one bit, so other bits may be set beside it. Callers check the mother before the father,
// and the mother wins if both are set.
bool Has(std::uint32_t status, VyrQelTopVertexMergeStatus bit) { return (status & static_cast<std::uint32_t>(bit)) != 0; }

// Measures from the coordinates the point has now, so after a LocateOnSupport it tells how far the
// located point lies from the wanted one.
double DistanceTo(const VyrQel2DPointOnSupport& point, const double target[3])
{
  double xyz[3];
  point.GetCoordinates(xyz);
  return VyrMathPoint(xyz).DistanceTo(target);
}
}  // namespace

VyrQelTopVertexMerge::VyrQelTopVertexMerge(VyrQelTopVertex* next, VyrQelTopManager* manager, int initialStatus)
  : VyrQelTopVertex(next, manager, initialStatus)
{
}

VyrQelTopVertexMerge::~VyrQelTopVertexMerge() = default;

// Parent 0 is the mother and parent 1 the father because Init appends them in that order; swapping
// the appends would swap their roles throughout.
VyrQelTopVertex* VyrQelTopVertexMerge::GetMother() const { return static_cast<VyrQelTopVertex*>(GetHParentAt(0)); }

VyrQelTopVertex* VyrQelTopVertexMerge::GetFather() const { return static_cast<VyrQelTopVertex*>(GetHParentAt(1)); }

HRESULT VyrQelTopVertexMerge::Init(VyrQelTopVertex* mother, VyrQelTopVertex* father, short mergeStatus,
                                   const VyrQelTopEdge* supportEdge)
{
  // The arguments are checked before anything is changed, so a failed call leaves both parents
  // untouched. The support edge may be null.
  VyrQelTopManager* manager = GetTopManager();
  if (!manager || !mother || !father)
    return E_FAIL;
  _SupportEdge = const_cast<VyrQelTopEdge*>(supportEdge);
  // Going through the unsigned 16-bit type stops sign extension: a status of -32768 becomes 0x8000
  // and not 0xFFFF8000, which would set bits the caller did not pass.
  _MergeStatus = static_cast<std::uint32_t>(static_cast<std::uint16_t>(mergeStatus));
  if (!HParents())
    HParents() = VyrQelTopLists::Make(false);
  VyrQelTopLists::Append(*HParents(), mother);
  VyrQelTopLists::Append(*HParents(), father);
  mother->SetHChild(this);
  father->SetHChild(this);
  // One marked parent is enough to mark the merged vertex. If the parents differ, both setters
  // run, the unconstrained one last.
  if (mother->IsConstraint() || father->IsConstraint())
    SetConstraint();
  if (mother->IsUnconstraint() || father->IsUnconstraint())
    SetUnconstraint();
  // ComputeCoor reads the parents, the status and the support edge, so it has to come after they
  // are stored.
  ComputeCoor(0.0);
  // Outside the topology definition step the point is also located on the tessellation at once,
  // starting from the mother's location.
  if (manager->GetStep() != VyrQelStepTopologyDefinition)
  {
    GetPointOnSupport()->CopyLocation(mother->GetPointOnSupport(), 1);
    GetPointOnSupport()->LocateOnSupport(nullptr, 0, 0, nullptr);
  }
  return S_OK;
}

// Places the vertex according to its status. It changes nothing if a parent is absent or if none
// of the three position bits is set.
void VyrQelTopVertexMerge::ComputeCoor(double)
{
  const VyrQelTopVertex* mother = GetMother();
  const VyrQelTopVertex* father = GetFather();
  if (!mother || !father)
    return;
  VyrQel2DPointOnSupport& point = *GetPointOnSupport();
  if (Has(_MergeStatus, VyrQelTopVertexMergeStatus::AtMother))
    point = *mother->GetPointOnSupport();
  else if (Has(_MergeStatus, VyrQelTopVertexMergeStatus::AtFather))
    point = *father->GetPointOnSupport();
  else if (Has(_MergeStatus, VyrQelTopVertexMergeStatus::InMiddle))
  {
    // The middle is taken along the edge and not in a straight line: on a tessellated length of 8
    // the point is placed at 4.
    if (_SupportEdge)
    {
      _SupportEdge->LocatePoint(_SupportEdge->GetLengthOnTess() / 2.0, &point);
      return;
    }
    // Parents at (0,0,0) and (10,4,2) give the middle (5,2,1). The mother's whole point is copied
    // first so that the search for a location starts from hers, and the coordinates are then
    // replaced.
    double a[3];
    double b[3];
    mother->GetCoor(a);
    father->GetCoor(b);
    const double middle[3] = {(a[0] + b[0]) / 2.0, (a[1] + b[1]) / 2.0, (a[2] + b[2]) / 2.0};
    point = *mother->GetPointOnSupport();
    point.SetCoordinates(middle);
    point.LocateOnSupport(nullptr, 0);
    double distance = DistanceTo(point, middle);
    // A distance of exactly 5 is still accepted. Beyond it the search is repeated from the
    // father's point, which may lead to another part of the tessellation.
    if (distance <= kFarFromTessellation)
      return;
    VyrTrace& print = *VyrQelTraceServices::_Print;
    print.TraPrint("Distance a la tessellation trop grande = %f \n", distance);
    point = *father->GetPointOnSupport();
    point.SetCoordinates(middle);
    point.LocateOnSupport(nullptr, 0);
    distance = DistanceTo(point, middle);
    if (distance <= kFarFromTessellation)
      return;
    print.TraPrint("Distance  a la tessellation trop grande ( 2eme echec ) = %f \n", distance);
    // Both attempts ended too far away, so the exact midpoint is kept with the mother's point as
    // its base, and no further location is tried that could move it.
    point = *mother->GetPointOnSupport();
    point.SetCoordinates(middle);
  }
}

// Starts again from the mother's location whatever the merge status, then locates without naming a
// face. Both arguments are ignored.
void VyrQelTopVertexMerge::ComputeTessCoor(double, int)
{
  VyrQel2DPointOnSupport& point = *GetPointOnSupport();
  if (const VyrQelTopVertex* mother = GetMother())
    point.CopyLocation(mother->GetPointOnSupport(), 1);
  point.LocateOnSupport(nullptr, 0, 0, nullptr);
}

VyrCell* VyrQelTopVertexMerge::GetGeometry() const
{
  // Compares the whole status here, not one bit as elsewhere: a status with AtMother and a further
  // bit set falls through to the base class geometry.
  const VyrQelTopVertex* chosen = _MergeStatus == static_cast<std::uint32_t>(VyrQelTopVertexMergeStatus::AtMother)
                                    ? GetMother()
                                  : _MergeStatus == static_cast<std::uint32_t>(VyrQelTopVertexMergeStatus::AtFather)
                                    ? GetFather()
                                    : nullptr;
  return chosen ? chosen->GetGeometry() : VyrQelTopVertex::GetGeometry();
}

// Asks the mother first and turns to the father when she has no answer, so her vertex is preferred
// if both have one.
VyrQelTopVertex* VyrQelTopVertexMerge::GetExplicitationVertex() const
{
  const VyrQelTopVertex* mother = GetMother();
  if (VyrQelTopVertex* found = mother ? mother->GetExplicitationVertex() : nullptr)
    return found;
  const VyrQelTopVertex* father = GetFather();
  return father ? father->GetExplicitationVertex() : nullptr;
}

// Passes the question to the parent that the status names. The edge and abscissa are reset on
// entry, while the vertex argument is read as well as written, so callers must initialise it.
VyrQelTopVertex* VyrQelTopVertexMerge::GetLinkedObject(unsigned char flag, VyrQelTopEdge*& edge, double& abscissa,
                                                       VyrQelTopVertex*& vertex, VyrQelTopEdge*& externalEdge) const
{
  edge = nullptr;
  abscissa = -1.0;
  // The outermost vertex with this status is kept: once the argument is set, merged parents
  // reached further down leave it alone.
  if (!vertex && HasStatus(VyrQelTopVertexStatus::FromSpecExternal))
    vertex = const_cast<VyrQelTopVertexMerge*>(this);
  if (Has(_MergeStatus, VyrQelTopVertexMergeStatus::AtMother))
  {
    const VyrQelTopVertex* mother = GetMother();
    return mother ? mother->GetLinkedObject(flag, edge, abscissa, vertex, externalEdge) : nullptr;
  }
  if (Has(_MergeStatus, VyrQelTopVertexMergeStatus::AtFather))
  {
    const VyrQelTopVertex* father = GetFather();
    return father ? father->GetLinkedObject(flag, edge, abscissa, vertex, externalEdge) : nullptr;
  }
  if (Has(_MergeStatus, VyrQelTopVertexMergeStatus::InMiddle))
  {
    // With the flag set, the merged vertex itself is the answer, and the edge and abscissa
    // describe the middle of the support edge. Without a support edge they stay null and -1. With
    // the flag at 0 the mother answers instead.
    if (flag)
    {
      if (_SupportEdge)
        edge = _SupportEdge->GetLinkedObject(_SupportEdge->GetLengthOnTess() / 2.0, flag, abscissa, externalEdge);
      return const_cast<VyrQelTopVertexMerge*>(this);
    }
    const VyrQelTopVertex* mother = GetMother();
    return mother ? mother->GetLinkedObject(0, edge, abscissa, vertex, externalEdge) : nullptr;
  }
  return nullptr;
}

// A vertex in the middle has no parent chosen here, so its pairs come from the external links
// alone.
HRESULT VyrQelTopVertexMerge::GetSupports(VyrQelListOfPath& paths, VyrListPtrVyrCell& cells) const
{
  const VyrQelTopVertex* chosen = Has(_MergeStatus, VyrQelTopVertexMergeStatus::AtMother)   ? GetMother()
                                  : Has(_MergeStatus, VyrQelTopVertexMergeStatus::AtFather) ? GetFather()
                                                                                            : nullptr;
  if (chosen)
    chosen->GetSupports(paths, cells);
  for (int i = 0; i < VyrQelTopLists::Count(GetExternalLink()); ++i)
    if (auto* linked = static_cast<VyrQelTopVertex*>(VyrQelTopLists::At(*GetExternalLink(), i)))
      linked->GetSupports(paths, cells);
  return S_OK;
}

// Fills the array with records describing what the vertex rests on. A vertex at one parent lets
// that parent answer; one in the middle combines the records of both.
HRESULT VyrQelTopVertexMerge::GetSupports(int mode, VyrQelArrayOfPtr& records, VyrQelTopGeometryLimitStatus& status,
                                          short& flag, int) const
{
  records.RemoveAll();
  status = static_cast<VyrQelTopGeometryLimitStatus>(0);
  flag = 0;
  double xyz[3];
  GetCurrentCoor(xyz);
  const VyrQelTopVertex* mother = GetMother();
  const VyrQelTopVertex* father = GetFather();
  if (Has(_MergeStatus, VyrQelTopVertexMergeStatus::AtMother) && mother)
    return mother->GetSupports(mode, records, status, flag, 0);
  if (Has(_MergeStatus, VyrQelTopVertexMergeStatus::AtFather) && father)
    return father->GetSupports(mode, records, status, flag, 0);
  if (mode < kRecordsOfCoordinates)
  {
    records.Append(new VyrQelTopGeometryData(nullptr, nullptr, 0, GetTag(), -1.0));
    return S_OK;
  }
  VyrQelTopGeometryData* lasts[2] = {nullptr, nullptr};
  const VyrQelTopVertex* parents[2] = {mother, father};
  for (int p = 0; p < 2; ++p)
  {
    if (!parents[p])
      continue;
    // A separate array per parent is needed because a merged parent empties the array it is given,
    // which would lose the records already gathered. The parent's status is dropped, and the
    // shared flag keeps what was written last.
    VyrQelArrayOfPtr found;
    VyrQelTopGeometryLimitStatus localStatus{};
    parents[p]->GetSupports(mode, found, localStatus, flag, 0);
    for (int i = 1; i <= found.Size(); ++i)
      records.Append(found[i]);
    lasts[p] = static_cast<VyrQelTopGeometryData*>(found.GetLast());
  }
  // The new record is built from the last record of each parent. With two records from the mother
  // and one from the father, entries 2 and 3 are combined into entry 4. A parent that is itself a
  // merge in the middle ends with its own combined record, so merges can nest.
  if (lasts[0] && lasts[1])
  {
    records.Append(new VyrQelTopGeometryData(lasts, 0, -1.0));
    return S_OK;
  }
  // One parent gave no last record, so no combination is possible. The gathered records are
  // deleted while the array still holds their addresses, then a single record with the current
  // coordinates takes their place.
  for (int i = 1; i <= records.Size(); ++i)
    delete static_cast<VyrQelTopGeometryData*>(records[i]);
  records.RemoveAll();
  records.Append(new VyrQelTopGeometryData(xyz, 0, 0u));
  return S_OK;
}

// Makes this vertex the child of both parents again, and of the internal vertices of the support
// edge, before the base class restores its own part. A failure to list the internal vertices is
// traced but does not stop the work.
HRESULT VyrQelTopVertexMerge::Restore()
{
  if (VyrQelTopVertex* mother = GetMother())
    mother->SetHChild(this);
  if (VyrQelTopVertex* father = GetFather())
    father->SetHChild(this);
  if (_SupportEdge)
  {
    const auto internal = VyrQelTopLists::Make(false);
    if (FAILED(_SupportEdge->GetInternalVertices(*internal, 0)))
      VyrQelTraceServices::_Print->TraPrint("GetInternalVertices edge %u KO\n", _SupportEdge->GetTag());
    for (int i = 0; i < VyrQelTopLists::Count(internal.get()); ++i)
      if (auto* vertex = static_cast<VyrQelTopVertex*>(VyrQelTopLists::At(*internal, i)))
        vertex->SetHChild(this);
  }
  return VyrQelTopVertex::Restore();
}

HRESULT VyrQelTopVertexMerge::Suppress()
{
  if (VyrQelTopVertex* mother = GetMother())
    mother->SetHChild(nullptr);
  if (VyrQelTopVertex* father = GetFather())
    father->SetHChild(nullptr);
  if (_SupportEdge)
  {
    const auto internal = VyrQelTopLists::Make(false);
    if (FAILED(_SupportEdge->GetInternalVertices(*internal, 0)))
      VyrQelTraceServices::_Print->TraPrint("GetInternalVertices edge %u : KO\n", _SupportEdge->GetTag());
    // For an internal vertex V whose child is W, and W's child is this vertex, the walk stops at W
    // and clears that link; V keeps W. A chain that ends without reaching this vertex is left
    // alone. The walk relies on the chain having an end.
    for (int i = 0; i < VyrQelTopLists::Count(internal.get()); ++i)
    {
      auto* vertex = static_cast<VyrQelTopVertex*>(VyrQelTopLists::At(*internal, i));
      // Follow the chain of children to the vertex that the merge replaced.
      while (vertex && vertex->GetHChild() && vertex->GetHChild() != this)
        vertex = vertex->GetHChild();
      if (vertex && vertex->GetHChild() == this)
        vertex->SetHChild(nullptr);
    }
  }
  return VyrQelTopVertex::Suppress();
}

void VyrQelTopVertexMerge::SizeOf(unsigned& allocated, unsigned& used) const
{
  VyrQelTopVertex::SizeOf(allocated, used);
  // This is a fixed number and not a sizeof, so it must be adjusted by hand when the members
  // change.
  constexpr unsigned kOwn = 16;  // the support edge and the merge status
  allocated += kOwn;
  used += kOwn;
}

bool VyrQelTopVertexMerge::IsVertexType(int kind) const
{
  return kind == static_cast<int>(VyrQelTopVertexKind::Merge);
}

void VyrQelTopVertexMerge::Dump() const
{
  VyrTrace& print = *VyrQelTraceServices::_Print;
  print.TraPrint(" \n******* Begin VertexMerge dump ***********\n");
  VyrQelTopVertex::Dump();
  const VyrQelTopVertex* mother = GetMother();
  const VyrQelTopVertex* father = GetFather();
  // Tag 0 is printed where the support edge or a parent is absent.
  print.TraPrint("TopEdge support %u;  ", _SupportEdge ? _SupportEdge->GetTag() : 0u);
  print.TraPrint("Vertex Mother %u vertex Father %u\n", mother ? mother->GetTag() : 0u, father ? father->GetTag() : 0u);
  print.TraPrint(" Merge Status: %i \n", static_cast<int>(_MergeStatus));
  print.TraPrint(" ******* End   VertexMerge dump ***********\n");
}
