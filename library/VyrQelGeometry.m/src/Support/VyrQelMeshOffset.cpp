// Offset vectors of mesh nodes: the node list, the rank-revealing solve of a node's normal system, and
// the access to the offsets.
#include "VyrQelMeshOffset.h"

#include "VyrMathVector.h"
#include "VyrQelGeometricalEngine.h"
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
constexpr double kRankTolerance = 1e-5;
constexpr double kLongestOffset = 10.0;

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

void VyrQelMeshOffset::DiscardOffsets()
{
  delete[] _offsets;
  _offsets = nullptr;
  _nbFail = 0;
}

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

void VyrQelMeshOffset::SetListOfElements(int count, VyrQelElement** elements)
{
  std::vector<VyrQelNode*> nodes;
  if (count > 0 && elements)
    VyrQelMeshModelServices::GetNodesOfElements(std::span<VyrQelElement* const>(elements, static_cast<std::size_t>(count)),
                                                nodes);
  SetListOfNodes(static_cast<int>(nodes.size()), nodes.data());
}

HRESULT VyrQelMeshOffset::SolveSystem(double matrix[3][3], double rhs[3], double* solution)
{
  // Rows that add nothing to the rank are removed; the rows below move up with their right-hand sides.
  int rank = 0;
  int rows = 3;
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
    x = (rhs[0] / row0.SquareNorm()) * row0;
  }
  else if (rank == 2)
  {
    const VyrMathVector row0(matrix[0]);
    const VyrMathVector row1(matrix[1]);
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
  x.GetCoord(solution);
  if (x.Norm() > kLongestOffset)
  {
    if (VyrTrace* print = Print())
      print->TraPrint("Determinant: %f Rang: %d Norme: %f \n", Determinant(matrix), rank, x.Norm());
    return E_FAIL;
  }
  return S_OK;
}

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

void VyrQelMeshOffset::GetOffset(int& count, const double (*&offsets)[3]) const
{
  count = _numberOfNodes;
  offsets = _offsets;
}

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
