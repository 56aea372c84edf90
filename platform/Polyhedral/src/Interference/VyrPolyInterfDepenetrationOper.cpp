/*
 * Finds the vertices of each of two placed bodies that lie inside the other, and the displacement
 * that takes each one out through the nearest point of the skin. SetOperands must come before Run,
 * which builds a search tree for each body, places the vertices and gathers the entries into a new
 * list. GetResult then hands out that list with a reference of its own for the caller. A further
 * Run drops the former list first.
 */
#include "VyrPolyInterfDepenetrationOper.h"

#include "VyrIPolyCurve.h"
#include "VyrIPolySurface.h"
#include "VyrPolyBody.h"
#include "VyrPolyCoupleComparison.h"
#include "VyrPolyInterfDepenetrationList.h"
#include "VyrPolyPlacedBody.h"

#include <memory>
#include <optional>

namespace
{
// Passed to VyrPolyPlacedBody::Build: any bounding type but 1 measures node distances between
// boxes, any mode but 0 splits at the median, and a node of more than 8 triangles is split.
constexpr int kBoxes = 2;
constexpr int kMedianSplit = 1;
constexpr int kLeafSize = 8;

// The surface vertex that two lines of vertices share at their ends; 0 for none.
int CommonEnd(const VyrIPolyCurve* one, const VyrIPolyCurve* two)
{
  const int ends1[2] = {one->GetVertex(1), one->GetVertex(one->GetNbVertices())};
  const int ends2[2] = {two->GetVertex(1), two->GetVertex(two->GetNbVertices())};
  // Lines with ends {4, 9} and {9, 4} meet twice and give 4, the first match. VertexPositions uses
  // the answer only when CommonVertex has found a single shared vertex.
  for (const int a : ends1)
    for (const int b : ends2)
      if (a != 0 && a == b)
        return a;
  return 0;
}

// The vertex that two edges share; null for none or when they share both ends.
VyrPolyVertex* CommonVertex(const VyrPolyEdge* one, const VyrPolyEdge* two)
{
  VyrPolyVertex* common = nullptr;
  // Counts matches over the four pairings of ends. An edge that starts and ends at the shared
  // vertex matches twice, so it gives null as well.
  int count = 0;
  for (int i = 0; i < 2; ++i)
    for (int j = 0; j < 2; ++j)
      if (one->GetVertex(i) == two->GetVertex(j))
      {
        common = one->GetVertex(i);
        ++count;
      }
  return count == 1 ? common : nullptr;
}

// The placed position of every vertex cell of the body: where two consecutive edges of a face's
// boundary meet, the vertex they share lies at the surface vertex that their lines share.
std::vector<std::optional<VyrMathVector>> VertexPositions(const VyrPolyBody& body,
                                                          const VyrMathTransformation& placement)
{
  // Vertex numbers start at 1, so slot 0 stays unused. A vertex that no face can locate keeps an
  // empty slot, which Run passes over.
  std::vector<std::optional<VyrMathVector>> positions(static_cast<std::size_t>(body.GetNbVertices()) + 1);
  for (int f = 1; f <= body.GetNbFaces(); ++f)
  {
    const VyrPolyFace* face = body.GetFace(f);
    const VyrIPolyMesh* mesh = face->GetSurface() ? face->GetSurface()->GetMesh() : nullptr;
    const int count = face->GetNbBounds();
    if (!mesh || count < 2)
      continue;
    for (int b = 1; b <= count; ++b)
    {
      const VyrPolyFace::Bound& one = face->GetBound(b);
      // Wraps round the boundary: with 4 bounds, bound 4 is paired with bound 1.
      const VyrPolyFace::Bound& two = face->GetBound(b % count + 1);
      VyrPolyVertex* vertex = CommonVertex(one.edge, two.edge);
      const int surfaceVertex = CommonEnd(one.vertexLine, two.vertexLine);
      double xyz[3];
      // The first face that locates a vertex settles its position; later faces skip it. The
      // position is read last, once the surface vertex is known not to be 0.
      if (!vertex || positions[static_cast<std::size_t>(vertex->GetNumber())] || surfaceVertex == 0 ||
          !mesh->GetPosition(surfaceVertex, xyz))
        continue;
      placement.ApplyToPoint(xyz, xyz);
      positions[static_cast<std::size_t>(vertex->GetNumber())] = VyrMathVector(xyz);
    }
  }
  return positions;
}
}  // namespace

VyrPolyInterfDepenetrationOper::VyrPolyInterfDepenetrationOper(const VyrTolerance& tolerance) : _tolerance(tolerance)
{}

VyrPolyInterfDepenetrationOper::~VyrPolyInterfDepenetrationOper()
{
  if (_result)
    _result->Release();
}

HRESULT VyrPolyInterfDepenetrationOper::SetOperands(VyrPolyBody* body1, const VyrMathTransformation* placement1,
                                                    int operand1, VyrPolyBody* body2,
                                                    const VyrMathTransformation* placement2, int operand2)
{
  if (!body1 || !body2)
    return E_INVALIDARG;
  _bodies[0] = body1;
  _bodies[1] = body2;
  // A null placement stands for the identity.
  _placements[0] = placement1 ? *placement1 : VyrMathTransformation();
  _placements[1] = placement2 ? *placement2 : VyrMathTransformation();
  _operands[0] = operand1;
  _operands[1] = operand2;
  return S_OK;
}

HRESULT VyrPolyInterfDepenetrationOper::GetResult(VyrPolyInterfDepenetrationList*& list) const
{
  // Without a result the list is null and the answer S_FALSE. Otherwise the caller receives a
  // reference that it must release.
  list = _result;
  if (!list)
    return S_FALSE;
  list->AddRef();
  return S_OK;
}

HRESULT VyrPolyInterfDepenetrationOper::Run()
{
  // Dropped before the operands are tested, so that a failed run does not leave the list of an
  // earlier one.
  if (_result)
  {
    _result->Release();
    _result = nullptr;
  }
  if (!_bodies[0] || !_bodies[1])
    return VYR_FAIL("a depenetration run without its two operands");

  // Both bodies are built before the loop below, since each is searched with the vertices of the
  // other.
  std::unique_ptr<VyrPolyPlacedBody> placed[2];
  for (int k = 0; k < 2; ++k)
  {
    placed[k] = std::make_unique<VyrPolyPlacedBody>(_bodies[k], _operands[k], &_placements[k], 1);
    placed[k]->Build(kBoxes, kMedianSplit, kLeafSize);
  }
  VyrPolyComparisonSettings settings;
  auto depenetration = std::make_unique<VyrPolyInterfDepenetration>();
  for (int k = 0; k < 2; ++k)
  {
    const VyrPolyPlacedBody& other = *placed[1 - k];
    if (!VyrPolyCoupleComparison::IsContainer(settings, other))
      continue;
    const double sag = _bodies[k]->GetNativeAttributes()->GetSag();
    const auto positions = VertexPositions(*_bodies[k], _placements[k]);
    for (int v = 1; v <= _bodies[k]->GetNbVertices(); ++v)
    {
      const std::optional<VyrMathVector>& position = positions[static_cast<std::size_t>(v)];
      VyrMathVector closest;
      // Nearest runs first because it also fills closest. A vertex within the resolution of the
      // skin counts as touching, not as penetrating, and the ray test of Contains is left for the
      // vertices that remain.
      if (!position || other.Nearest(*position, closest) <= _tolerance.GetResolution() || !other.Contains(*position))
        continue;
      VyrMathVector way = closest - *position;
      // Lengthens the way by the sag of the body that moves: a skin point 3 away with a sag of 0.1
      // gives a displacement of length 3.1 in the same direction.
      way += way.Normalized() * sag;
      depenetration->Append({_bodies[k]->GetVertex(v), _operands[k], way});
    }
  }
  // The list is made even when nothing penetrates, so an empty list means a finished run and a
  // null one means no result.
  _result = new VyrPolyInterfDepenetrationList();
  if (depenetration->GetNbEntries() > 0)
    _result->Append(std::move(depenetration));
  return S_OK;
}
