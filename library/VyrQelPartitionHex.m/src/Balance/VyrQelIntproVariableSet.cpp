/*
 * Manages the unknowns of the seed balancing: it gives mesh objects a number, builds a variable
 * for each number, ties the two together and merges variables that must be equal. The order is
 * NumberVariables, CreateVariables, LinkVariables, then Merge and finally ReconcileMerged. Numbers
 * start at 1 and run in blocks: edges, lateral faces, 3D face offsets, 2D face offsets. They are
 * stored on the partitions and sides themselves, and the lookups read them back and follow a
 * merged variable to its host.
 */
#include "VyrQelIntproVariableSet.h"

#include "VyrIQelStPartition.h"
#include "VyrQelArrayOfPtr.h"
#include "VyrQelExtIStPartition1D.h"
#include "VyrQelExtIStPartition2D.h"
#include "VyrQelHashPTab.h"
#include "VyrQelIntproEdgeVariable.h"
#include "VyrQelIntproFaceOffset2DVariable.h"
#include "VyrQelIntproFaceOffset3DVariable.h"
#include "VyrQelIntproLateralVariable.h"
#include "VyrQelIntproMappedDomain.h"
#include "VyrQelIntproVariable.h"
#include "VyrQelMath.h"
#include "VyrQelMsbMeshableVol.h"
#include "VyrQelMsbStructuredDomain.h"
#include "VyrQelMsbStructuredSide.h"
#include "VyrQelMsbStructuredVol.h"
#include "VyrQelStListOfPartitions.h"
#include "VyrQelTopDomain.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopRegion.h"
#include "VyrQelTraceServices.h"
#include "VyrSwitch.h"
#include "VyrTrace.h"
#include "VyrTyped.h"

#include <algorithm>
#include <cmath>

namespace
{
const VyrSwitch intproDebug("VyrQelIntproDebug");

using BoundKind = VyrQelIntproVariable::BoundKind;
using Parity = VyrQelIntproVariable::Parity;

constexpr int kQuadrilateralWires = 4;  // side wires of a quadrilateral midpoint side

// Null stands for "not an edge partition", which covers a null argument, another dimension and an
// implementation of another type. Callers use it as a filter, so it is not an error by itself.
VyrQelExtIStPartition1D* EdgePartition(VyrIQelStPartition* partition)
{
  return partition && partition->GetDimension() == 1 ? dynamic_cast<VyrQelExtIStPartition1D*>(partition->GetImpl())
                                                     : nullptr;
}

VyrQelExtIStPartition2D* FacePartition(VyrIQelStPartition* partition)
{
  return partition && partition->GetDimension() == 2 ? dynamic_cast<VyrQelExtIStPartition2D*>(partition->GetImpl())
                                                     : nullptr;
}

VyrIQelStPartition* PartitionOf(const VyrQelTopologicalObject* object)
{
  const VyrQelTopManager* manager = object ? object->GetTopManager() : nullptr;
  return manager ? manager->GetPartitionFromTag(object->GetTag()) : nullptr;
}

// The edge partitions on the boundary of a volume's region, in the order the studio gives them.
HRESULT BoundaryEdgePartitions(void* volume, std::vector<VyrQelExtIStPartition1D*>& edges)
{
  // The array holds untyped pointers, so this cast relies on every entry really being a
  // VyrQelMsbMeshableVol; only null is detected.
  auto* technique = static_cast<VyrQelMsbMeshableVol*>(volume);
  VyrIQelStPartition* region = technique ? PartitionOf(technique->GetRegion()) : nullptr;
  if (!region)
    return E_UNEXPECTED;
  VyrQelStListOfPartitions fathers;
  if (FAILED(region->GetAllFathers(fathers)))
    return E_UNEXPECTED;
  // Fathers of other dimensions are passed over. The list is per volume, so an edge shared by two
  // volumes shows up in both calls and callers must cope with the repeat.
  for (VyrIQelStPartition* father : fathers)
    if (VyrQelExtIStPartition1D* edge = EdgePartition(father))
      edges.push_back(edge);
  return S_OK;
}

// The face partition of a two-sided lateral domain.
VyrQelExtIStPartition2D* LateralPartition(const void* entry)
{
  const auto* domain = static_cast<const VyrQelIntproMappedDomain*>(entry);
  return domain ? FacePartition(PartitionOf(domain->GetDomain())) : nullptr;
}

bool IsQuadrilateral(const VyrQelMsbStructuredSide* side)
{
  return side->GetWires().Size() == kQuadrilateralWires;
}

// Prism-like: exactly two sides of the technique are not quadrilateral.
int NonQuadrilateralSides(const VyrQelMsbStructuredVol* technique)
{
  // This only counts; the caller compares with 2. A triangular prism has two triangles and three
  // quadrilaterals and gives 2, while a tetrahedron gives 4.
  int count = 0;
  for (int s = 0; s < technique->GetNumberOfSides(); s++)
    if (!IsQuadrilateral(technique->GetSide(s)))
      count++;
  return count;
}

// The number of spokes of a side's generalized midpoint subface: the side count of its one domain
// that is not four-sided.
HRESULT SubfaceSpokes(const VyrQelMsbStructuredSide* side, int& spokes)
{
  spokes = 0;
  const VyrQelMsbStructuredDomain* generalized = nullptr;
  for (const VyrQelMsbStructuredDomain* domain :
       VyrTyped<const VyrQelMsbStructuredDomain>(side->GetDomains()))
  {
    if (domain->GetNumberOfSideWires() == 4)
      continue;
    // A second domain that is not four-sided makes the spoke count ambiguous and fails. Domains
    // with 4, 4 and 5 side wires give 5 spokes; 4, 3 and 5 give E_UNEXPECTED.
    if (generalized)
      return E_UNEXPECTED;
    generalized = domain;
  }
  if (!generalized || generalized->GetNumberOfSideWires() < 3)
    return E_UNEXPECTED;
  spokes = generalized->GetNumberOfSideWires();
  return S_OK;
}

int ElementCount(double length, double size)
{
  // The node count plus one is taken as the element count, so 4 nodes give 5 elements.
  return VyrQelMath::ComputeNumberOfNode(length, size) + 1;
}
}  // namespace

VyrQelIntproVariableSet::VyrQelIntproVariableSet(VyrQelArrayOfPtr& volumes) : _Volumes(volumes)
{
  for (const VyrQelMsbMeshableVol* technique : VyrTyped<const VyrQelMsbMeshableVol>(volumes))
  {
    // Null entries are tolerated for these counts only; BoundaryEdgePartitions later rejects them
    // and the numbering fails.
    if (!technique)
      continue;
    if (technique->IsSweep())
      _SweepCount++;
    else if (technique->IsMapped())
      _MappedCount++;
    else if (technique->IsMidpoint())
      _MidpointCount++;
  }
}

VyrQelIntproVariableSet::~VyrQelIntproVariableSet() = default;

HRESULT VyrQelIntproVariableSet::NumberVariables(VyrQelHashPTab& twoSidedDomains)
{
  if (_Volumes.Size() < 1)
    return E_UNEXPECTED;

  // Holds the last number given out. Incrementing before use makes 1 the first number, which
  // leaves zero and below to mean "not numbered".
  int next = 0;
  for (void* volume : _Volumes)
  {
    std::vector<VyrQelExtIStPartition1D*> edges;
    if (FAILED(BoundaryEdgePartitions(volume, edges)))
      return E_UNEXPECTED;
    // The test gives an edge shared by several volumes a single number. An edge that arrives with
    // a positive number keeps it and is not counted, so a fresh numbering needs these fields reset
    // first.
    for (VyrQelExtIStPartition1D* edge : edges)
      if (edge->GetEdgeSeedsIntproInitialVar() <= 0)
        edge->SetEdgeSeedsIntproInitialVar(++next);
  }
  _EdgeCount = next;

  for (const VyrQelIntproMappedDomain* entry : VyrTyped<const VyrQelIntproMappedDomain>(twoSidedDomains))
  {
    if (entry->GetNumberOfSides() != 2)
      return E_UNEXPECTED;
    VyrQelExtIStPartition2D* face = LateralPartition(entry);
    if (face && face->GetFaceSeedsIntproInitialVar() <= 0)
      face->SetFaceSeedsIntproInitialVar(++next);
  }
  // Derived from the running number, so a face listed twice counts once. With 12 edges and two new
  // faces, next is 14, the count is 2 and the faces hold 13 and 14.
  _LateralCount = next - _EdgeCount;

  _FaceOffset3DCount = 0;
  _FaceOffset2DCount = 0;
  for (VyrQelMsbMeshableVol* technique : VyrTyped<VyrQelMsbMeshableVol>(_Volumes))
  {
    if (!technique->IsMidpoint())
      continue;
    auto* midpoint = static_cast<VyrQelMsbStructuredVol*>(technique);
    const int nonQuadrilateral = NonQuadrilateralSides(midpoint);
    const bool prismLike = nonQuadrilateral == 2;
    for (int s = 0; s < midpoint->GetNumberOfSides(); s++)
    {
      VyrQelMsbStructuredSide* side = midpoint->GetSide(s);
      // The two end sides of a prism-like technique get no 3D offset; other midpoint techniques
      // get one for every side. A triangular prism therefore adds 3 variables and a tetrahedron 4.
      if (!prismLike || IsQuadrilateral(side))
      {
        // Unlike an edge, a side is expected to be reached once, so an existing number is an error
        // rather than a sign of sharing.
        if (side->GetSeedVariable() > 0)
          return E_UNEXPECTED;
        // Passing the present seed count back in leaves it as it was and changes only the variable
        // number.
        side->SetSeed(side->GetSeedCount(), ++next);
        _FaceOffset3DCount++;
      }
      if (!IsQuadrilateral(side) && side->GetNumberOfDomains() > 1)
      {
        int spokes = 0;
        if (FAILED(SubfaceSpokes(side, spokes)))
          return E_UNEXPECTED;
        // The 2D offsets are counted but get no number here. They take the tail of the array,
        // after the last value of next.
        _FaceOffset2DCount += spokes;
      }
    }
  }
  return S_OK;
}

HRESULT VyrQelIntproVariableSet::CreateVariables()
{
  const int count = _EdgeCount + _LateralCount + _FaceOffset3DCount + _FaceOffset2DCount;
  if (count < 1)
    return E_FAIL;
  // The blocks must be pushed in the order in which NumberVariables handed out the numbers. With
  // 12 edges, 2 laterals and 3 3D offsets, numbers 1 to 12, 13 to 14 and 15 to 17 find their own
  // type; any other order makes the casts in LinkVariables fail.
  _Variables.clear();
  _Variables.reserve(count);
  for (int i = 0; i < _EdgeCount; i++)
    _Variables.push_back(std::make_unique<VyrQelIntproEdgeVariable>(nullptr));
  for (int i = 0; i < _LateralCount; i++)
    _Variables.push_back(std::make_unique<VyrQelIntproLateralVariable>(nullptr));
  for (int i = 0; i < _FaceOffset3DCount; i++)
    _Variables.push_back(std::make_unique<VyrQelIntproFaceOffset3DVariable>(nullptr));
  // These have no partition or side to attach, and LinkVariables does not visit them.
  for (int i = 0; i < _FaceOffset2DCount; i++)
    _Variables.push_back(std::make_unique<VyrQelIntproFaceOffset2DVariable>());
  return static_cast<int>(_Variables.size()) == count ? S_OK : E_UNEXPECTED;
}

HRESULT VyrQelIntproVariableSet::LinkVariables(VyrQelHashPTab& twoSidedDomains)
{
  if (_EdgeCount < 1)
    return E_UNEXPECTED;
  const int count = GetNumberOfVariables();

  for (void* volume : _Volumes)
  {
    std::vector<VyrQelExtIStPartition1D*> edges;
    if (FAILED(BoundaryEdgePartitions(volume, edges)))
      return E_UNEXPECTED;
    for (VyrQelExtIStPartition1D* edge : edges)
    {
      // An edge number outside the range is skipped, whereas one that leads to another variable
      // type is an error. A shared edge is linked again with the same partition, which changes
      // nothing.
      const int index = edge->GetEdgeSeedsIntproInitialVar();
      if (index < 1 || index > count)
        continue;
      auto* variable = dynamic_cast<VyrQelIntproEdgeVariable*>(GetVariable(index));
      if (!variable)
        return E_UNEXPECTED;
      variable->SetPartition(edge);
    }
  }

  for (const void* entry : twoSidedDomains)
  {
    VyrQelExtIStPartition2D* face = LateralPartition(entry);
    if (!face)
      continue;
    // Stricter than for edges: a number out of range makes GetVariable return null, the cast stays
    // null and the call fails.
    auto* variable = dynamic_cast<VyrQelIntproLateralVariable*>(GetVariable(face->GetFaceSeedsIntproInitialVar()));
    if (!variable)
      return E_UNEXPECTED;
    variable->SetPartition(face);
  }

  for (VyrQelMsbMeshableVol* technique : VyrTyped<VyrQelMsbMeshableVol>(_Volumes))
  {
    if (!technique->IsMidpoint())
      continue;
    auto* midpoint = static_cast<VyrQelMsbStructuredVol*>(technique);
    for (int s = 0; s < midpoint->GetNumberOfSides(); s++)
    {
      const int index = midpoint->GetSide(s)->GetSeedVariable();
      // Sides without a number are the ends of prism-like techniques, which own no 3D offset.
      if (index <= 0)
        continue;
      auto* variable = dynamic_cast<VyrQelIntproFaceOffset3DVariable*>(GetVariable(index));
      if (index > count || !variable)
        return E_UNEXPECTED;
      variable->SetTechnique(midpoint);
      variable->SetSide(s);
    }
  }
  return S_OK;
}

VyrQelIntproVariable* VyrQelIntproVariableSet::GetVariable(int index) const
{
  // Returning null for anything out of range lets the lookups pass their -1 straight in without a
  // test of their own.
  if (index < 1 || index > GetNumberOfVariables())
    return nullptr;
  return _Variables[index - 1].get();
}

// Resolves a number to the variable that stands for its merged group. If 4 was merged into 2, both
// 2 and 4 give 2; an unknown number gives -1.
int VyrQelIntproVariableSet::GetHostIndex(int index) const
{
  const VyrQelIntproVariable* variable = GetVariable(index);
  if (!variable)
    return -1;
  if (variable->IsHost())
    return index;
  // Merging keeps hosts one level deep: a host that is itself merged is a broken structure.
  const int host = variable->GetHost();
  const VyrQelIntproVariable* record = GetVariable(host);
  return record && record->IsHost() ? host : -1;
}

VyrQelIntproVariable* VyrQelIntproVariableSet::GetHost(int index) const
{
  return GetVariable(GetHostIndex(index));
}

int VyrQelIntproVariableSet::GetIndexOfPartition(VyrIQelStPartition* partition) const
{
  int index = -1;
  if (VyrQelExtIStPartition1D* edge = EdgePartition(partition))
    index = edge->GetEdgeSeedsIntproInitialVar();
  else if (VyrQelExtIStPartition2D* face = FacePartition(partition))
    index = face->GetFaceSeedsIntproInitialVar();
  // The result is the host's number, not the one stored on the partition. Use
  // GetOwnVariableOfPartition to reach the partition's own record after a merge.
  return index < 1 ? -1 : GetHostIndex(index);
}

VyrQelIntproVariable* VyrQelIntproVariableSet::GetVariableOfPartition(VyrIQelStPartition* partition) const
{
  return GetVariable(GetIndexOfPartition(partition));
}

VyrQelIntproVariable* VyrQelIntproVariableSet::GetOwnVariableOfPartition(VyrIQelStPartition* partition) const
{
  if (VyrQelExtIStPartition1D* edge = EdgePartition(partition))
    return GetVariable(edge->GetEdgeSeedsIntproInitialVar());
  if (VyrQelExtIStPartition2D* face = FacePartition(partition))
    return GetVariable(face->GetFaceSeedsIntproInitialVar());
  return nullptr;
}

int VyrQelIntproVariableSet::GetIndexOfEdge(VyrQelTopEdge* edge) const
{
  VyrIQelStPartition* partition = PartitionOf(edge);
  // The dimension is checked first because GetIndexOfPartition would also accept a face.
  return EdgePartition(partition) ? GetIndexOfPartition(partition) : -1;
}

VyrQelIntproVariable* VyrQelIntproVariableSet::GetVariableOfEdge(VyrQelTopEdge* edge) const
{
  return GetVariable(GetIndexOfEdge(edge));
}

VyrQelIntproVariable* VyrQelIntproVariableSet::GetOwnVariableOfEdge(VyrQelTopEdge* edge) const
{
  VyrIQelStPartition* partition = PartitionOf(edge);
  return EdgePartition(partition) ? GetOwnVariableOfPartition(partition) : nullptr;
}

int VyrQelIntproVariableSet::GetIndexOfSide(VyrQelMsbStructuredSide* side) const
{
  // A side that was never numbered holds no valid index, and GetHostIndex turns that into -1.
  return side ? GetHostIndex(side->GetSeedVariable()) : -1;
}

// Values live on the partitions, not in the variables. No host is followed, so a merged index
// still reads its own partition, which ReconcileMerged depends on. Face offsets have no stored
// value and read as 0.0.
double VyrQelIntproVariableSet::GetInitialValue(int index) const
{
  const VyrQelIntproVariable* variable = GetVariable(index);
  if (const auto* edge = dynamic_cast<const VyrQelIntproEdgeVariable*>(variable))
  {
    const VyrQelExtIStPartition1D* partition = EdgePartition(edge->GetPartition());
    return partition ? partition->GetEdgeSeedsInitialNumElemsFloat() : 0.0;
  }
  if (const auto* lateral = dynamic_cast<const VyrQelIntproLateralVariable*>(variable))
  {
    const VyrQelExtIStPartition2D* partition = FacePartition(lateral->GetPartition());
    return partition ? partition->GetFaceSeedsInitialNumLayersFloat() : 0.0;
  }
  return 0.0;
}

HRESULT VyrQelIntproVariableSet::SetInitialValue(int index, double value)
{
  VyrQelIntproVariable* variable = GetVariable(index);
  if (!variable)
    return E_UNEXPECTED;
  if (const auto* edge = dynamic_cast<const VyrQelIntproEdgeVariable*>(variable))
  {
    VyrQelExtIStPartition1D* partition = EdgePartition(edge->GetPartition());
    if (!partition)
      return E_UNEXPECTED;
    partition->SetEdgeSeedsInitialNumElemsFloat(value);
    return S_OK;
  }
  if (const auto* lateral = dynamic_cast<const VyrQelIntproLateralVariable*>(variable))
  {
    VyrQelExtIStPartition2D* partition = FacePartition(lateral->GetPartition());
    if (!partition)
      return E_UNEXPECTED;
    partition->SetFaceSeedsInitialNumLayersFloat(value);
    return S_OK;
  }
  // For face offsets the value is accepted but not kept, so GetInitialValue still returns 0.0
  // afterwards.
  return S_OK;
}

HRESULT VyrQelIntproVariableSet::Merge(int first, int second, int& host, bool keepOrder)
{
  host = -1;
  // Success with host left at -1 means there was nothing to merge; callers must check host before
  // using it as an index.
  if (first == second)
    return S_OK;
  // Without keepOrder the lower number is the preferred host, which makes the result independent
  // of argument order when the bound kinds are equal.
  int x = keepOrder ? first : std::min(first, second);
  int y = keepOrder ? second : std::max(first, second);
  VyrQelIntproVariable* kept = GetVariable(x);
  VyrQelIntproVariable* absorbed = GetVariable(y);
  // Both arguments must already be hosts, so callers resolve them with GetHostIndex first.
  if (!kept || !absorbed || !kept->IsHost() || !absorbed->IsHost())
    return E_UNEXPECTED;

  // The host is the one with the higher bound kind; on equal kinds, the first.
  const bool neitherFixed = kept->GetBoundKind() != BoundKind::FullyFixed && absorbed->GetBoundKind() != BoundKind::FullyFixed;
  // For Merge(7, 3) the candidate host is 3. If 3 is Free and 7 is HighlyFixed, they swap and 7
  // becomes the host. ReconcileMerged relies on this ranking.
  const bool swapForUser = neitherFixed && kept->GetBoundKind() == BoundKind::Free && absorbed->GetBoundKind() == BoundKind::HighlyFixed;
  const bool swapForFixed = absorbed->GetBoundKind() == BoundKind::FullyFixed && kept->GetBoundKind() != BoundKind::FullyFixed;
  if (swapForUser || swapForFixed)
  {
    std::swap(x, y);
    std::swap(kept, absorbed);
  }

  VyrRawCollint& parasites = kept->MakeParasites();
  parasites.Append(y);
  absorbed->SetHost(x);
  // The absorbed variable's own parasites move to the new host to keep the structure one level
  // deep. If 5 holds 8 and 9 and is merged into 2, then 2 holds 5, 8 and 9, and all three name 2
  // as host. The collection is indexed from 1.
  if (VyrRawCollint* moved = absorbed->GetParasites())
  {
    for (int i = 1; i <= moved->Size(); i++)
    {
      VyrQelIntproVariable* parasite = GetVariable((*moved)[i]);
      // Each moved entry must still name the absorbed variable as its host and have no parasites
      // itself; otherwise the two directions of the link disagree.
      if (!parasite || parasite->GetHost() != y || parasite->GetParasites())
        return E_UNEXPECTED;
      parasites.Append((*moved)[i]);
      parasite->SetHost(x);
    }
    absorbed->DropParasites();
  }

  if (absorbed->IsHeavilyConstrained())
    kept->SetHeavilyConstrained(true);
  if (IsHalved())
  {
    // Even on either side wins: an Even host keeps it, and any other host takes the absorbed
    // parity. The copy has to come before the absorbed variable is marked Parasite.
    if (kept->GetParity() != Parity::Even)
      kept->SetParity(absorbed->GetParity());
    absorbed->SetParity(Parity::Parasite);
  }
  host = x;
  return S_OK;
}

// Settles one starting value per merged group and stores it on the host. The parasites' partitions
// keep their values, so a second run would average again: free values 4 and 6 give 5, then 5 and 6
// give 5.5.
HRESULT VyrQelIntproVariableSet::ReconcileMerged()
{
  for (int index = 1; index <= GetNumberOfVariables(); index++)
  {
    VyrQelIntproVariable* host = GetVariable(index);
    if (!host->IsHost() || !host->GetParasites())
      continue;

    double freeSum = 0.0;
    double userSum = 0.0;
    int userCount = 0;
    double fixedValue = 0.0;
    int fixedCount = 0;
    // The host is tallied before its parasites. As Merge gives it the strongest bound kind of the
    // group, its kind decides which of the values below count.
    switch (host->GetBoundKind())
    {
      case BoundKind::Free:
        freeSum += GetInitialValue(index);
        break;
      case BoundKind::HighlyFixed:
        userSum += GetInitialValue(index);
        userCount++;
        break;
      case BoundKind::FullyFixed:
        fixedValue = GetInitialValue(index);
        fixedCount++;
        break;
    }

    const VyrRawCollint& parasites = *host->GetParasites();
    for (int i = 1; i <= parasites.Size(); i++)
    {
      VyrQelIntproVariable* parasite = GetVariable(parasites[i]);
      if (!parasite)
        return E_UNEXPECTED;
      const double value = GetInitialValue(parasites[i]);
      switch (parasite->GetBoundKind())
      {
        case BoundKind::FullyFixed:
          // A fixed parasite under a host that is not fixed contradicts the ranking set by Merge.
          if (fixedCount == 0)
            return E_UNEXPECTED;
          // The comparison is exact. A difference ends the call only when IsHalved() holds;
          // otherwise the host's value stays in force.
          if (value != fixedValue)
          {
            if (intproDebug.IsOn())
              VyrQelTraceServices::_Print->TraPrint(
                  "Seeding Failure: Inconsistently constrained by multiple existing meshes; no solution is possible.\n");
            if (IsHalved())
              return VYR_FAIL("existing meshes constrain a merged variable to two values");
          }
          fixedCount++;
          break;
        case BoundKind::HighlyFixed:
          if (fixedCount == 0)
          {
            userSum += value;
            userCount++;
          }
          break;
        case BoundKind::Free:
          if (userCount == 0 && fixedCount == 0)
            freeSum += value;
          break;
      }
      // From here on the bound of the group is carried by the host alone.
      parasite->SetBoundValue(-1);
    }

    // An existing mesh dictates the count, so the host's value and bound stay untouched. A single
    // user value, with userCount at 1, likewise passes through both branches below unchanged.
    if (fixedCount > 0)
      continue;
    if (userCount >= 2)
    {
      const double average = userSum / userCount;
      VYR_TRY(SetInitialValue(index, average));
      // The stored value keeps its fraction while the bound is rounded, halves away from zero:
      // user values 6 and 9 store 7.5 and bind 8.
      host->SetBoundValue(static_cast<int>(std::lround(average)));
    }
    else if (userCount == 0)
    {
      // Reached only when the whole group is free, so the divisor is the parasites plus the host.
      // Values 4.2, 5.1 and 5.7 give 15 / 3 = 5.
      const double average = freeSum / (parasites.Size() + 1);
      VYR_TRY(SetInitialValue(index, average));
      // Multiplying by the element size turns the average back into a length, so the bound follows
      // the rounding of ComputeNumberOfNode instead of lround. An average of 5 with size 2 is
      // passed as length 10.
      host->SetBoundValue(ElementCount(average * _VariableSize, _VariableSize));
    }
  }
  return S_OK;
}
