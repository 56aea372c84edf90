// Shape recognition of face partitions: mapped and mid-point meshes, the shape factor, and the
// order in which a set of four-sided faces is best handled.
#include "VyrQelExtIStPartition2D.h"

#include "VyrIQelStudio.h"
#include "VyrQelSort.h"
#include "VyrQelStIsoDistribution.h"
#include "VyrQelStListOfPartitions.h"
#include "VyrQelStMesher1D.h"
#include "VyrQelStObject.h"
#include "VyrQelStServices.h"

#include <memory>
#include <numbers>
#include <vector>

namespace
{
constexpr int kRegularValence = 4;
constexpr double kCrossingPenalty = 50.0;  // an odd side edge that lies on an even side
constexpr double kChainBonus = 50.0;       // both odd sides continue into other faces

// A null partition counts as not meshed, so callers can pass their argument straight in and rely
// on this test as their null check.
bool IsMeshed(VyrIQelStPartition* partition)
{
  return partition && partition->GetMeshState() == VyrQelStMeshMeshed;
}

// The sons of a node that belong to the partition, or all of them.
int Valence(const VyrQelStObject* node, const VyrIQelStPartition* partition)
{
  // With no partition given, the raw son count is returned, null entries included. With one, only
  // non-null sons owned by it count, so a node with five sons, one of them in a neighbouring
  // partition, has valence 4 here.
  short n = 0;
  VyrQelStObject** sons = node->GetSons(n);
  if (!partition)
    return n;
  int count = 0;
  for (short i = 0; i < n; ++i)
    if (sons[i] && sons[i]->GetPartition() == partition)
      ++count;
  return count;
}

bool AllQuadrangles(VyrIQelStPartition* partition)
{
  for (VyrQelStObject* face = partition->GetFirst(VyrQelStTypeFace); face; face = face->GetNext())
  {
    // The fathers of a face are its edges, so four fathers mean a quadrangle. A partition without
    // faces passes, which is why callers test the mesh state first.
    short n = 0;
    face->GetFathers(n);
    if (n != 4)
      return false;
  }
  return true;
}

// Every node regular (counting its sons in the partition, or all of them) and every face a quadrangle.
bool IsRegularGrid(VyrIQelStPartition* partition, bool ownSonsOnly)
{
  // A partition that holds no node passes this loop, so a grid one face wide is decided by its
  // faces alone.
  for (VyrQelStObject* node = partition->GetFirst(VyrQelStTypeNode); node; node = node->GetNext())
    if (Valence(node, ownSonsOnly ? partition : nullptr) != kRegularValence)
      return false;
  return AllQuadrangles(partition);
}
}  // namespace

// Takes each bounding edge partition as one side and relies on the fathers coming in loop order,
// so that entries 0 and 2, and 1 and 3, are opposite. Counts of 6, 4, 6, 4 go on to the grid test,
// while 6, 4, 5, 4 are refused.
int VyrQelExtIStPartition2D::IsMappedMesh(VyrIQelStPartition* partition)
{
  if (!IsMeshed(partition))
    return 0;
  unsigned int count = 0;
  VyrIQelStPartition** fathers = partition->GetFathers(count);
  int edges[4] = {0, 0, 0, 0};
  int nbEdges = 0;
  for (unsigned int i = 0; i < count; ++i)
  {
    if (!fathers[i] || fathers[i]->GetDimension() != 1)
      continue;
    // A fifth bounding edge is refused here, before it could be written past the end of the array.
    if (nbEdges == 4)
      return 0;
    edges[nbEdges++] = fathers[i]->GetNumberOf(VyrQelStTypeEdge);
  }
  if (nbEdges != 4 || edges[0] != edges[2] || edges[1] != edges[3])
    return 0;
  return IsRegularGrid(partition, /*ownSonsOnly=*/true) ? 1 : 0;
}

// Here a side may be a chain of several edges: side k runs from sideStart[k] up to, but not
// including, sideStart[k + 1], so sideStart needs nbSides + 1 entries. Both counts are -1 on an
// early refusal. They are only meaningful together when the result is true.
bool VyrQelExtIStPartition2D::IsMappedMesh(VyrIQelStPartition* partition, const VyrQelStListOfPartitions& edges,
                                           int nbSides, const int* sideStart, int& nbAlong, int& nbAcross)
{
  nbAlong = nbAcross = -1;
  if (!IsMeshed(partition) || (nbSides != 2 && nbSides != 4) || edges.GetNumberOf() == 0 || !sideStart)
    return false;
  int counts[4] = {0, 0, 0, 0};
  for (int k = 0; k < nbSides; ++k)
    for (int i = sideStart[k]; i < sideStart[k + 1]; ++i)
      if (VyrIQelStPartition* edge = edges[i])
        counts[k] += edge->GetNumberOf(VyrQelStTypeEdge);
  // Four sides are compared as opposite pairs. Two sides are the two loops of a ring and must
  // carry the same number of mesh edges.
  if (nbSides == 4 ? counts[0] != counts[2] || counts[1] != counts[3] : counts[0] != counts[1])
    return false;
  // Unlike the other overload, this counts every son of a node, including those that belong to
  // other partitions.
  if (!IsRegularGrid(partition, /*ownSonsOnly=*/false))
    return false;
  // Sides without mesh edges are refused, though the count along is given.
  nbAlong = counts[0];
  if (counts[0] == 0)
    return false;
  // A ring has no side running across, so the layers come from the faces: 36 faces with 12 edges
  // along give 3. The zero test above must stay ahead of this division.
  nbAcross = nbSides == 4 ? counts[1] : partition->GetNumberOf(VyrQelStTypeFace) / counts[0];
  return true;
}

bool VyrQelExtIStPartition2D::IsMappedMeshTwoLoops(VyrIQelStPartition* partition, int& nbAlong, int& nbAcross)
{
  nbAlong = nbAcross = -1;
  if (!IsMeshed(partition))
    return false;
  VyrQelStListOfPartitions contours(10);
  int* starts = nullptr;
  const int nbContours = partition->GetContours(contours, starts, 0);
  // The contour table is handed over to the caller, so it is owned at once and released on each
  // way out.
  const std::unique_ptr<int[]> owned(starts);
  return nbContours == 2 && IsMappedMesh(partition, contours, 2, starts, nbAlong, nbAcross);
}

// Looks for the pattern in which nbSides blocks meet at one node: every other node has valence 4
// and that one has valence nbSides. For a three-sided face, exactly one node of valence 3 is
// needed.
bool VyrQelExtIStPartition2D::IsMidPtMesh(VyrIQelStPartition* partition, int nbSides)
{
  if (!IsMeshed(partition) || !AllQuadrangles(partition))
    return false;
  int irregular = 0;
  for (VyrQelStObject* node = partition->GetFirst(VyrQelStTypeNode); node; node = node->GetNext())
  {
    const int valence = Valence(node, partition);
    if (valence == kRegularValence)
      continue;
    if (irregular > 0 || valence != nbSides)
      return false;
    ++irregular;
  }
  // With four sides the centre node is itself regular, so a mesh with no irregular node is
  // accepted. For any other number of sides, a missing centre means failure.
  return irregular ? true : nbSides == 4;
}

HRESULT VyrQelExtIStPartition2D::ComputeShapeFactor(VyrIQelStPartition* partition, double& factor)
{
  factor = 0.0;
  auto* face = partition ? dynamic_cast<VyrQelExtIStPartition2D*>(partition->GetImpl()) : nullptr;
  if (!face)
    return E_FAIL;
  double perimeter = 0.0;
  unsigned int count = 0;
  VyrIQelStPartition** fathers = partition->GetFathers(count);
  for (unsigned int i = 0; i < count; ++i)
    if (fathers[i] && fathers[i]->GetDimension() == 1)
    {
      double length = 0.0;
      VYR_TRY(VyrQelStServices::ComputeLength(fathers[i], length));
      perimeter += length;
    }
  double area = 0.0;
  VYR_TRY(face->ComputeSurface(area));
  // A face without perimeter has no shape to measure: its factor stays 0.
  if (perimeter > 0.0)
    factor = 4.0 * std::numbers::pi * area / (perimeter * perimeter);
  return S_OK;
}

HRESULT VyrQelExtIStPartition2D::ComputeMinWidth(VyrIQelStPartition* partition, double size, double& width1,
                                                 double& width2, VyrQelPointOnSupport* points[2])
{
  width1 = width2 = 0.0;
  if (points)
    points[0] = points[1] = nullptr;
  if (!partition || partition->GetDimension() != 2)
    return E_FAIL;
  const VyrQelStIsoDistribution distribution{.Size = size, .NbEdges = 0, .MinNbEdges = 1};
  VyrQelStListOfPartitions contours(10);
  int* starts = nullptr;
  const int nbContours = partition->GetContours(contours, starts, 0);
  const std::unique_ptr<int[]> owned(starts);
  for (int k = 0; k < nbContours && starts; ++k)
    for (int i = starts[k]; i < starts[k + 1]; ++i)
    {
      VyrQelStMesher1D mesher;
      if (FAILED(mesher.SetSupport(contours[i])) || FAILED(mesher.Compute(distribution)))
        break;
      int n = 0;
      VyrQelPointOnSupport** computed = nullptr;
      VYR_TRY(mesher.GetComputedPoints(n, computed));
      delete[] computed;
    }
  return S_OK;
}

// Works in two passes, because a score depends on the sides of all faces: the first fills X and Y,
// the second counts how often each edge is mentioned there. The list is then sorted in place,
// highest score first. An empty list returns at once and leaves scores untouched.
HRESULT VyrQelExtIStPartition2D::SortPartitions(VyrQelStListOfPartitions& faces, const VyrRawCollint& cornerStart,
                                                const VyrQelStListOfPartitions& corners, double* scores)
{
  const int n = faces.GetNumberOf();
  if (n == 0)
    return S_OK;

  // The sides of every face: with four, the even sides go to Y and the odd ones to X; the two
  // loops of a face without corner go to X.
  struct Sides
  {
    VyrQelStListOfPartitions edges{10};
    int nbSides = 0;
    std::unique_ptr<int[]> starts;
  };
  std::vector<Sides> sides(static_cast<std::size_t>(n));
  VyrQelStListOfPartitions x(10);
  VyrQelStListOfPartitions y(10);
  for (int i = 0; i < n; ++i)
  {
    VyrIQelStPartition* face = faces[i];
    if (!face)
      continue;
    // cornerStart is indexed from 1 and holds positions in corners. With entries 0, 4, 8, the
    // second face takes corners 4 to 7. A table that is too short gives an empty range, so the
    // face is treated as having no corner.
    const int first = i + 1 <= cornerStart.Size() ? cornerStart[i + 1] : 0;
    const int last = i + 2 <= cornerStart.Size() ? cornerStart[i + 2] : first;
    VyrQelStListOfPartitions own(10);
    for (int c = first; c < last; ++c)
      if (corners[c])
        own.Add(corners[c]);
    Sides& face_sides = sides[static_cast<std::size_t>(i)];
    int* starts = nullptr;
    int* orientations = nullptr;
    OrderLoop(face, own, face_sides.edges, face_sides.nbSides, starts, orientations);
    // Ownership moves to the Sides entry, but the raw pointer stays valid and is still read below.
    face_sides.starts.reset(starts);
    delete[] orientations;
    const bool fourSides = face_sides.nbSides == 4 && starts;
    const bool twoLoops = own.GetNumberOf() == 0 && face_sides.nbSides == 2 && starts;
    if (!fourSides && !twoLoops)
    {
      // Zero sides marks a face that fits neither pattern. It adds nothing to X or Y and keeps
      // score 0, but stays in the list.
      face_sides.nbSides = 0;
      continue;
    }
    for (int k = 0; k < face_sides.nbSides; ++k)
      for (int e = starts[k]; e < starts[k + 1]; ++e)
        (fourSides && k % 2 == 0 ? y : x).Add(face_sides.edges[e]);
  }

  // A side's own edges are already in one of the lists, so that list needs more than one mention
  // to show a neighbour, and the other needs more than none. Kind 1 marks the sides stored in X
  // and also serves as the limit for X, threshold is the limit for Y, and counter tells the two X
  // sides apart.
  struct Setting
  {
    int kind;
    int threshold;
    int counter;
  };
  static constexpr Setting kFour[4] = {{0, 1, 0}, {1, 0, 0}, {0, 1, 1}, {1, 0, 1}};
  static constexpr Setting kTwo[2] = {{1, 0, 0}, {1, 0, 1}};
  std::vector<double> score(static_cast<std::size_t>(n), 0.0);
  for (int i = 0; i < n; ++i)
  {
    const Sides& face_sides = sides[static_cast<std::size_t>(i)];
    if (face_sides.nbSides == 0)
      continue;
    const Setting* settings = face_sides.nbSides == 4 ? kFour : kTwo;
    int counters[2] = {0, 0};
    double& s = score[static_cast<std::size_t>(i)];
    for (int k = 0; k < face_sides.nbSides; ++k)
      for (int e = face_sides.starts[k]; e < face_sides.starts[k + 1]; ++e)
      {
        VyrIQelStPartition* edge = face_sides.edges[e];
        if (y.GetNumberOfMentions(edge) > settings[k].threshold)
        {
          // Together with the point added below, such an edge costs 49.
          if (settings[k].kind == 1)
            s -= kCrossingPenalty;
          s += 1.0;
        }
        if (x.GetNumberOfMentions(edge) > settings[k].kind)
        {
          if (settings[k].kind == 1)
            ++counters[settings[k].counter];
          s += 1.0;
        }
      }
    // The bonus is given once, however many edges continue. A face with one edge on each odd side,
    // both shared with odd sides of other faces, scores 1 + 1 + 50 = 52.
    if (counters[0] > 0 && counters[1] > 0)
      s += kChainBonus;
  }

  // The sort works on a copy, so that score keeps the original face order for the second sort
  // below.
  std::vector<double> values(score);
  VYR_TRY(faces.SortFromValues(n, values.data(), 0, VyrQelSort::Descending));
  if (scores)
  {
    std::vector<int> order(static_cast<std::size_t>(n));
    VYR_TRY(VyrQelSort::SortTab(n, score.data(), order.data(), VyrQelSort::Descending));
    // Needs room for n values. The scores are read through order, which relies on SortTab giving
    // zero-based positions and leaving score as it was.
    for (int i = 0; i < n; ++i)
      scores[i] = score[static_cast<std::size_t>(order[static_cast<std::size_t>(i)])];
  }
  return S_OK;
}
