// Offset vectors of mesh nodes: the node list, the normals of the surface elements around each node,
// the rank-revealing solve of its normal system, the moving of the nodes and the access to the offsets.
#include "VyrQelMeshOffset.h"

#include "VyrMathVector.h"
#include "VyrIQelConnectivity.h"
#include "VyrIQelMesh.h"
#include "VyrIQelMeshPart.h"
#include "VyrIQelMeshPartPrivate.h"
#include "VyrIQelShapeFunction.h"
#include "VyrQelElement.h"
#include "VyrQelGeometricalEngine.h"
#include "VyrQelMeshDomain.h"
#include "VyrQelTimer.h"
#include "VyrQelWorkAccess.h"
#include "VyrQelMeshModelServices.h"
#include "VyrQelNode.h"
#include "VyrQelTraceServices.h"
#include "VyrTrace.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <span>
#include <vector>

namespace
{
// SolveSystem measures three different quantities against this one absolute value: the squared
// length of the first row, the largest component of the cross product of two rows, and the
// determinant of three.
constexpr double kRankTolerance = 1e-5;
// Offsets are multipliers of the distance given to Execute, not lengths in the model: a flat
// neighbourhood gives length 1. A solution above this bound is refused.
constexpr double kLongestOffset = 10.0;
// A normal no longer than this has no usable direction and is replaced by the zero vector.
constexpr double kEpsilon = 2.220446049250313e-16;

// Gives null for an inactive trace as well, so one test at the caller also spares the work of
// preparing the printed values.
VyrTrace* Print()
{
  VyrTrace* print = VyrQelTraceServices::_Print;
  return print && print->IsActive() ? print : nullptr;
}

double Determinant(const double m[3][3])
{
  return m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) - m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
         m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
}
}  // namespace

VyrQelMeshOffset::VyrQelMeshOffset()
{
  VyrQelTraceServices::RegisterObject(1, this, "VyrQelMeshOffset");
}

// Owns the engines and the arrays, but not the nodes and elements the arrays point to. Engine
// slots that were never used are null, which delete accepts.
VyrQelMeshOffset::~VyrQelMeshOffset()
{
  VyrQelTraceServices::RegisterObject(2, this, "VyrQelMeshOffset");
  for (int i = 0; i < _capacity && _engines; ++i)
    delete _engines[i];
  delete[] _engines;
  delete[] _normals;
  delete[] _offsets;
  delete[] _linkedElements;
  delete[] _nodes;
  delete[] _starts;
}

// A null _offsets is the mark for "not computed" that GetOffset, Dump and Execute test.
void VyrQelMeshOffset::DiscardOffsets()
{
  delete[] _offsets;
  _offsets = nullptr;
  _nbFail = 0;
}

// Offsets are matched to nodes by position, so a new list has to drop them first. Null entries are
// squeezed out: {a, null, b} is kept as {a, b} with a count of 2, and positions may then differ
// from the caller's array. The element links of the former list remain, but Execute refuses to run
// until Compute has made new offsets and links.
void VyrQelMeshOffset::SetListOfNodes(int count, VyrQelNode** nodes)
{
  DiscardOffsets();
  delete[] _nodes;
  _nodes = nullptr;
  _numberOfNodes = 0;
  if (count < 1 || !nodes)
    return;
  _nodes = new VyrQelNode*[static_cast<std::size_t>(count)];
  for (int i = 0; i < count; ++i)
    if (nodes[i])
      _nodes[_numberOfNodes++] = nodes[i];
}

// With no elements the vector stays empty, and SetListOfNodes then clears the list.
void VyrQelMeshOffset::SetListOfElements(int count, VyrQelElement** elements)
{
  std::vector<VyrQelNode*> nodes;
  if (count > 0 && elements)
    VyrQelMeshModelServices::GetNodesOfElements(std::span<VyrQelElement* const>(elements, static_cast<std::size_t>(count)),
                                                nodes);
  SetListOfNodes(static_cast<int>(nodes.size()), nodes.data());
}

// Finds the shortest x with matrix * x = rhs, also when the normals leave some directions free.
// Both inputs are overwritten. One normal (0,0,1) gives the rows 0, 0, (0,0,1) and rhs (0,0,1):
// two passes remove the zero rows, the third keeps the last one, and x is (0,0,1). Three
// perpendicular normals give the identity and x = (1,1,1), which moves each of the three planes by
// the full distance.
HRESULT VyrQelMeshOffset::SolveSystem(double matrix[3][3], double rhs[3], double* solution)
{
  // Rows that add nothing to the rank are removed; the rows below move up with their right-hand sides.
  int rank = 0;
  // Counts the rows still in play. Moving rows up leaves a stale copy at the bottom, which this
  // count shuts out.
  int rows = 3;
  // Set only while the third row is tested, so rank 3 implies a value above the tolerance and the
  // division further down cannot be by zero.
  double determinant = 0.0;
  for (int pass = 0; pass < 3; ++pass)
  {
    const int j = rank;
    if (j >= rows)
      break;
    const VyrMathVector row0(matrix[0]);
    bool kept = false;
    if (j == 0)
      kept = row0.SquareNorm() > kRankTolerance;
    else if (j == 1)
    {
      // The cross product vanishes when the second row is parallel to the first, and such a row
      // fixes no new direction.
      const VyrMathVector cross = row0 ^ VyrMathVector(matrix[1]);
      kept = std::max({std::fabs(cross[0]), std::fabs(cross[1]), std::fabs(cross[2])}) > kRankTolerance;
    }
    else
    {
      determinant = Determinant(matrix);
      kept = std::fabs(determinant) > kRankTolerance;
    }
    if (kept)
    {
      ++rank;
      continue;
    }
    // For the third row this loop does not run, as nothing lies below it; lowering the count is
    // enough.
    for (int r = j; r + 1 < 3; ++r)
    {
      for (int c = 0; c < 3; ++c)
        matrix[r][c] = matrix[r + 1][c];
      rhs[r] = rhs[r + 1];
    }
    --rows;
  }
  VyrMathVector x;
  if (rank == 1)
  {
    const VyrMathVector row0(matrix[0]);
    // One equation leaves a whole plane of solutions; the one along the row itself is the
    // shortest. Row (0,0,2) with right-hand side 2 gives (0,0,1).
    x = (rhs[0] / row0.SquareNorm()) * row0;
  }
  else if (rank == 2)
  {
    const VyrMathVector row0(matrix[0]);
    const VyrMathVector row1(matrix[1]);
    // The solution is sought as a mix of the two rows, so it has no part along the direction that
    // neither row fixes. The divisor d is the squared length of their cross product, which the
    // rank test has found to be non-zero.
    const double g00 = row0 * row0;
    const double g11 = row1 * row1;
    const double g01 = row0 * row1;
    const double d = g00 * g11 - g01 * g01;
    const double mu1 = (rhs[1] * g00 - rhs[0] * g01) / d;
    const double mu0 = (rhs[0] * g11 - rhs[1] * g01) / d;
    x = mu0 * row0 + mu1 * row1;
  }
  else if (rank == 3)
  {
    const double (*m)[3] = matrix;
    double inverse[3][3];
    // These are the entries of the adjugate, the transposed cofactors; the division by the
    // determinant is done once per component below.
    inverse[0][0] = m[1][1] * m[2][2] - m[1][2] * m[2][1];
    inverse[0][1] = m[0][2] * m[2][1] - m[0][1] * m[2][2];
    inverse[0][2] = m[0][1] * m[1][2] - m[0][2] * m[1][1];
    inverse[1][0] = m[1][2] * m[2][0] - m[1][0] * m[2][2];
    inverse[1][1] = m[0][0] * m[2][2] - m[0][2] * m[2][0];
    inverse[1][2] = m[0][2] * m[1][0] - m[0][0] * m[1][2];
    inverse[2][0] = m[1][0] * m[2][1] - m[1][1] * m[2][0];
    inverse[2][1] = m[0][1] * m[2][0] - m[0][0] * m[2][1];
    inverse[2][2] = m[0][0] * m[1][1] - m[0][1] * m[1][0];
    for (int r = 0; r < 3; ++r)
      x[r] = (inverse[r][0] * rhs[0] + inverse[r][1] * rhs[1] + inverse[r][2] * rhs[2]) / determinant;
  }
  // Written before the length test, so a refused solution still reaches the caller, which prints
  // it and then has to discard it.
  x.GetCoord(solution);
  // Sharp folds make the solution long. Two unit normals at an angle a give a length of 1 / cos(a
  // / 2), which passes 10 at about 168 degrees.
  if (x.Norm() > kLongestOffset)
  {
    if (VyrTrace* print = Print())
      print->TraPrint("Determinant: %f Rang: %d Norme: %f \n", Determinant(matrix), rank, x.Norm());
    return E_FAIL;
  }
  return S_OK;
}

// A zero vector is the answer for a null node, a node not in the list, offsets not yet computed
// and a node whose computation failed, so the caller cannot tell these apart. The search is linear
// in the number of nodes.
void VyrQelMeshOffset::GetOffset(VyrQelNode* node, double offset[3]) const
{
  offset[0] = offset[1] = offset[2] = 0.0;
  if (!node || !_offsets)
    return;
  for (int i = 0; i < _numberOfNodes; ++i)
    if (_nodes[i] == node)
    {
      for (int k = 0; k < 3; ++k)
        offset[k] = _offsets[i][k];
      return;
    }
}

// Hands out the internal array, which lasts until the next Compute or change of list. The count is
// that of the nodes even while the offsets are null, so the pointer has to be tested too.
void VyrQelMeshOffset::GetOffset(int& count, const double (*&offsets)[3]) const
{
  count = _numberOfNodes;
  offsets = _offsets;
}

// Entry i belongs to offset i of GetOffset. The array remains the property of this object.
VyrQelNode** VyrQelMeshOffset::GetListOfNodes(int& count) const
{
  count = _numberOfNodes;
  return _nodes;
}

void VyrQelMeshOffset::Dump() const
{
  VyrTrace* print = Print();
  if (!print)
    return;
  if (!_offsets)
  {
    print->TraPrint("Offset not computed \n");
    return;
  }
  for (int i = 0; i < _numberOfNodes; ++i)
  {
    if (!_nodes[i])
      continue;
    double xyz[3];
    _nodes[i]->GetCoordinates(xyz);
    print->TraPrint("Node coordinates:%f %f %f Node offset:%f %f %f\n", xyz[0], xyz[1], xyz[2], _offsets[i][0],
                    _offsets[i][1], _offsets[i][2]);
  }
}

// -- Computing and applying the offsets ------------------------------------------------------------------

void VyrQelMeshOffset::GrowBuffers(int count)
{
  // The buffers never shrink; they settle at the largest number of elements met around one node.
  if (count <= _capacity)
    return;
  auto* normals = new double[static_cast<std::size_t>(count)][3];
  // The trailing parentheses set the slots to null, which the node's Compute reads as "no engine
  // yet".
  auto** engines = new VyrQelGeometricalEngine*[static_cast<std::size_t>(count)]();
  for (int i = 0; i < _capacity; ++i)
  {
    for (int k = 0; k < 3; ++k)
      normals[i][k] = _normals[i][k];
    // The pointers change arrays and the engines live on, so only the old array is freed below.
    engines[i] = _engines[i];
  }
  delete[] _normals;
  delete[] _engines;
  _normals = normals;
  _engines = engines;
  _capacity = count;
}

// Replaces the offsets of the whole list. A node that fails does not fail the call: its offset
// becomes zero, _nbFail counts it and the result is still S_OK.
HRESULT VyrQelMeshOffset::Compute(VyrIQelMeshPart* meshPart, unsigned char markParts)
{
  // The count is tested first because _nodes is null when the list is empty.
  if (_numberOfNodes < 1 || !meshPart || !_nodes[0])
    return VYR_FAIL("no nodes to offset, no mesh part, or the first node is null");
  VyrIQelMesh* mesh = _nodes[0]->GetMesh();
  if (!mesh)
    return VYR_FAIL("the first node has no mesh");
  const double start = VyrQelTimer(1);
  VyrQelWorkAccess work(mesh, VyrQelMeshPartWork);
  // Zero means that a part's elements take part; the node's Compute refuses an element whose part
  // is marked 1.
  work.InitializeAsInt(0);

  if (markParts == 1)
  {
    // The other parts of the mesh that have a mesh of their own: their elements take no part, and
    // a node that touches one keeps still.
    std::vector<VyrIQelMeshPart*> parts;
    // Several domains can lead to the same part, so each part is listed once.
    for (VyrQelMeshDomain* domain = mesh->GetFirstDomain(); domain; domain = domain->GetNext())
      if (domain->GetMeshPart() &&
          std::find(parts.begin(), parts.end(), domain->GetMeshPart()) == parts.end())
        parts.push_back(domain->GetMeshPart());
    for (VyrIQelMeshPart* part : parts)
    {
      // A part without this interface is passed over unmarked, so its elements still take part.
      // The reference taken here is given back at the end of the loop.
      void* found = nullptr;
      if (FAILED(part->QueryInterface(IID_VyrIQelMeshPartPrivate, &found)) || !found)
        continue;
      auto* editing = static_cast<VyrIQelMeshPartPrivate*>(found);
      const int same = editing->GetMeshPart() == meshPart ? 1 : 0;
      if (same == 0 && editing->HasMesh())
        work.SetWork(part, 1);
      editing->Release();
    }
  }

  std::vector<int> starts;
  std::vector<VyrQelElement*> linked;
  const HRESULT computed = VyrQelMeshModelServices::ComputeLinkedElementsOfNodes(
    std::span<VyrQelNode* const>(_nodes, static_cast<std::size_t>(_numberOfNodes)), starts, linked);
  // Returning here leaves the arrays of an earlier run in place, as they are replaced further
  // down.
  if (FAILED(computed))
    return computed;
  delete[] _linkedElements;
  delete[] _starts;
  _linkedElements = new VyrQelElement*[linked.size() + 1];
  std::copy(linked.begin(), linked.end(), _linkedElements);
  // The elements of node i run from _starts[i] up to, but not including, _starts[i + 1]. Starts of
  // {0, 2, 5} give node 0 the elements 0 and 1, and node 1 the elements 2 to 4.
  _starts = new int[static_cast<std::size_t>(_numberOfNodes) + 1];
  for (int i = 0; i <= _numberOfNodes; ++i)
    _starts[i] = i < static_cast<int>(starts.size()) ? starts[static_cast<std::size_t>(i)] : 0;

  delete[] _offsets;
  _offsets = new double[static_cast<std::size_t>(_numberOfNodes)][3];
  _nbFail = 0;
  for (int i = 0; i < _numberOfNodes; ++i)
  {
    const int first = _starts[i];
    if (FAILED(Compute(_nodes[i], _starts[i + 1] - first, _linkedElements + first, _offsets[i], &work)))
    {
      // A refused solution has already been written into this row. Zero makes Execute leave the
      // node where it is.
      _offsets[i][0] = _offsets[i][1] = _offsets[i][2] = 0.0;
      ++_nbFail;
    }
  }
  if (VyrTrace* print = Print())
    print->TraPrint("Offset Failed:%d \n", _nbFail);
  if (VyrTrace* perfo = VyrQelTraceServices::_Perfo; perfo && perfo->IsActive())
    perfo->TraPrint("Cpu Compute Offset %f \n", VyrQelTimer(1) - start);
  if (VyrTrace* reference = VyrQelTraceServices::_MshRef; reference && reference->IsActive())
    reference->TraPrint("Offset Operator : Number of Failed nodes : %d\n", _nbFail);
  return S_OK;
}

// Looks for x with normal * x = 1 for the surface elements around the node, in the least-squares
// sense, by summing the normal equations. Where that holds exactly, moving the node by distance *
// x shifts the element planes by the distance. With no surface element around the node the system
// stays zero, and the result is a zero offset and S_OK.
HRESULT VyrQelMeshOffset::Compute(VyrQelNode* node, int count, VyrQelElement** elements, double offset[3],
                                  VyrQelWorkAccess* work)
{
  if (count == 0 || !work)
    return VYR_FAIL("no elements or no work access for the offset");
  GrowBuffers(count);
  double matrix[3][3] = {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}};
  double rhs[3] = {0, 0, 0};
  for (int i = 0; i < count; ++i)
  {
    VyrQelElement* element = elements[i];
    if (!element || work->GetPartWork(element) == 1)
      return VYR_FAIL("an element around the node is missing or already worked on");
    VyrIQelConnectivity* connectivity = element->GetConnectivity();
    if (!connectivity)
      return VYR_FAIL("an element around the node has no connectivity");
    const int* description = connectivity->GetDescription();
    if (!description)
      return VYR_FAIL("an element's connectivity has no description");
    if (description[VyrIQelConnectivity::kDimension] != 2)
      continue;
    // A reference to the slot, so that a new engine is stored for the nodes that follow. It is
    // replaced only when the element in this position has another connectivity.
    VyrQelGeometricalEngine*& engine = _engines[i];
    if (!engine || engine->GetConnectivity() != connectivity)
    {
      delete engine;
      engine = connectivity->CreateGeometricalEngine();
      if (!engine)
        return VYR_FAIL("no geometric engine for an element around the node");
    }
    // Needed for each element even when the engine is reused, because the engine still describes
    // the element before it.
    HRESULT result = engine->Init(element);
    if (FAILED(result))
      return result;
    VyrQelNode** nodes = element->GetNodes();
    const int nodeCount = element->GetNumberOfNodes();
    int k = -1;
    for (int n = 0; nodes && n < nodeCount && k < 0; ++n)
      if (nodes[n] == node)
        k = n;
    if (k < 0)
      return VYR_FAIL("the node is not a node of an element around it");
    VyrIQelShapeFunction* shape = engine->GetShapeFunction();
    if (!shape || !shape->GetNodeParameters())
      return VYR_FAIL("an element has no shape function with node parameters");
    const int parameters = shape->GetNumberOfParameters();
    // The parameters are stored node after node: with two per node, those of node 3 start at index
    // 6.
    const double* uv = shape->GetNodeParameters() + parameters * k;
    double point[3];
    double frame[9];
    result = engine->Evaluate(uv[0], parameters > 1 ? uv[1] : 0.0, 0.0, point, frame);
    if (FAILED(result))
      return result;
    VyrMathVector normal(frame[6], frame[7], frame[8]);
    const double length = normal.Norm();
    // A collapsed element thus adds nothing to either side of the system instead of dividing by a
    // length near zero.
    normal = length > kEpsilon ? normal / length : VyrMathVector(0, 0, 0);
    normal.GetCoord(_normals[i]);
    for (int r = 0; r < 3; ++r)
    {
      // Elements count alike whatever their size. Two coplanar ones with normal (0,0,1) give 2 in
      // the matrix and 2 on the right, so the solution is still 1.
      for (int c = 0; c < 3; ++c)
        matrix[r][c] += normal[r] * normal[c];
      rhs[r] += normal[r];
    }
  }
  // The matrix and right-hand side are used up by this call.
  const HRESULT solved = SolveSystem(matrix, rhs, offset);
  if (FAILED(solved))
  {
    if (VyrTrace* print = Print())
    {
      const double largest = std::numeric_limits<double>::max();
      const double* xyz = node ? node->GetCoordinates() : nullptr;
      print->TraPrint("Fail in Node:%f %f %f Offset: %f %f %f\n", xyz ? xyz[0] : largest, xyz ? xyz[1] : largest,
                      xyz ? xyz[2] : largest, offset[0], offset[1], offset[2]);
    }
    return solved;
  }
  return S_OK;
}

// Starts from the current coordinates and leaves the offsets unchanged, so repeated calls add up.
// A negative distance moves the nodes to the other side.
HRESULT VyrQelMeshOffset::Execute(double distance)
{
  if (!_offsets || _numberOfNodes < 1 || !_nodes[0])
    return VYR_FAIL("no offsets or nodes, or the first node is null");
  VyrIQelMesh* mesh = _nodes[0]->GetMesh();
  if (!mesh)
    return VYR_FAIL("the first node has no mesh");
  const double start = VyrQelTimer(1);
  for (int i = 0; i < _numberOfNodes; ++i)
  {
    VyrQelNode* node = _nodes[i];
    if (!node)
      continue;
    const double* xyz = node->GetCoordinates();
    const double moved[3] = {xyz[0] + distance * _offsets[i][0], xyz[1] + distance * _offsets[i][1],
                             xyz[2] + distance * _offsets[i][2]};
    mesh->SetCoordinates(node, moved);
  }
  // Every element around the moved nodes is told once.
  VyrQelWorkAccess work(mesh, VyrQelElementWork);
  work.InitializeAsInt(0);
  // Runs after the last node has moved, so no element is told while some of its listed nodes are
  // still in their old place.
  for (int i = 0; i < _numberOfNodes && _starts && _linkedElements; ++i)
    for (int e = _starts[i]; e < _starts[i + 1]; ++e)
    {
      VyrQelElement* element = _linkedElements[e];
      if (!element || work.GetWork(element) != 0)
        continue;
      work.SetWork(element, 1);
      mesh->NodesMoved(element);
    }
  if (VyrTrace* perfo = VyrQelTraceServices::_Perfo; perfo && perfo->IsActive())
    perfo->TraPrint("Cpu Execute Offset %f \n", VyrQelTimer(1) - start);
  return S_OK;
}
