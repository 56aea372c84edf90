// The connectivity tables: every kind's shape functions interpolate its nodes, its faces are seen
// counterclockwise from outside, and its edge and face tables agree.
#include "VyrIQelConnectivity.h"
#include "VyrIQelShapeFunction.h"
#include "VyrQelConnectivityServices.h"
#include "VyrQelElementTessellation.h"
#include "VyrQelGeometricalEngine.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace
{
// Each row of a table of expected counts is checked against the connectivity object found under
// its name, and against the geometry that object describes. The two helpers turn a kind into a
// real element by using its own node parameters as coordinates, then load it into the geometrical
// engine that the kind creates. Areas, normals and centres computed there show whether the node,
// edge and face tables fit together. The later tests lean on a convention checked by the first
// one: corner nodes come before all others.
struct Kind
{
  const char* name;
  int dimension, nodes, corners, edges, faces, order;
};

// The rows can be checked by hand. A kind of order 2 has one more node per edge than its corners,
// as HE20 with 8 + 12 = 20. In a solid, corners - edges + faces is 2, as WE6 with 6 - 9 + 5.
const std::vector<Kind> kKinds = {
    {"BAR", 1, 2, 2, 1, 0, 1},   {"BAR3", 1, 3, 2, 1, 0, 2},   {"TR3", 2, 3, 3, 3, 1, 1},
    {"TR6", 2, 6, 3, 3, 1, 2},   {"QD4", 2, 4, 4, 4, 1, 1},    {"QD8", 2, 8, 4, 4, 1, 2},
    {"TE4", 3, 4, 4, 6, 4, 1},   {"TE10", 3, 10, 4, 6, 4, 2},  {"PY5", 3, 5, 5, 8, 5, 1},
    {"PY13", 3, 13, 5, 8, 5, 2}, {"WE6", 3, 6, 6, 9, 5, 1},    {"WE15", 3, 15, 6, 9, 5, 2},
    {"HE8", 3, 8, 8, 12, 6, 1},  {"HE20", 3, 20, 8, 12, 6, 2},
};

// The element placed at its own parameters (a line or surface lifted into space as it stands).
std::vector<std::array<double, 3>> NodesAtParameters(const VyrIQelConnectivity& kind)
{
  const VyrIQelShapeFunction* shape = kind.GetShapeFunction();
  const int p = shape->GetNumberOfParameters();
  std::vector<std::array<double, 3>> nodes(static_cast<std::size_t>(kind.GetNumberOfNodes()), {0, 0, 0});
  // Parameters are packed p to a node, and coordinates past p stay 0. With p = 2, node 4 takes
  // entries 8 and 9 and lies in the plane z = 0.
  for (int i = 0; i < kind.GetNumberOfNodes(); ++i)
    for (int k = 0; k < p; ++k)
      nodes[static_cast<std::size_t>(i)][static_cast<std::size_t>(k)] = shape->GetNodeParameters()[i * p + k];
  return nodes;
}

std::unique_ptr<VyrQelGeometricalEngine> LoadAtParameters(const VyrIQelConnectivity& kind,
                                                          const std::vector<std::array<double, 3>>& nodes)
{
  // The kind hands over a new engine, which the caller then owns. Init takes one pointer per node,
  // in the node order of the kind.
  std::unique_ptr<VyrQelGeometricalEngine> engine(kind.CreateGeometricalEngine());
  std::vector<const double*> coordinates;
  for (const auto& node : nodes)
    coordinates.push_back(node.data());
  EXPECT_EQ(engine->Init(coordinates.data()), S_OK);
  return engine;
}
}  // namespace

TEST(Connectivity, EveryKindIsFoundByNameWithItsDescriptor)
{
  for (const Kind& k : kKinds)
  {
    SCOPED_TRACE(k.name);
    VyrIQelConnectivity* kind = VyrQelConnectivityServices::GetConnectivity(k.name);
    ASSERT_NE(kind, nullptr);
    EXPECT_EQ(kind->GetName(), k.name);
    const int* description = kind->GetDescription();
    EXPECT_EQ(description[VyrIQelConnectivity::kDimension], k.dimension);
    EXPECT_EQ(kind->GetNumberOfNodes(), k.nodes);
    EXPECT_EQ(kind->GetNumberOfCornerNodes(), k.corners);
    EXPECT_EQ(kind->GetNumberOfEdges(), k.edges);
    EXPECT_EQ(kind->GetNumberOfFaces(), k.faces);
    EXPECT_EQ(kind->GetOrder(), k.order);
    // A node count the kind does not have, such as 5 for QD4, gives no description.
    EXPECT_EQ(kind->GetDescription(k.nodes + 1), nullptr);
    // Dimension, corners and order together single out one kind: QD4 and TE4 both have 4 corners
    // and order 1, and only the dimension tells them apart.
    EXPECT_EQ(VyrQelConnectivityServices::FindConnectivity(k.dimension, k.corners, k.order), kind);
    for (int i = 0; i < k.nodes; ++i)
      EXPECT_EQ(kind->GetNodeKinds()[i], i < k.corners ? 0 : 1);
  }
  // Both names must lead to the same object, since the pointers are compared.
  EXPECT_EQ(VyrQelConnectivityServices::GetConnectivity("BAR2"),
            VyrQelConnectivityServices::GetConnectivity("BAR"));
  VyrIQelConnectivity* none = nullptr;
  EXPECT_EQ(VyrQelConnectivityServices::GetConnectivity("PENTA", none), E_INVALIDARG);
  EXPECT_EQ(none, nullptr);
}

// N_i(node j) is 1 for i = j and 0 otherwise, and the functions sum to 1 anywhere inside.
TEST(Connectivity, ShapeFunctionsInterpolateTheNodes)
{
  for (const Kind& k : kKinds)
  {
    SCOPED_TRACE(k.name);
    const VyrIQelShapeFunction* shape =
        VyrQelConnectivityServices::GetConnectivity(k.name)->GetShapeFunction();
    const int n = shape->GetNumberOfNodes();
    const int p = shape->GetNumberOfParameters();
    std::vector<double> values(static_cast<std::size_t>(n));
    for (int j = 0; j < n; ++j)
    {
      // Evaluate takes three parameters whatever the kind, so those a line or surface lacks stay
      // 0.
      double uvw[3] = {0, 0, 0};
      for (int q = 0; q < p; ++q)
        uvw[q] = shape->GetNodeParameters()[j * p + q];
      ASSERT_EQ(shape->Evaluate(uvw[0], uvw[1], uvw[2], values.data()), S_OK);
      for (int i = 0; i < n; ++i)
        EXPECT_NEAR(values[static_cast<std::size_t>(i)], i == j ? 1.0 : 0.0, 1e-10)
            << "N" << i << " at node " << j;
    }
    // At the nodes the sum already follows from the loop above, so it is tried at another point.
    shape->Evaluate(0.2, 0.1, 0.3, values.data());
    double sum = 0.0;
    for (double v : values)
      sum += v;
    EXPECT_NEAR(sum, 1.0, 1e-10);
  }
}

// An element laid at its own parameters: positive measure, faces turned outwards, edges of faces made
// of the face's own corners.
TEST(Connectivity, FacesAreSeenCounterclockwiseFromOutside)
{
  for (const Kind& k : kKinds)
  {
    SCOPED_TRACE(k.name);
    VyrIQelConnectivity* kind = VyrQelConnectivityServices::GetConnectivity(k.name);
    const auto nodes = NodesAtParameters(*kind);
    auto engine = LoadAtParameters(*kind, nodes);
    EXPECT_GT(engine->GetMainAreas()[0], 0.0);
    // Lines and surfaces have no outside; only their measure is checked.
    if (k.dimension != 3)
      continue;
    const double* center = engine->GetCenter();
    for (int f = 0; f < kind->GetNumberOfFaces(); ++f)
    {
      int count = 0;
      const int* faceNodes = nullptr;
      ASSERT_EQ(kind->GetFaceNodes(f, count, faceNodes), S_OK);
      VyrIQelConnectivity* faceKind = kind->GetFaceConnectivity(f);
      // A wedge or pyramid mixes triangles and quadrangles, so the kind is asked for face by face.
      // The counts must agree because the engine is given one point per node of that kind.
      ASSERT_EQ(count, faceKind->GetNumberOfNodes());
      std::vector<std::array<double, 3>> facePoints;
      for (int i = 0; i < count; ++i)
        facePoints.push_back(nodes[static_cast<std::size_t>(faceNodes[i])]);
      auto face = LoadAtParameters(*faceKind, facePoints);
      const double* normal = face->GetNormals(1);
      ASSERT_NE(normal, nullptr);
      const double* faceCenter = face->GetCenter();
      // The sign of the normal's product with the way from the element's centre to the face's
      // centre tells the side. A face half a unit below the centre with normal (0, 0, -1) gives
      // 0.5; listed the other way round it gives -0.5.
      double outwards = 0.0;
      for (int q = 0; q < 3; ++q)
        outwards += normal[q] * (faceCenter[q] - center[q]);
      EXPECT_GT(outwards, 0.0) << "face " << f;

      int edgeCount = 0;
      const int* edges = nullptr;
      ASSERT_EQ(kind->GetFaceEdges(f, edgeCount, edges), S_OK);
      for (int e = 0; e < edgeCount; ++e)
      {
        int n = 0;
        const int* edgeNodes = nullptr;
        kind->GetEdgeNodes(edges[e], n, edgeNodes);
        // Edge e of a face joins its corners e and e + 1, the last one closing back to corner 0.
        // The wrap uses the corner count because a face of order 2 also lists its other nodes: on
        // a QD8 face, edge 3 ends at 4 % 4 = 0, where 4 % 8 would give a node that is no corner.
        const int a = faceNodes[e], b = faceNodes[(e + 1) % faceKind->GetNumberOfCornerNodes()];
        // The ends of an edge are its first and last nodes, with any middle node between them.
        // Either direction is accepted, since two neighbouring faces run along their common edge
        // in opposite directions.
        EXPECT_TRUE((edgeNodes[0] == a && edgeNodes[n - 1] == b) ||
                    (edgeNodes[0] == b && edgeNodes[n - 1] == a));
      }
    }
  }
}

// A wedge or hexahedron with first-face corners 0 to m - 1: face 0 is that first face, faces 1 to m
// the lateral faces over the first-face edges 0 to m - 1 and the opposite-face edges 2m to 3m - 1,
// and face m + 1 the opposite face.
TEST(Connectivity, ALayerElementListsItsFirstFaceThenItsLateralFacesInEdgeOrderThenItsOppositeFace)
{
  for (const char* name : {"WE6", "WE15", "HE8", "HE20"})
  {
    SCOPED_TRACE(name);
    VyrIQelConnectivity* kind = VyrQelConnectivityServices::GetConnectivity(name);
    // This gives 3 for the wedges and 4 for the hexahedra, hence 5 and 6 faces.
    const int m = kind->GetNumberOfCornerNodes() / 2;
    ASSERT_EQ(kind->GetNumberOfFaces(), m + 2);
    // Cuts the face's list down to its corners and sorts them, so that neither the starting corner
    // nor the turning direction matters in the comparison.
    auto cornersOf = [&](int face) {
      int count = 0;
      const int* nodes = nullptr;
      EXPECT_EQ(kind->GetFaceNodes(face, count, nodes), S_OK);
      const int corners = kind->GetFaceConnectivity(face)->GetNumberOfCornerNodes();
      std::vector<int> sorted(nodes, nodes + corners);
      std::sort(sorted.begin(), sorted.end());
      return sorted;
    };
    std::vector<int> first(static_cast<std::size_t>(m));
    std::vector<int> opposite(static_cast<std::size_t>(m));
    for (int i = 0; i < m; ++i)
    {
      first[static_cast<std::size_t>(i)] = i;
      // Corner i + m faces corner i: {3, 4, 5} for a wedge, {4, 5, 6, 7} for a hexahedron.
      opposite[static_cast<std::size_t>(i)] = i + m;
    }
    EXPECT_EQ(cornersOf(0), first);
    EXPECT_EQ(cornersOf(m + 1), opposite);
    for (int f = 1; f <= m; ++f)
    {
      int count = 0;
      const int* edges = nullptr;
      ASSERT_EQ(kind->GetFaceEdges(f, count, edges), S_OK);
      const std::vector<int> faceEdges(edges, edges + count);
      // Only membership counts, not the place in the list. In HE8, face 1 must hold edges 0 and 8,
      // and face 4 edges 3 and 11.
      EXPECT_NE(std::find(faceEdges.begin(), faceEdges.end(), f - 1), faceEdges.end()) << "face " << f;
      EXPECT_NE(std::find(faceEdges.begin(), faceEdges.end(), f - 1 + 2 * m), faceEdges.end()) << "face " << f;
    }
  }
}

TEST(Connectivity, TessellationDrawsEveryVisibleFace)
{
  VyrIQelConnectivity* hexa = VyrQelConnectivityServices::GetConnectivity("HE8");
  auto engine = LoadAtParameters(*hexa, NodesAtParameters(*hexa));
  VyrQelElementTessellation drawing;
  ASSERT_EQ(hexa->Tessellate(*engine, 1.0, drawing), S_OK);
  EXPECT_EQ(drawing.GetNumberOfPolygons(), 6);
  // Four points for each of the six faces: corners are not shared between faces.
  EXPECT_EQ(drawing.GetNumberOfPoints(), 24);
  // Bits 0 and 5 hide faces 0 and 5. The same drawing is reused, so a count of 4 rather than 10
  // shows that each call replaces what was there.
  ASSERT_EQ(hexa->Tessellate(*engine, 1.0, drawing, 0b100001), S_OK);  // bottom and top hidden
  EXPECT_EQ(drawing.GetNumberOfPolygons(), 4);

  VyrIQelConnectivity* tr6 = VyrQelConnectivityServices::GetConnectivity("TR6");
  auto triangle = LoadAtParameters(*tr6, NodesAtParameters(*tr6));
  ASSERT_EQ(tr6->Tessellate(*triangle, 0.5, drawing), S_OK);
  EXPECT_EQ(drawing.GetNumberOfTriangles(), 4);
  // Pulled half way to the centre (1/3, 1/3 for these six nodes): corner 1 at (2/3, 1/6).
  EXPECT_NEAR(drawing.points[3], 2.0 / 3.0, 1e-6);
  // Points are packed as x, y, z, so entries 3 and 4 belong to point 1. Its y goes from 0 to 1/3 +
  // 0.5 (0 - 1/3) = 1/6.
  EXPECT_NEAR(drawing.points[4], 1.0 / 6.0, 1e-6);
  EXPECT_NEAR(drawing.normals[2], 1.0, 1e-6);
}
