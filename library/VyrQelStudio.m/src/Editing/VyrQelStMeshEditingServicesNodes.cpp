// Nodes placed by hand: a free node at given coordinates, evenly spaced nodes between two nodes, the
// nodes of a path pulled onto the line between its ends; and the read-only frames at a node and the
// guess of the nodes of an element to be created from a pick.
#include "VyrQelStMeshEditingServices.h"

#include "VyrIQelConnectivity.h"
#include "VyrIQelCriterion.h"
#include "VyrIQelStPartition.h"
#include "VyrIQelStudio.h"
#include "VyrMathAxis.h"
#include "VyrMathLine.h"
#include "VyrMathPlane.h"
#include "VyrMathPoint.h"
#include "VyrMathVector.h"
#include "VyrQelConnectivityServices.h"
#include "VyrQelCriterionServices.h"
#include "VyrQelFEEntities.h"
#include "VyrQelGeometricalEngine.h"
#include "VyrQelListOfFEEntities.h"
#include "VyrQelMath.h"
#include "VyrQelNode.h"
#include "VyrQelPointOnSupport.h"
#include "VyrQelStEdge.h"
#include "VyrQelStIsoDistribution.h"
#include "VyrQelStListOfObjects.h"
#include "VyrQelStListOfPartitions.h"
#include "VyrQelStMeshEditingTools.h"
#include "VyrQelStNode.h"
#include "VyrQelStudioOfMeshServices.h"
#include "VyrQelTraceServices.h"
#include "VyrTrace.h"
#include "VyrTyped.h"

#include <memory>
#include <new>
#include <vector>

using namespace VyrQelStMeshEditing;

namespace
{
constexpr int kNodes = 1;
// Upper limits for the distortion of a guessed element. The limit itself is still accepted, so a
// triangle passes at 45.0 and is refused above it.
constexpr double kTriangleDistortion = 45.0;
constexpr double kQuadrangleDistortion = 80.0;

void TraceReference(const char* format, int value)
{
  if (VyrQelTraceServices::_MshRef && VyrQelTraceServices::_MshRef->IsActive())
    VyrQelTraceServices::_MshRef->TraPrint(format, value);
}

void TraceLine(const char* text)
{
  // The text goes through a %s format, so a percent sign in it is printed and not read as a
  // conversion.
  if (VyrQelTraceServices::_MshRef && VyrQelTraceServices::_MshRef->IsActive())
    VyrQelTraceServices::_MshRef->TraPrint("%s", text);
}

void TracePrint(const char* format, int value)
{
  // This trace is guarded by its pointer only; no active state is asked for, unlike in the
  // reference trace.
  if (VyrQelTraceServices::_Print)
    VyrQelTraceServices::_Print->TraPrint(format, value);
}

// A unit vector by the frames' rule: exact unit vectors are kept, a zero vector becomes (1, 0, 0).
VyrMathVector Unit(const VyrMathVector& vector)
{
  // For example, (0, 3, 4) has the square 25 and the length 5 and gives (0, 0.6, 0.8). Both
  // comparisons are exact: a vector merely close to unit length is still divided, and zero is
  // taken out before the division.
  const double square = vector.SquareNorm();
  if (square == 1.0)
    return vector;
  if (square == 0.0)
    return VyrMathVector(1.0, 0.0, 0.0);
  const double length = vector.Norm();
  return VyrMathVector(vector.GetX() / length, vector.GetY() / length, vector.GetZ() / length);
}

VyrMathPoint Origin(const VyrQelStNode* node)
{
  // A node without coordinates gives the point (0, 0, 0), so the frame methods go on instead of
  // failing.
  const double* xyz = node->GetCoordinates();
  return xyz ? VyrMathPoint(xyz) : VyrMathPoint(0.0, 0.0, 0.0);
}

VyrIQelStPartition* FirstVolumePartition(VyrIQelStudio* studio)
{
  // With several volume partitions the first in the studio's list is used, so the choice depends
  // on the order of that list. Null means there is none.
  VyrQelStListOfPartitions partitions;
  studio->GetAllPartitions(partitions);
  partitions.FilterDimension(3);
  return partitions.GetNumberOf() ? partitions[0] : nullptr;
}
}  // namespace

// Creation and alignment --------------------------------------------------------------------------

HRESULT VyrQelStMeshEditingServices::CreateNode(VyrIQelStudio* studio, unsigned int partitionTag,
                                                const double coordinates[3])
{
  // Tag 0 is refused before the edition is opened, whereas an unknown tag is only found out
  // afterwards.
  if (!studio || partitionTag == 0 || !coordinates)
    return E_INVALIDARG;
  studio->OpenEdition();
  VyrIQelStPartition* partition = studio->GetPartition(partitionTag);
  if (!partition)
    return VYR_FAIL("the tag names no partition of the studio");
  // The partition gets a local copy, so the caller's const array cannot be changed by the call.
  double xyz[3] = {coordinates[0], coordinates[1], coordinates[2]};
  VyrQelStNode* node = nullptr;
  if (FAILED(partition->CreateNode(xyz, node, 1)) || !node)
    return ReportError(studio, "MeshEditing_0008");
  studio->Export(1);
  TraceLine("Mesh Editing: Create Node \n");
  return S_OK;
}

HRESULT VyrQelStMeshEditingServices::CreateNode(VyrIQelStudio* studio, const double coordinates[3])
{
  if (!studio || !coordinates)
    return E_INVALIDARG;
  // Without a tag the node goes into the first volume partition. That partition is exported before
  // the studio, a step the overload with a tag does not have.
  VyrIQelStPartition* partition = FirstVolumePartition(studio);
  if (!partition)
    return VYR_FAIL("the studio has no volume partition");
  double xyz[3] = {coordinates[0], coordinates[1], coordinates[2]};
  VyrQelStNode* node = nullptr;
  if (FAILED(partition->CreateNode(xyz, node, 1)) || !node)
    return ReportError(studio, "MeshEditing_0008");
  partition->Export();
  studio->Export(1);
  TraceLine("Mesh Editing: Create Node \n");
  return S_OK;
}

HRESULT VyrQelStMeshEditingServices::CreateNodesBetween(VyrIQelStudio* studio, VyrQelNode* first, VyrQelNode* second,
                                                        VyrQelStIsoDistribution distribution)
{
  if (!studio || !first || !second || first == second)
    return E_INVALIDARG;
  studio->OpenEdition();
  VyrQelStNode* from = studio->FindStNode(static_cast<void*>(first));
  VyrQelStNode* to = studio->FindStNode(static_cast<void*>(second));
  if (!from || !to || !from->GetPosition() || !to->GetPosition())
    return VYR_FAIL("a node is not in the studio or has no position");

  // A positive size wins over a given number, and the count then comes from the distance between
  // the ends. With neither, nothing defines the spacing and the call stops. The negated comparison
  // refuses a NaN size in that case as well.
  int count = distribution.NbEdges;
  if (count == 0 || distribution.Size > 0.0)
  {
    if (!(distribution.Size > 0.0))
      return E_UNEXPECTED;
    double distance = 0.0;
    from->GetPosition()->ComputeDistance(to->GetPosition(), distance, nullptr);
    count = VyrQelMath::ComputeNumberOfNode(distance, distribution.Size);
  }
  // The minimum can only raise the count: 2 with a minimum of 5 becomes 5, while 8 stays 8.
  if (distribution.MinNbEdges > count)
    count = distribution.MinNbEdges;

  // The volume partition is tried first. Only when there is none is a support looked for from the
  // two ends together.
  VyrIQelStPartition* partition = GetPartition3D(studio);
  if (!partition)
  {
    VyrQelStListOfObjects ends;
    ends.Add(from);
    ends.Add(to);
    GetSupport(studio, ends, partition);
  }
  if (!partition)
    return VYR_FAIL("the two nodes share no partition");

  // The flag starts as false, so a count of zero, for which the loop does not run, ends in the
  // error too.
  bool created = false;
  for (int i = 0; i < count; ++i)
  {
    const std::unique_ptr<VyrQelPointOnSupport> point(partition->CreatePoint());
    if (!point)
      break;
    // The count is used as the number of new nodes, not of intervals, hence the divisor count + 1.
    // Three nodes lie at 0.25, 0.5 and 0.75 of the way, and neither end is repeated.
    point->PositionBetween(from->GetPosition(), to->GetPosition(), static_cast<double>(i + 1) / (count + 1), 0);
    VyrQelStNode* node = nullptr;
    created = SUCCEEDED(partition->CreateNode(point.get(), node)) && node;
    if (!created)
      break;
  }
  if (!created)
    return ReportError(studio, "MeshEditing_0009");
  if (partition->GetDimension() == 3)
    partition->Export();
  studio->Export(1);
  TraceReference("Mesh Editing: Create Node Between:%d\n", count);
  return S_OK;
}

HRESULT VyrQelStMeshEditingServices::AlignNodes(VyrIQelStudio* studio, VyrQelNode* first, VyrQelNode* second,
                                                VyrQelListOfFEEntities& nodes, unsigned char pathOnly,
                                                unsigned char keepOnLine)
{
  if (!studio || !first || !second)
    return E_INVALIDARG;
  studio->OpenEdition();
  VyrQelStNode* from = studio->FindStNode(static_cast<void*>(first));
  VyrQelStNode* to = studio->FindStNode(static_cast<void*>(second));
  if (!from || !to)
    return VYR_FAIL("a node is not in the studio");
  // The ends must differ because the line takes its direction from them, and neither may be the
  // intermediate node of an edge.
  if (from == to || from->IsInter() || to->IsInter())
    return E_INVALIDARG;

  // An empty list is filled with the shortest path between the ends, while a list the caller has
  // filled is used as it is. A caller can thus ask for the path first with pathOnly and pass the
  // same list back to have it aligned.
  if (nodes.GetNbOfEntities() == 0)
  {
    VyrQelStListOfObjects path;
    if (FAILED(VyrQelStudioOfMeshServices::ComputeShortestNodePath(from, to, path, nullptr, -1, false)))
    {
      // When only the path is wanted, a failed search is not an error; the list is then written
      // from whatever the search left in path.
      if (!pathOnly)
        return ReportError(studio, "MeshEditing_0019");
    }
    TracePrint("Num interior nodes on shortest path = %d\n", path.GetNumberOf());
    VyrQelStudioOfMeshServices::StObjectsList2FEEntitiesList(studio, path, nodes, 1);
  }
  if (pathOnly)
    return S_OK;

  VyrQelStListOfObjects objects;
  VyrQelStudioOfMeshServices::FEEntitiesList2StObjectsList(studio, nodes, objects, 1, 0);
  double origin[3];
  double end[3];
  from->GetCoordinates(origin);
  to->GetCoordinates(end);
  // The direction is the full span between the ends and is not made a unit vector. With ends at
  // (0, 0, 0) and (10, 0, 0), a node at (4, 3, 0) has its foot at (4, 0, 0).
  const double direction[3] = {end[0] - origin[0], end[1] - origin[1], end[2] - origin[2]};
  int projected = 0;
  for (VyrQelStNode* node : VyrTyped<VyrQelStNode>(objects))
  {
    const double* xyz = node->GetCoordinates();
    if (!xyz)
      return VYR_FAIL("a node has no coordinates");
    double foot[3];
    VyrQelPointOnSupport* position = node->GetPosition();
    if (VyrQelMath::ProjectPointOnLine(xyz, origin, direction, foot) != 0 || !position)
      continue;
    const std::unique_ptr<VyrQelPointOnSupport> moved(position->Clone());
    moved->SetCoordinates(foot);
    // With keepOnLine the foot is the final place. Otherwise the node's partition is made the
    // active support first and the point is then located on it, so the node may leave the line in
    // order to lie on its support.
    if (!keepOnLine)
    {
      VyrIQelStPartition* partition = node->GetPartition();
      if (!partition)
        continue;
      studio->ActivateSupport(partition);
      moved->LocateOnSupport(nullptr, 0);
    }
    node->SetPosition(moved.get());
    ++projected;
  }
  // Nodes passed over in the loop show up here as a difference. Four projections for five objects
  // give the error, and the call returns before the studio's export.
  if (projected != objects.GetNumberOf())
    return ReportError(studio, "MeshEditing_0014");
  TracePrint("; Num projected = %d \n\n", projected);
  studio->Export(1);
  TraceReference("Mesh Editing: AlignNodes:%d\n", projected);
  return S_OK;
}

// Frames and element guess --------------------------------------------------------------------------

HRESULT VyrQelStMeshEditingServices::GetNodePosition(VyrIQelStudio* studio, VyrQelNode* host, VyrMathAxis*& axis,
                                                     VyrMathPlane*& plane, double*& direction)
{
  // The outputs depend on the dimension of the node's support: 2 gives an axis and a plane, 1 an
  // axis and a direction, and any other nothing, still with S_OK. Outputs that do not apply are
  // left untouched, so the caller should set all three pointers to null beforehand. What is
  // returned comes from new, and its release is left to the caller.
  if (!studio || !host)
    return E_INVALIDARG;
  VyrQelStNode* node = studio->FindStNode(static_cast<void*>(host));
  VyrQelPointOnSupport* position = node ? node->GetPosition() : nullptr;
  if (!position)
    return VYR_FAIL("the node is not in the studio or has no position");
  const VyrMathPoint origin = Origin(node);
  double evaluated[3] = {0.0, 0.0, 0.0};
  position->EvalDirection(evaluated);
  switch (node->GetSupportDimension())
  {
  case 2:
  {
    // The evaluated direction is taken as the normal of the plane. The third axis is not that
    // normal itself but the cross product of the first two: (1, 0, 0) and (0, 1, 0) give (0, 0,
    // 1).
    double u[3];
    double v[3];
    if (FAILED(VyrQelMath::ComputePlaneDirectionsFromNormal(evaluated, u, v)))
      return VYR_FAIL("no plane directions come from the normal");
    const VyrMathVector first = Unit(VyrMathVector(u));
    const VyrMathVector second = Unit(VyrMathVector(v));
    const VyrMathVector third = Unit(first ^ second);
    axis = new (std::nothrow) VyrMathAxis(origin, first, second, third);
    plane = new (std::nothrow) VyrMathPlane(origin, first, second);
    return axis && plane ? S_OK : E_OUTOFMEMORY;
  }
  case 1:
  {
    // On a support of dimension 1 the evaluated direction is taken as the tangent. It is returned
    // in the separate array, and only the origin of the axis is set.
    axis = new (std::nothrow) VyrMathAxis();
    direction = new (std::nothrow) double[3];
    if (!axis || !direction)
      return E_OUTOFMEMORY;
    axis->SetOrigin(origin);
    const VyrMathVector tangent = Unit(VyrMathVector(evaluated));
    direction[0] = tangent.GetX();
    direction[1] = tangent.GetY();
    direction[2] = tangent.GetZ();
    return S_OK;
  }
  default:
    return S_OK;
  }
}

HRESULT VyrQelStMeshEditingServices::ComputePositionning(VyrIQelStudio* studio, VyrQelFEEntities* set,
                                                         VyrMathAxis& axis)
{
  // Unlike GetNodePosition, this fills an axis that the caller already owns, and nothing is
  // allocated for it.
  if (!studio || !IsSetOf(set, kNodes, 1))
    return E_INVALIDARG;
  VyrQelNode* host = set->GetNodes()[0];
  VyrQelStNode* node = host ? studio->FindStNode(static_cast<void*>(host)) : nullptr;
  if (!node)
    return VYR_FAIL("the node is not in the studio");
  const VyrMathPoint origin = Origin(node);
  VyrMathVector normal;
  VyrQelStudioOfMeshServices::ComputeNormal(node, normal);
  switch (node->GetSupportDimension())
  {
  case 1:
  {
    VyrMathVector offset;
    VyrQelStudioOfMeshServices::ComputeOffset(node, offset);
    // The offset gives the first axis and the normal the third. The second is the normal crossed
    // with the first, in this order, to make the frame right-handed: m = (0, 0, 1) and u = (1, 0,
    // 0) give (0, 1, 0).
    const VyrMathVector u = Unit(offset);
    const VyrMathVector m = Unit(normal);
    axis.Set(origin, u, Unit(m ^ u), m);
    return S_OK;
  }
  case 0:
  case 2:
  {
    const double n[3] = {normal.GetX(), normal.GetY(), normal.GetZ()};
    // A zero normal gives no plane directions: they stay zero and the unit rule turns them into
    // the first axis.
    double a[3] = {0.0, 0.0, 0.0};
    double b[3] = {0.0, 0.0, 0.0};
    VyrQelMath::ComputePlaneDirectionsFromNormal(n, a, b);
    const VyrMathVector first = Unit(VyrMathVector(a));
    const VyrMathVector second = Unit(VyrMathVector(b));
    axis.Set(origin, first, second, Unit(first ^ second));
    return S_OK;
  }
  // A node whose support is a volume is refused, whereas a dimension outside 0 to 3 leaves the
  // axis as it was and succeeds.
  case 3:
    return E_INVALIDARG;
  default:
    return S_OK;
  }
}

HRESULT VyrQelStMeshEditingServices::GuessNodesForElement(VyrIQelStudio* studio, const VyrMathLine& pick,
                                                          int nbNodes, VyrQelListOfFEEntities& nodes)
{
  // Nothing is created in the mesh. The given nodes are kept and completed by the nearest ones,
  // then the sides and the distortion are tested. The list is written only by the last statement,
  // so a refused guess leaves the caller's nodes as they were.
  if (!studio || (nbNodes != 3 && nbNodes != 4))
    return E_INVALIDARG;
  VyrQelStListOfObjects chosen;
  VyrQelStudioOfMeshServices::FEEntitiesList2StObjectsList(studio, nodes, chosen, 1, 0);
  // S_FALSE says that enough nodes were given already; none of the tests below has then been made
  // on them.
  if (chosen.GetNumberOf() >= nbNodes)
    return S_FALSE;

  VyrQelStListOfObjects candidates;
  for (VyrIQelStPartition* partition = studio->GetFirstPartition(); partition; partition = partition->GetNext())
  {
    VyrQelStListOfObjects own;
    partition->GetComposition(VyrQelStTypeNode, own);
    candidates.Add(own);
  }
  // One entry per node is kept, so that a node listed by several partitions cannot be chosen
  // twice.
  candidates.RemoveDuplicates();

  // Only when no node is given is one chosen by its distance to the whole line of the pick. On
  // equal distances the earlier candidate stays.
  if (chosen.GetNumberOf() == 0)
  {
    VyrQelStObject* nearest = nullptr;
    double best = 0.0;
    for (VyrQelStObject* candidate : candidates)
    {
      double center[3];
      candidate->GetCenter(center);
      const double distance = pick.DistanceTo(VyrMathPoint(center));
      if (!nearest || distance < best)
      {
        nearest = candidate;
        best = distance;
      }
    }
    if (!nearest)
      return VYR_FAIL("the studio has no node near the pick");
    chosen.Add(nearest);
  }
  // The remaining nodes are measured from one fixed point, the first node projected onto the pick.
  // The distance to the line would say nothing about depth, and a node far along the line could
  // seem as near as a true neighbour.
  double firstCenter[3];
  chosen[0]->GetCenter(firstCenter);
  VyrMathPoint reference;
  pick.Project(VyrMathPoint(firstCenter), &reference);
  const double point[3] = {reference.GetX(), reference.GetY(), reference.GetZ()};

  for (VyrQelStObject* given : chosen)
    candidates.Remove(given);
  // A quadrangle with one node chosen takes three rounds. A negative index is treated as no
  // candidate being left.
  while (chosen.GetNumberOf() < nbNodes)
  {
    const int nearest = VyrQelStObject::GetNearest(candidates, point);
    if (nearest < 0)
      return VYR_FAIL("too few nodes near the pick for the element");
    VyrQelStObject* node = candidates[nearest];
    chosen.Add(node);
    candidates.Remove(node);
  }
  // Nearness says nothing about the order around the element, so four nodes are ordered before
  // sides are read from neighbours in the list. Three nodes have the same three sides in any
  // order.
  if (nbNodes == 4 && FAILED(OrderNodes(chosen)))
    return VYR_FAIL("the four nodes make no quadrangle");

  for (int i = 0; i < nbNodes; ++i)
  {
    // The modulo closes the outline: four nodes give the sides 0-1, 1-2, 2-3 and 3-0. An edge that
    // already has two elements would get a third, so the guess is refused, while a side that has
    // no edge yet passes.
    VyrQelStObject* side[2] = {chosen[i], chosen[(i + 1) % nbNodes]};
    if (!side[0] || !side[1])
      return VYR_FAIL("a side of the element lacks a node");
    const VyrQelStEdge* existing = VyrQelStEdge::Find(2, side, nullptr);
    if (existing && existing->GetNbOfSons() > 1)
      return VYR_FAIL("a side of the element already bounds two elements");
  }

  VyrIQelConnectivity* connectivity = VyrQelConnectivityServices::GetConnectivity(nbNodes == 3 ? "TR3" : "QD4");
  VyrIQelCriterion* distortion = VyrQelCriterionServices::GetCriterion("Distorsion");
  if (!connectivity || !distortion)
    return VYR_FAIL("no connectivity or distortion criterion for the element");
  VyrQelGeometricalEngine engine(connectivity);
  double xyz[4][3];
  const double* corners[4] = {xyz[0], xyz[1], xyz[2], xyz[3]};
  for (int i = 0; i < nbNodes; ++i)
    static_cast<VyrQelStNode*>(chosen[i])->GetCoordinates(xyz[i]);
  if (FAILED(engine.Init(corners)))
    return VYR_FAIL("the element's geometry cannot be set up");
  double value = 0.0;
  if (FAILED(distortion->Evaluate(engine, value)))
    return VYR_FAIL("the element's distortion cannot be measured");
  if (value > (nbNodes == 3 ? kTriangleDistortion : kQuadrangleDistortion))
    return VYR_FAIL("the element would be too distorted");
  return VyrQelStudioOfMeshServices::StObjectsList2FEEntitiesList(studio, chosen, nodes, 1);
}
