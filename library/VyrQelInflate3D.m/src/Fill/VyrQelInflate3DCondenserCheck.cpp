// The check of the solids around the condensed nodes, once the layer elements exist, and the report
// of the nodes around which they came out poor.
#include "VyrTrace.h"
#include "VyrQelInflate3DCondenser.h"

#include "VyrIQelMeshPart.h"
#include "VyrMathBox.h"
#include "VyrMathPoint.h"
#include "VyrMathVector.h"
#include "VyrQelErrorServices.h"
#include "VyrQelGeomError.h"
#include "VyrQelHashPTab.h"
#include "VyrQelInflate3DFillGeometry.h"
#include "VyrQelInflate3DJunction.h"
#include "VyrQelInflate3DJunctionSide.h"
#include "VyrQelInflate3DOffset.h"
#include "VyrQelInflate3DServicesAccess.h"
#include "VyrQelInflate3DTopology.h"
#include "VyrQelStFace.h"
#include "VyrQelStListOfObjects.h"
#include "VyrQelStNode.h"
#include "VyrQelStudioBase.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace
{
using namespace VyrQelInflate3DFillGeometry;

// Applied to the scalar product of unit normals, so smaller values mean larger angles.
constexpr double kFlatCosine = 0.5;           // corners of a quadrangle more than 60 degrees apart: not flat
constexpr double kSmallestModelSize = 1e-6;   // a box diagonal not above it is no size
constexpr double kFallbackErrorSize = 5.0;    // when neither the box nor the topology gives a size
constexpr double kErrorSizeFactor = 5.0;      // of the spread of the reported points
constexpr int kVariableThicknessError = 11;
constexpr int kUniformThicknessError = 12;
constexpr int kPoorQualityErrorType = 1;
constexpr const char* kKeyPrefix = "InflateERR_";
constexpr const char* kCatalog = "VyrQelMeshersError";

// Takes its argument by value, so normalising does not alter the vector of the caller.
VyrMathVector Unit(VyrMathVector v)
{
  v.Normalize();
  return v;
}
}  // namespace

// Examines the top and bottom layer nodes of the junction sides and gathers those with distorted
// faces or inverted solids. It needs the layer elements to exist already. Poor elements do not
// make it fail: they are passed on to ReportPoorQuality.
HRESULT VyrQelInflate3DCondenser::CheckCondensedNodes(VyrQelInflate3DOffset* offset)
{
  if (!_topology)
    return E_UNEXPECTED;
  _offset = offset;
  if (!_offset)
    return E_INVALIDARG;
  // Only sizes the tables: 30 chain nodes give 150 entries for visited and valid and 60 for
  // invalid.
  int total = 0;
  for (const auto& junction : _topology->GetEdges())
    if (junction)
      total += static_cast<int>(junction->GetNodes().size());
  if (total == 0)
    return S_OK;
  total = std::max(total, 1);
  VyrQelHashPTab visited(5 * total);
  VyrQelHashPTab valid(5 * total);
  VyrQelHashPTab invalid(2 * total);
  std::vector<VyrQelStNode*> bad;
  bad.reserve(2 * total);

  auto examine = [&](VyrQelStNode* node) {
    // A merged layer node is reached from both of its sides; the table makes sure that it is
    // tested and reported once.
    if (!node || visited.IsIn(node))
      return;
    visited.Insert(node);
    VyrQelStListOfObjects faces(16);
    node->GetLinkedFaces(faces, nullptr);
    // The solids are looked at only if the faces pass, so an element beside a distorted face may
    // remain unclassified until another node reaches it.
    if (!IsFaceSetFlat(faces) || !AreElementsValid(faces, valid, invalid))
      bad.push_back(node);
  };
  for (const auto& junction : _topology->GetEdges())
  {
    if (!junction)
      continue;
    for (const auto& side : junction->GetSides())
    {
      if (!side)
        continue;
      for (VyrQelStNode* node : side->GetNodes())
        examine(_offset->GetTopNode(node));
      for (VyrQelStNode* node : side->GetNodes())
        examine(_offset->GetBottomNode(node));
    }
  }
  return bad.empty() ? S_OK : ReportPoorQuality(bad);
}

// Compares the normals at the four corners of each four-node face. Faces with another node count,
// or with unknown coordinates, are passed over and do not count against the node.
bool VyrQelInflate3DCondenser::IsFaceSetFlat(const VyrQelStListOfObjects& faces)
{
  for (VyrQelStObject* face : faces)
  {
    VyrQelStListOfObjects nodes(4);
    if (!face || FAILED(face->GetComposition(nodes)) || nodes.GetNumberOf() != 4)
      continue;
    VyrMathPoint q[4];
    bool known = true;
    for (int k = 0; k < 4; ++k)
      known = known && PointOf(static_cast<VyrQelStNode*>(nodes[k]), q[k]);
    if (!known)
      continue;
    // Each normal is the cross product of the two edges at its corner, taken in the same turning
    // sense. On a plane convex quadrangle the four agree and their products are 1; a re-entrant
    // corner reverses its normal and gives -1.
    const VyrMathVector normals[4] = {Unit((q[0] - q[3]) ^ (q[0] - q[1])), Unit((q[1] - q[0]) ^ (q[1] - q[2])),
                                      Unit((q[2] - q[1]) ^ (q[2] - q[3])), Unit((q[3] - q[2]) ^ (q[3] - q[0]))};
    for (int i = 0; i < 4; ++i)
      for (int j = i + 1; j < 4; ++j)
        if (normals[i] * normals[j] < kFlatCosine)
          return false;
  }
  return true;
}

// Tests the solids resting on the faces and stops at the first bad one. The two tables are shared
// by the nodes of one check, so a solid that touches several nodes is computed once.
bool VyrQelInflate3DCondenser::AreElementsValid(const VyrQelStListOfObjects& faces, VyrQelHashPTab& valid,
                                                VyrQelHashPTab& invalid)
{
  for (VyrQelStObject* face : faces)
  {
    if (!face)
      continue;
    for (VyrQelStObject* element : VyrQelInflate3DServicesAccess::SonsOf<VyrQelStObject>(face))
    {
      if (valid.IsIn(element))
        continue;
      if (invalid.IsIn(element))
        return false;
      if (!IsElementValid(element))
      {
        invalid.Insert(element);
        return false;
      }
      valid.Insert(element);
    }
  }
  return true;
}

// Hexahedra are tested at two opposite corners and wedges at one. Elements with other node counts,
// or whose nodes cannot be read, pass as valid.
bool VyrQelInflate3DCondenser::IsElementValid(VyrQelStObject* element)
{
  VyrQelStListOfObjects nodes(8);
  if (!element || FAILED(element->GetComposition(nodes)))
    return true;
  auto h = [&](int k) { return static_cast<VyrQelStNode*>(nodes[k]); };
  switch (nodes.GetNumberOf())
  {
  case 8:
    // The neighbours of corner 2 are listed as 1, 6, 3 to keep the sign: on a unit cube both
    // corners give a positive volume.
    return IsPositiveCorner(h(0), h(1), h(3), h(4)) && IsPositiveCorner(h(2), h(1), h(6), h(3));
  case 6:
    return IsPositiveCorner(h(0), h(1), h(2), h(3));
  default:
    return true;
  }
}

// A flat corner with volume 0 is refused, but one whose volume cannot be computed is accepted.
bool VyrQelInflate3DCondenser::IsPositiveCorner(VyrQelStNode* a, VyrQelStNode* b, VyrQelStNode* c,
                                                VyrQelStNode* d)
{
  bool known = false;
  const double volume = CornerVolume(a, b, c, d, known);
  return !known || volume > 0.0;
}

// Creates one error for the whole set of nodes, with a display size fitted to the model and to the
// extent of the points.
HRESULT VyrQelInflate3DCondenser::ReportPoorQuality(const std::vector<VyrQelStNode*>& nodes)
{
  if (nodes.empty())
    return S_OK;
  std::vector<VyrMathPoint> points;
  points.reserve(nodes.size());
  double spread = 0.0;  // the largest squared distance from the first bad node
  for (VyrQelStNode* node : nodes)
  {
    VyrMathPoint p;
    if (!PointOf(node, p))
      continue;
    if (!points.empty())
      spread = std::max(spread, (p - points.front()).SquareNorm());
    points.push_back(p);
  }

  // The size comes from the model box, then from the topology if the box is too small, and finally
  // from the fixed fallback.
  double size = 0.0;
  VyrMathBox box;
  if (_studio && SUCCEEDED(_studio->ComputeBox(box)) && !box.IsEmpty())
    size = box.GetDiagonal();
  if (size <= kSmallestModelSize && _topology && _topology->GetVertices().size() >= 2)
    size = _topology->GetCharacteristicLength();
  if (size <= 0.0)
    size = kFallbackErrorSize;
  // Limits the size for points close together: a spread of 0.04 is a distance of 0.2, so the size
  // is at most 1. A single point has no spread and keeps the model size.
  if (spread > 0.0)
    size = std::min(size, kErrorSizeFactor * std::sqrt(spread));

  auto* error = new (std::nothrow)
      VyrQelGeomError(_variableThickness ? kVariableThicknessError : kUniformThicknessError, kKeyPrefix, kCatalog,
                      kPoorQualityErrorType, size, points);
  if (!error)
    return E_FAIL;
  VyrError* errors[1] = {error};
  VyrQelErrorServices::CreateErrors("", _part, 1, errors, 0);
  // Gives up the reference held here, once the error has been handed over.
  error->Release();
  if (VyrQelTraceServices::_MshRef && VyrQelTraceServices::_MshRef->IsActive())
    VyrQelTraceServices::_MshRef->TraPrint("Poor quality elements were detected at %d condensed nodes\n",
                                           static_cast<int>(nodes.size()));
  return S_OK;
}
