// The element kinds of the mesh model. Each is given by its corners in its parameter space (see
// VyrIQelShapeFunction.h), its edges as corner pairs and, for volume elements, its faces as corner
// cycles seen from outside; mid-side nodes, node kinds and the face and edge tables follow from these.
#include "VyrQelConnectivityServices.h"

#include "VyrQelConnectivity.h"

#include <array>
#include <memory>
#include <vector>

namespace
{
using Term = VyrQelShapeFunction::Term;
using Definition = VyrQelConnectivity::Definition;

// Polynomial bases that interpolate the nodes of each kind. The quadratic ones are the serendipity
// spaces; the pyramid terms divided by (1 - w) make its triangular faces conform to triangles.
const std::vector<Term> kLine1 = {{0, 0, 0, 0}, {1, 0, 0, 0}};
// The first three numbers of a term are the powers of the parameters, and a 1 in the fourth
// divides by (1 - w). So {2, 0, 0, 0} is the square of the first parameter. Each basis needs as
// many terms as its kind has nodes, here 3, or the constructor of VyrQelConnectivity stops.
const std::vector<Term> kLine2 = {{0, 0, 0, 0}, {1, 0, 0, 0}, {2, 0, 0, 0}};
const std::vector<Term> kTriangle1 = {{0, 0, 0, 0}, {1, 0, 0, 0}, {0, 1, 0, 0}};
const std::vector<Term> kTriangle2 = {{0, 0, 0, 0}, {1, 0, 0, 0}, {0, 1, 0, 0},
                                      {2, 0, 0, 0}, {1, 1, 0, 0}, {0, 2, 0, 0}};
const std::vector<Term> kQuad1 = {{0, 0, 0, 0}, {1, 0, 0, 0}, {0, 1, 0, 0}, {1, 1, 0, 0}};
// The full product of two quadratics has nine terms. The one with both parameters squared is left
// out, as there is no centre node, which leaves 8.
const std::vector<Term> kQuad2 = {{0, 0, 0, 0}, {1, 0, 0, 0}, {0, 1, 0, 0}, {2, 0, 0, 0},
                                  {1, 1, 0, 0}, {0, 2, 0, 0}, {2, 1, 0, 0}, {1, 2, 0, 0}};
const std::vector<Term> kTetra1 = {{0, 0, 0, 0}, {1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}};
// All ten products up to degree two, one for each of 4 corners and 6 mid-side nodes.
const std::vector<Term> kTetra2 = {{0, 0, 0, 0}, {1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {2, 0, 0, 0},
                                   {0, 2, 0, 0}, {0, 0, 2, 0}, {1, 1, 0, 0}, {1, 0, 1, 0}, {0, 1, 1, 0}};
// On the side face where u = 1 - w, the term uv / (1 - w) reduces to v, so the basis is linear
// there, as on a linear triangle.
const std::vector<Term> kPyramid1 = {{0, 0, 0, 0}, {1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {1, 1, 0, 1}};
// Plain uv is not listed but is still covered: uv / (1 - w) minus uvw / (1 - w) equals uv.
const std::vector<Term> kPyramid2 = {{0, 0, 0, 0}, {1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {2, 0, 0, 0},
                                     {0, 2, 0, 0}, {0, 0, 2, 0}, {1, 0, 1, 0}, {0, 1, 1, 0}, {1, 1, 0, 1},
                                     {1, 1, 1, 1}, {2, 1, 0, 1}, {1, 2, 0, 1}};
// The linear triangle terms, each taken once alone and once times w: 3 * 2 = 6.
const std::vector<Term> kWedge1 = {{0, 0, 0, 0}, {1, 0, 0, 0}, {0, 1, 0, 0},
                                   {0, 0, 1, 0}, {1, 0, 1, 0}, {0, 1, 1, 0}};
// The six quadratic triangle terms alone and times w give 12; the squares of w with 1, u and v
// bring it to 15.
const std::vector<Term> kWedge2 = {{0, 0, 0, 0}, {1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {2, 0, 0, 0},
                                   {1, 1, 0, 0}, {0, 2, 0, 0}, {1, 0, 1, 0}, {0, 1, 1, 0}, {0, 0, 2, 0},
                                   {2, 0, 1, 0}, {1, 1, 1, 0}, {0, 2, 1, 0}, {1, 0, 2, 0}, {0, 1, 2, 0}};
const std::vector<Term> kHexa1 = {{0, 0, 0, 0}, {1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0},
                                  {1, 1, 0, 0}, {1, 0, 1, 0}, {0, 1, 1, 0}, {1, 1, 1, 0}};
// The eight terms of kHexa1 and twelve more in which just one parameter is squared, 20 in all.
const std::vector<Term> kHexa2 = {{0, 0, 0, 0}, {1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {2, 0, 0, 0},
                                  {0, 2, 0, 0}, {0, 0, 2, 0}, {1, 1, 0, 0}, {1, 0, 1, 0}, {0, 1, 1, 0},
                                  {1, 1, 1, 0}, {2, 1, 0, 0}, {2, 0, 1, 0}, {1, 2, 0, 0}, {0, 2, 1, 0},
                                  {1, 0, 2, 0}, {0, 1, 2, 0}, {2, 1, 1, 0}, {1, 2, 1, 0}, {1, 1, 2, 0}};

// Corner parameters run node after node, with as many numbers for each as the kind has dimensions.
// In kTriangleCorners, corner 2 starts at 2 * 2 = 4 and reads (0, 1).
const std::vector<double> kLineCorners = {-1, 1};
const std::vector<double> kTriangleCorners = {0, 0, 1, 0, 0, 1};
const std::vector<double> kQuadCorners = {-1, -1, 1, -1, 1, 1, -1, 1};
const std::vector<double> kTetraCorners = {0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1};
const std::vector<double> kPyramidCorners = {-1, -1, 0, 1, -1, 0, 1, 1, 0, -1, 1, 0, 0, 0, 1};
const std::vector<double> kWedgeCorners = {0, 0, -1, 1, 0, -1, 0, 1, -1, 0, 0, 1, 1, 0, 1, 0, 1, 1};
const std::vector<double> kHexaCorners = {-1, -1, -1, 1, -1, -1, 1, 1, -1, -1, 1, -1,
                                          -1, -1, 1,  1, -1, 1,  1, 1, 1,  -1, 1, 1};

const std::vector<std::vector<int>> kLineEdges = {{0, 1}};
const std::vector<std::vector<int>> kTriangleEdges = {{0, 1}, {1, 2}, {2, 0}};
const std::vector<std::vector<int>> kQuadEdges = {{0, 1}, {1, 2}, {2, 3}, {3, 0}};
// An edge's position fixes the number of its mid-side node: edge {0, 3} is at 3, so in the
// quadratic tetrahedron its node is 4 + 3 = 7. Reordering edges therefore renumbers nodes.
const std::vector<std::vector<int>> kTetraEdges = {{0, 1}, {1, 2}, {2, 0}, {0, 3}, {1, 3}, {2, 3}};
const std::vector<std::vector<int>> kPyramidEdges = {{0, 1}, {1, 2}, {2, 3}, {3, 0},
                                                     {0, 4}, {1, 4}, {2, 4}, {3, 4}};
// A wedge's or hexahedron's edges: those of its first face, then the edges across from each of its
// corners to the opposite face, then those of the opposite face. The mid-side nodes, and the edges
// that a studio region lists, keep that order.
const std::vector<std::vector<int>> kWedgeEdges = {{0, 1}, {1, 2}, {2, 0}, {0, 3}, {1, 4},
                                                   {2, 5}, {3, 4}, {4, 5}, {5, 3}};
const std::vector<std::vector<int>> kHexaEdges = {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {0, 4}, {1, 5},
                                                  {2, 6}, {3, 7}, {4, 5}, {5, 6}, {6, 7}, {7, 4}};

// Each side of a face must be a listed edge, in either direction. The first face, 0, 2, 1, lies at
// w = 0 and its order gives a normal towards negative w, out of the element.
const std::vector<std::vector<int>> kTetraFaces = {{0, 2, 1}, {0, 1, 3}, {1, 2, 3}, {2, 0, 3}};
const std::vector<std::vector<int>> kPyramidFaces = {
    {0, 3, 2, 1}, {0, 1, 4}, {1, 2, 4}, {2, 3, 4}, {3, 0, 4}};
// A wedge's or hexahedron's faces: its first face, then the lateral face over each edge of the
// first face in the order of those edges, then the opposite face.
const std::vector<std::vector<int>> kWedgeFaces = {
    {0, 2, 1}, {0, 1, 4, 3}, {1, 2, 5, 4}, {2, 0, 3, 5}, {3, 4, 5}};
const std::vector<std::vector<int>> kHexaFaces = {{0, 3, 2, 1}, {0, 1, 5, 4}, {1, 2, 6, 5},
                                                  {2, 3, 7, 6}, {3, 0, 4, 7}, {4, 5, 6, 7}};

// In the order of GetAllConnectivities: each linear kind, then its quadratic kind.
std::vector<Definition> Definitions()
{
  // The fields are name, dimension, order, corner count, corner parameters, edges, faces and
  // basis. Surface kinds give no faces, as the constructor adds the element itself. Registry pairs
  // the entries by even and odd position, and Kind names the first six by position, so a new kind
  // must go in as a pair and after those.
  return {
      {"BAR", 1, 1, 2, kLineCorners, kLineEdges, {}, kLine1},
      {"BAR3", 1, 2, 2, kLineCorners, kLineEdges, {}, kLine2},
      {"TR3", 2, 1, 3, kTriangleCorners, kTriangleEdges, {}, kTriangle1},
      {"TR6", 2, 2, 3, kTriangleCorners, kTriangleEdges, {}, kTriangle2},
      {"QD4", 2, 1, 4, kQuadCorners, kQuadEdges, {}, kQuad1},
      {"QD8", 2, 2, 4, kQuadCorners, kQuadEdges, {}, kQuad2},
      {"TE4", 3, 1, 4, kTetraCorners, kTetraEdges, kTetraFaces, kTetra1},
      {"TE10", 3, 2, 4, kTetraCorners, kTetraEdges, kTetraFaces, kTetra2},
      {"PY5", 3, 1, 5, kPyramidCorners, kPyramidEdges, kPyramidFaces, kPyramid1},
      {"PY13", 3, 2, 5, kPyramidCorners, kPyramidEdges, kPyramidFaces, kPyramid2},
      {"WE6", 3, 1, 6, kWedgeCorners, kWedgeEdges, kWedgeFaces, kWedge1},
      {"WE15", 3, 2, 6, kWedgeCorners, kWedgeEdges, kWedgeFaces, kWedge2},
      {"HE8", 3, 1, 8, kHexaCorners, kHexaEdges, kHexaFaces, kHexa1},
      {"HE20", 3, 2, 8, kHexaCorners, kHexaEdges, kHexaFaces, kHexa2},
  };
}

// Positions in the list of Definitions, for the kinds that can serve as an edge or a face of
// another; they must change together with that list.
enum Kind : int { kBar, kBar3, kTr3, kTr6, kQd4, kQd8, kCount = 14 };

// Owns the element kinds and ties them together. _all lists the same objects as _owned in the same
// order, as the plain pointers handed to callers.
class Registry
{
public:
  Registry()
  {
    for (const Definition& definition : Definitions())
      _owned.push_back(std::make_unique<VyrQelConnectivity>(definition));
    // The list has to be complete before any linking, since a kind may point to one further on, as
    // each linear kind does to its quadratic partner.
    for (std::size_t i = 0; i < _owned.size(); ++i)
      _all.push_back(_owned[i].get());

    for (std::size_t i = 0; i < _owned.size(); ++i)
    {
      VyrQelConnectivity& kind = *_owned[i];
      // Rounds down to the even position of the pair: at 7, TE10 gets 6 for its linear kind and 7,
      // itself, for its quadratic one.
      const std::size_t linear = i - i % 2;
      const bool quadratic = kind.GetOrder() == 2;
      std::vector<VyrIQelConnectivity*> faces;
      if (kind.GetDimension() == 2)
        faces.push_back(&kind);
      else if (kind.GetDimension() == 3)
        for (int f = 0; f < kind.GetNumberOfFaces(); ++f)
        {
          // A face takes its kind from its corner count and the order of the volume. In WE15, face
          // 0 with three corners is a TR6 and face 1 with four is a QD8.
          const bool triangle = kind.GetFaceCornerCount(f) == 3;
          faces.push_back(_all[static_cast<std::size_t>(triangle ? (quadratic ? kTr6 : kTr3)
                                                                 : (quadratic ? kQd8 : kQd4))]);
        }
      // Edges of one element are all of the same kind, so the vector is filled with a single
      // pointer, BAR3 for a quadratic kind and BAR for a linear one.
      std::vector<VyrIQelConnectivity*> edges(static_cast<std::size_t>(kind.GetNumberOfEdges()),
                                              _all[static_cast<std::size_t>(quadratic ? kBar3 : kBar)]);
      kind.Link(_all[linear], _all[linear + 1], std::move(faces), std::move(edges));
    }
  }

  // Names must match exactly, including case; an unknown one gives null.
  VyrIQelConnectivity* Find(std::string_view name) const
  {
    // The two-node line also answers to BAR2, though its own name is BAR.
    if (name == "BAR2")
      name = "BAR";
    for (VyrIQelConnectivity* kind : _all)
      if (kind->GetName() == name)
        return kind;
    return nullptr;
  }

  std::span<VyrIQelConnectivity* const> All() const { return _all; }

private:
  std::vector<std::unique_ptr<VyrQelConnectivity>> _owned;
  std::vector<VyrIQelConnectivity*> _all;
};

// Built on the first call and then shared. The language makes this initialisation happen once,
// even with several threads calling.
const Registry& TheRegistry()
{
  static const Registry registry;
  return registry;
}
}  // namespace

VyrIQelConnectivity* VyrQelConnectivityServices::GetConnectivity(std::string_view name)
{
  return TheRegistry().Find(name);
}

// Does the same lookup with a status: an unknown name sets the pointer to null and returns
// E_INVALIDARG.
HRESULT VyrQelConnectivityServices::GetConnectivity(std::string_view name, VyrIQelConnectivity*& connectivity)
{
  connectivity = TheRegistry().Find(name);
  return connectivity ? S_OK : E_INVALIDARG;
}

// The corner count leaves out mid-side nodes, so HE20 is found by 3, 8, 2. The dimension is needed
// too, since QD4 and TE4 both have four corners and order 1. No match gives null.
VyrIQelConnectivity* VyrQelConnectivityServices::FindConnectivity(int dimension, int cornerCount, int order)
{
  for (VyrIQelConnectivity* kind : TheRegistry().All())
    if (kind->GetDimension() == dimension && kind->GetNumberOfCornerNodes() == cornerCount &&
        kind->GetOrder() == order)
      return kind;
  return nullptr;
}

// A view of the registry's own list, in the order of Definitions. The kinds belong to the
// registry, so callers must not delete them.
std::span<VyrIQelConnectivity* const> VyrQelConnectivityServices::GetAllConnectivities()
{
  return TheRegistry().All();
}
