// What the full associativity needs to tell which CAD faces, edges and vertices an exported
// element covers. Each edge partition around a partition gets the curve to test the element's
// sides against: its own curve where the partition lies on one tess face, otherwise a copy located
// on the partition's support, moved a little into the partition when the edge runs inside a tess
// face, so that the sides on it are seen from the partition's side. A flag marks the edges whose
// sides touch a boundary of the partition that is no boundary of its geometry (seams and offsets).
#include "VyrQelStFullAssociativityServices.h"

#include "VyrIQelStPartition.h"
#include "VyrQel2DPointOnSupport.h"
#include "VyrQelExtIStPartition1D.h"
#include "VyrQelFullAssociativity.h"
#include "VyrQelMapPtrToInt.h"
#include "VyrQelMapPtrToPtr.h"
#include "VyrQelStEdge.h"
#include "VyrQelStListOfObjects.h"
#include "VyrQelStNode.h"
#include "VyrQelTessCurve.h"
#include "VyrQelTessSurface.h"

#include <algorithm>
#include <vector>

namespace
{
constexpr double kOffsetRatio = 0.001;  // of the tolerance, into the partition
constexpr int kMaxCorners = 4;
constexpr int kMaxPoints = 8;
constexpr int kSideFlag = 0x1;    // the side lies on a flagged curve
constexpr int kCornerFlag = 0x2;  // the corner touches a flagged curve

VyrQelTessCurve* CurveOf(VyrIQelStPartition* partition)
{
  auto* edge = partition ? dynamic_cast<VyrQelExtIStPartition1D*>(partition->GetImpl()) : nullptr;
  return edge ? edge->GetCurve() : nullptr;
}

// The tess faces under a partition's geometry, sorted and without duplicates.
std::vector<const VyrQelTessFace*> TessFacesOf(VyrIQelStPartition* partition)
{
  std::vector<const VyrQelTessFace*> faces;
  auto* surface = dynamic_cast<VyrQelTessSurface*>(partition->GetGeometry());
  int count = 0;
  VyrQelTessFace** table = nullptr;
  if (surface && SUCCEEDED(surface->GetTessFaces(count, table)) && table)
    faces.assign(table, table + count);
  std::sort(faces.begin(), faces.end());
  faces.erase(std::unique(faces.begin(), faces.end()), faces.end());
  return faces;
}

enum class EdgeKind
{
  Plain,   // between two geometries, or a free edge
  Seam,    // the same face partition on both sides
  Inside,  // between two face partitions over a common tess face
};

EdgeKind KindOf(VyrIQelStPartition* edge)
{
  unsigned int n = 0;
  VyrIQelStPartition** sons = edge->GetSons(n);
  if (n != 2 || !sons || !sons[0] || !sons[1] || sons[0]->GetDimension() != 2 || sons[1]->GetDimension() != 2)
    return EdgeKind::Plain;
  if (sons[0] == sons[1])
    return EdgeKind::Seam;
  const std::vector<const VyrQelTessFace*> first = TessFacesOf(sons[0]);
  const std::vector<const VyrQelTessFace*> second = TessFacesOf(sons[1]);
  std::vector<const VyrQelTessFace*> common;
  std::set_intersection(first.begin(), first.end(), second.begin(), second.end(), std::back_inserter(common));
  return common.empty() ? EdgeKind::Plain : EdgeKind::Inside;
}

bool IsFlagged(const VyrQelMapPtrToInt& flags, const VyrIQelStPartition* partition)
{
  int flag = 0;
  return flags.Lookup(const_cast<VyrIQelStPartition*>(partition), flag) >= 0 && (flag & kSideFlag);
}

// Whether the partition of a corner node lies on a flagged curve.
bool TouchesFlagged(const VyrQelMapPtrToInt& flags, VyrQelStObject* node)
{
  VyrIQelStPartition* partition = node->GetPartition();
  if (!partition)
    return false;
  switch (partition->GetDimension())
  {
    case 0:
    {
      unsigned int n = 0;
      VyrIQelStPartition** sons = partition->GetSons(n);
      for (unsigned int i = 0; sons && i < n; ++i)
        if (sons[i] && sons[i]->GetDimension() == 1 && IsFlagged(flags, sons[i]))
          return true;
      return false;
    }
    case 1:
      return IsFlagged(flags, partition);
    default:
      return false;
  }
}
}  // namespace

HRESULT VyrQelStFullAssociativityServices::ComputePartitionCurve(VyrIQelStPartition* partition,
                                                                 VyrQelPointOnSupport* point, double tolerance,
                                                                 VyrQelMapPtrToPtr& curves, VyrQelMapPtrToInt& flags)
{
  if (!partition)
    return E_INVALIDARG;
  switch (partition->GetDimension())
  {
    case 1:
      if (!curves.IsIn(partition))
        if (VyrQelTessCurve* curve = CurveOf(partition))
        {
          curve->AddRef();
          curves.Add(partition, curve);
        }
      if (!flags.IsIn(partition))
        flags.Add(partition, 0);
      return S_OK;
    case 2:
      break;
    default:
      return S_OK;
  }

  unsigned int n = 0;
  VyrIQelStPartition** fathers = partition->GetFathers(n);
  if (!fathers || n == 0)
    return VYR_FAIL("the partition has no bounding partitions");

  // On a single tess face the edges' own curves bound the geometry as they are.
  if (TessFacesOf(partition).size() == 1)
  {
    for (unsigned int i = 0; i < n; ++i)
    {
      VyrIQelStPartition* edge = fathers[i];
      if (!edge || edge->GetDimension() != 1 || curves.IsIn(edge))
        continue;
      if (VyrQelTessCurve* curve = CurveOf(edge))
      {
        curve->AddRef();
        curves.Add(edge, curve);
        if (!flags.IsIn(edge))
          flags.Add(edge, 0);
      }
    }
    return S_OK;
  }

  auto* located = dynamic_cast<VyrQel2DPointOnSupport*>(point);
  if (!located)
    return E_INVALIDARG;
  for (unsigned int i = 0; i < n; ++i)
  {
    VyrIQelStPartition* edge = fathers[i];
    if (!edge || edge->GetDimension() != 1 || curves.IsIn(edge))
      continue;
    VyrQelTessCurve* curve = CurveOf(edge);
    if (!curve)
      continue;
    const EdgeKind kind = KindOf(edge);
    VyrQelTessCurve* copy =
      kind == EdgeKind::Inside
        ? new VyrQelTessCurve(located, curve, partition->GetFatherOrientation(i), kOffsetRatio * tolerance)
        : new VyrQelTessCurve(located, curve);
    curves.Add(edge, copy);
    if (!flags.IsIn(edge))
      flags.Add(edge, kind == EdgeKind::Plain ? 0 : kSideFlag);
  }
  return S_OK;
}

HRESULT VyrQelStFullAssociativityServices::SetObject(VyrQelFullAssociativity& associativity, VyrQelStObject* element,
                                                     VyrQelMapPtrToPtr& curves, VyrQelMapPtrToInt& flags,
                                                     int& nbCorners, VyrQelPointOnSupport* corners[4])
{
  nbCorners = 0;
  std::fill_n(corners, kMaxCorners, nullptr);
  if (!element)
    return E_INVALIDARG;

  VyrQelStListOfObjects nodes;
  VYR_TRY(element->GetComposition(nodes));
  const int n = nodes.GetNumberOf();
  // The associativity takes four sides and eight points.
  if (n == 0 || n > kMaxCorners)
    return E_INVALIDARG;

  int sideFlags[kMaxCorners] = {};
  VyrQelTessCurve* sideCurves[kMaxCorners] = {};
  std::vector<VyrQelStObject*> points(nodes.begin(), nodes.end());
  if (n > 1)
  {
    const int sides = n == 2 ? 1 : n;
    for (int k = 0; k < sides; ++k)
    {
      VyrQelStObject* ends[2] = {nodes[k], nodes[(k + 1) % n]};
      VyrQelStEdge* edge = VyrQelStEdge::Find(2, ends, nullptr);
      if (!edge)
        continue;
      if (VyrQelStObject* middle = edge->GetInter())
        points.push_back(middle);
      VyrIQelStPartition* partition = edge->GetSupportDimension() == 1 ? edge->GetPartition() : nullptr;
      void* curve = nullptr;
      int flag = 0;
      if (partition && curves.Lookup(partition, curve) >= 0 && curve && flags.Lookup(partition, flag) >= 0)
      {
        sideFlags[k] = flag;
        sideCurves[k] = static_cast<VyrQelTessCurve*>(curve);
      }
    }
    for (int j = 0; j < n; ++j)
    {
      const int before = j == 0 ? n - 1 : j - 1;
      if ((sideFlags[j] & kSideFlag) || (sideFlags[before] & kSideFlag) || TouchesFlagged(flags, nodes[j]))
        sideFlags[j] |= kCornerFlag;
    }
  }

  VyrQelPointOnSupport* positions[kMaxPoints] = {};
  const int nbPoints = std::min(static_cast<int>(points.size()), kMaxPoints);
  for (int i = 0; i < nbPoints; ++i)
    positions[i] = static_cast<VyrQelStNode*>(points[static_cast<std::size_t>(i)])->GetPosition();
  std::copy_n(positions, n, corners);
  VYR_TRY(associativity.SetObject(nbPoints, positions, sideCurves, sideFlags));
  nbCorners = n;
  return S_OK;
}
