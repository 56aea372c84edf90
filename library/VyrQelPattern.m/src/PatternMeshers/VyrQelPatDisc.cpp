// The disc pattern: the boundary loop of a small face, read once into a node table and a coordinate
// table, is closed by one of a few fixed patterns chosen from its number of nodes, or by rings of
// quadrangles around a structured inner grid (VyrQelPatDiscRings.cpp). New nodes and elements are
// only created once the whole pattern has been computed, so that a failure leaves the face as it was.
#include "VyrQelPatDisc.h"

#include "VyrIQelStudio.h"
#include "VyrMathPoint.h"
#include "VyrQelConnectivityServices.h"
#include "VyrQelExtIStPartition2D.h"
#include "VyrQelMath.h"
#include "VyrQelPatDiscData.h"
#include "VyrQelPointOnSupport.h"
#include "VyrQelStListOfObjects.h"
#include "VyrQelStNode.h"

#include <array>
#include <cmath>
#include <memory>
#include <vector>

namespace
{
constexpr int kQuadrangles = 4;
constexpr int kTriangles = 3;
constexpr int kMaxFanNodes = 10;  // the fan of triangles closes boundaries of 4 to 10 nodes
constexpr int kLocateAnywhere = 1;

// Where the boundary nodes go and what the pattern adds to them.
struct Pattern
{
  std::vector<VyrQelStNode*> nodes;  // the node table: boundary nodes, then the new ones
  std::vector<double> coordinates;   // three doubles a node of the table
  int nbNodes = 0;                   // boundary nodes and new nodes
  std::vector<std::array<int, 4>> elements;
  bool projectCentre = false;  // the fan's centre goes on the support along `normal`
  double normal[3] = {};
  double tolerance = 0.0;

  int Add(const VyrMathPoint& point)
  {
    const int index = nbNodes++;
    for (int c = 0; c < 3; ++c)
      coordinates[static_cast<std::size_t>(3 * index + c)] = point[c];
    return index;
  }
};

VyrMathPoint PointOf(const Pattern& pattern, int index)
{
  return VyrMathPoint(pattern.coordinates.data() + 3 * index);
}

// Half the surface of the axis-aligned box that two nodes span: small for a pair that lies along
// an axis, so that the patterns start where the boundary is flattest.
double BoxMeasure(const double* coordinates, int p, int q)
{
  const double dx = std::fabs(coordinates[3 * p] - coordinates[3 * q]);
  const double dy = std::fabs(coordinates[3 * p + 1] - coordinates[3 * q + 1]);
  const double dz = std::fabs(coordinates[3 * p + 2] - coordinates[3 * q + 2]);
  return dx * dy + dx * dz + dy * dz;
}

// The patterns without rings, each filling the new nodes and the element table; false when the
// boundary cannot be closed so.
bool FillQuadrangles(Pattern& pattern, int n, bool fewer)
{
  auto& elements = pattern.elements;
  if (n == 4)
  {
    elements.push_back({0, 1, 2, 3});
    return true;
  }
  if (n == 6)
  {
    if (fewer)
    {
      elements.push_back({0, 1, 2, 3});
      elements.push_back({3, 4, 5, 0});
      return true;
    }
    const int centre = pattern.Add(VyrMathPoint::Middle(PointOf(pattern, 0), PointOf(pattern, 3)));
    elements.push_back({0, 1, 2, centre});
    elements.push_back({2, 3, 4, centre});
    elements.push_back({4, 5, 0, centre});
    return true;
  }
  // Eight nodes: four quadrangles about the middle of nodes 0 and 4, starting from the pair of
  // opposite nodes whose box is the flatter; a tie keeps nodes 0 and 4.
  const int centre = pattern.Add(VyrMathPoint::Middle(PointOf(pattern, 0), PointOf(pattern, 4)));
  const int first =
      BoxMeasure(pattern.coordinates.data(), 1, 5) < BoxMeasure(pattern.coordinates.data(), 0, 4) ? 1 : 0;
  for (int k = 0; k < 4; ++k)
    elements.push_back({(first + 2 * k) % n, (first + 2 * k + 1) % n, (first + 2 * k + 2) % n, centre});
  return true;
}

bool FillFan(Pattern& pattern, int n)
{
  const VyrMathPoint start = PointOf(pattern, 0);
  const VyrMathPoint opposite = PointOf(pattern, n / 2);
  const int centre = pattern.Add(VyrMathPoint::Middle(start, opposite));
  for (int i = 0; i < n; ++i)
    pattern.elements.push_back({i, (i + 1) % n, centre, -1});
  pattern.projectCentre = true;
  pattern.tolerance = 0.5 * start.DistanceTo(opposite);
  VyrQelMath::ComputeNormal(start.Data(), opposite.Data(), pattern.coordinates.data() + 3 * (3 * n / 4),
                            pattern.normal);
  return true;
}

// The fan's centre, put on the support along the plane's normal, else wherever the support is
// nearest; false when neither places it.
bool CreateProjectedNode(VyrQelExtIStPartition2D* partition, const Pattern& pattern, int index,
                         VyrQelStNode*& node)
{
  const std::unique_ptr<VyrQelPointOnSupport> point(partition->CreatePoint());
  if (!point)
    return false;
  point->SetCoordinates(pattern.coordinates.data() + 3 * index);
  double direction[3] = {pattern.normal[0], pattern.normal[1], pattern.normal[2]};
  if (FAILED(point->ProjectOnSupport(direction, pattern.tolerance, nullptr)) &&
      FAILED(point->LocateOnSupport(nullptr, kLocateAnywhere)))
    return false;
  partition->CreateNode(point.get(), node);
  return true;
}

bool CreateNodes(VyrQelExtIStPartition2D* partition, Pattern& pattern, int n)
{
  for (int index = n; index < pattern.nbNodes; ++index)
  {
    VyrQelStNode*& node = pattern.nodes[static_cast<std::size_t>(index)];
    if (pattern.projectCentre && pattern.tolerance > 0.0)
    {
      if (!CreateProjectedNode(partition, pattern, index, node))
        return false;
      continue;
    }
    // A node that cannot be placed is left out, and so are the elements that need it.
    partition->CreateNode(pattern.coordinates.data() + 3 * index, node, 0);
  }
  return true;
}

void CreateElements(VyrQelExtIStPartition2D* partition, const Pattern& pattern, int elementKind)
{
  VyrIQelConnectivity* triangle = VyrQelConnectivityServices::GetConnectivity("TR3");
  VyrIQelConnectivity* quadrangle = VyrQelConnectivityServices::GetConnectivity("QD4");
  const auto node = [&pattern](int index) {
    return index < 0 ? nullptr : pattern.nodes[static_cast<std::size_t>(index)];
  };
  for (const std::array<int, 4>& entry : pattern.elements)
  {
    VyrQelStNode* corners[4] = {node(entry[0]), node(entry[1]), node(entry[2]), node(entry[3])};
    if (!corners[0] || !corners[1] || !corners[2] || (entry[3] != -1 && !corners[3]))
      continue;
    VyrQelStObject* element = nullptr;
    if (elementKind == kTriangles || entry[3] == -1)
      partition->CreateObject(triangle, 3, corners, element, 1);
    else if (elementKind == kQuadrangles)
      partition->CreateObject(quadrangle, 4, corners, element, 1);
  }
}
}  // namespace

int VyrQelPatDisc::Mesh(VyrQelExtIStPartition2D* partition, int elementKind, int minimize)
{
  if (!partition)
    return -1;
  VyrQelStListOfObjects boundary(10);
  int nbLoops = 0;
  int* loopEnds = nullptr;
  const HRESULT composed =
      partition->ComputeBoundaryComposition(VyrQelStTypeNode, boundary, nbLoops, loopEnds);
  delete[] loopEnds;
  if (FAILED(composed) || nbLoops != 1)
    return -1;

  const int n = boundary.GetNumberOf();
  const int perRing = n >= 8 ? n / 3 : 0;
  const int capacity = (n / 4 + 4) * (n / 4 + 4) + n * perRing;
  Pattern pattern;
  pattern.nodes.assign(static_cast<std::size_t>(capacity), nullptr);
  pattern.coordinates.assign(static_cast<std::size_t>(3 * capacity), 0.0);
  for (int i = 0; i < n; ++i)
  {
    auto* node = static_cast<VyrQelStNode*>(boundary[i]);
    if (!node)
      return -1;
    pattern.nodes[static_cast<std::size_t>(i)] = node;
    node->GetCoordinates(pattern.coordinates.data() + 3 * i);
  }
  pattern.nbNodes = n;

  VyrIQelStudio* studio = partition->GetStudio();
  if (!studio)
    return -1;
  const bool regular = studio->GetOptimizeRegularity() == 1;

  // Rings of quadrangles around an inner grid of a + 1 by b + 1 nodes, from the start position
  // whose opposite side node spans the flattest box.
  const auto RingsAndGrid = [this](Pattern& rings, int count, bool refine) {
    const int a = count / 4;
    const int b = count / 2 - a;
    const double* coordinates = rings.coordinates.data();
    int start = 0;
    double flattest = BoxMeasure(coordinates, 0, a);
    for (int i = 1; i < count / 2; ++i)
      if (const double measure = BoxMeasure(coordinates, i, i + a); measure < flattest)
      {
        flattest = measure;
        start = i;
      }
    VyrQelPatDiscData data;
    data.NbFirstSide = a + 1;
    data.NbSecondSide = b + 1;
    data.Coordinates = rings.coordinates.data();
    data.N = count;
    data.Start = start;
    if (ComputeRings(data) != 0 || data.NbRings < 1 || data.NbRings > count / 3)
      return -1;
    const int L = data.NbRings;
    int nbNodes = L * count + (a + 1) * (b + 1);
    int nbElements = L * count + a * b;
    if (refine)
    {
      nbNodes += a + b - 1;
      nbElements += a + b + 1;
    }
    if (nbNodes > static_cast<int>(rings.nodes.size()))
      return -1;
    // The extra nodes of the ten-node variant are placed with its elements, on the plain grid.
    const int placeExtra = refine && count >= 12 ? 1 : 0;
    if (ComputeNodePositions(data, placeExtra) != 0)
      return -1;
    std::vector<int> table(static_cast<std::size_t>(4 * nbElements), -1);
    const int filled = refine && count == 10 ? FillElements10(data, table.data())
                                             : FillElements(data, table.data(), placeExtra);
    if (filled != 0)
      return -1;
    rings.nbNodes = nbNodes;
    for (std::size_t k = 0; k < table.size(); k += 4)
      rings.elements.push_back({table[k], table[k + 1], table[k + 2], table[k + 3]});
    return 0;
  };

  if (elementKind == kQuadrangles)
  {
    if (n < 4 || n % 2 != 0)
      return -1;
    const bool fewer = minimize == 1 || regular;
    if (n == 4 || n == 6 || (n == 8 && fewer))
      FillQuadrangles(pattern, n, fewer);
    else if (RingsAndGrid(pattern, n, regular) != 0)
      return -1;
  }
  else if (elementKind == kTriangles)
  {
    if (n < 4 || n % 2 != 0 || n > kMaxFanNodes)
      return -1;
    FillFan(pattern, n);
    studio->ActivateSupport(partition);
  }
  else
    return 0;

  if (!CreateNodes(partition, pattern, n))
    return -1;
  CreateElements(partition, pattern, elementKind);
  return 0;
}
