/*
 * Answers measuring and topology questions about bodies, faces and edges, mostly by handing their
 * kernel shapes to the geometry library, and holds the software configuration shared by the
 * process. That configuration sits in one static handle reached under a lock. Edge lengths and
 * face areas are kept on the entity after the first request. Measures returned as a double use
 * -1.0 for failure, except the box size, which uses 0.0; the others report through a status and
 * output arguments. Cell lists count from 1.
 */
#include "VyrQelWdnServices.h"

#include "VyrBody.h"
#include "VyrCellShape.h"
#include "VyrCurve.h"
#include "VyrDomain.h"
#include "VyrEdge.h"
#include "VyrFace.h"
#include "VyrCrvLimits.h"
#include "VyrMathBox.h"
#include "VyrMathLine.h"
#include "VyrMathPoint.h"
#include "VyrPvqTopTools.h"
#include "VyrSoftwareConfiguration.h"
#include "VyrVolume.h"

#include <BRepAdaptor_Curve.hxx>
#include <BRepAdaptor_Surface.hxx>
#include <BRepLProp_SLProps.hxx>
#include <BRepTools.hxx>
#include <BRepTopAdaptor_FClass2d.hxx>
#include <BRep_Tool.hxx>
#include <BRepGProp.hxx>
#include <BRepLib.hxx>
#include <GCPnts_AbscissaPoint.hxx>
#include <GProp_GProps.hxx>
#include <Standard_Failure.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <gp_Pnt2d.hxx>
#include <Precision.hxx>
#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <mutex>

namespace
{
// Guards the handle that Current() returns, both its creation and its replacement.
std::mutex currentLock;

// Does not lock by itself: the caller must hold currentLock for as long as it uses the reference.
// A default configuration is made whenever the handle is empty.
VyrSoftwareConfiguration_var& Current()
{
  static VyrSoftwareConfiguration_var current;
  if (!current)
    current.Attach(new VyrSoftwareConfiguration());
  return current;
}
}  // namespace

VyrSoftwareConfiguration* VyrQelWdnServices::GetSoftwareConfiguration()
{
  const std::lock_guard guard(currentLock);
  VyrSoftwareConfiguration* configuration = Current().Get();
  // The reference is added while the lock is held, so that a replacement on another thread cannot
  // drop the object first. The caller has to release it.
  configuration->AddRef();
  return configuration;
}

void VyrQelWdnServices::SetSoftwareConfiguration(VyrSoftwareConfiguration* configuration)
{
  const std::lock_guard guard(currentLock);
  // Null does not leave the process without a configuration: it puts a fresh default in place.
  if (configuration)
    Current() = configuration;
  else
    Current().Attach(new VyrSoftwareConfiguration());
}

HRESULT VyrQelWdnServices::LoadSoftwareConfiguration(const char* path)
{
  if (!path)
    return E_INVALIDARG;
  std::ifstream file(path, std::ios::binary);
  if (!file)
    return E_FAIL;
  // The extra parentheses round the first iterator keep this from being parsed as a function
  // declaration.
  const std::vector<char> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  if (file.bad())
    return E_FAIL;
  VyrSoftwareConfiguration_var loaded;
  loaded.Attach(new VyrSoftwareConfiguration(bytes.data(), bytes.size()));
  SetSoftwareConfiguration(loaded.Get());
  return S_OK;
}

double VyrQelWdnServices::GetLength(const VyrEdge* edge, VyrSoftwareConfiguration*)
{
  if (!edge)
    return -1.0;
  // The shape of an edge never changes: its length is measured once and kept on the edge.
  if (!edge->_lengthKnown)
  {
    // A failure is kept as well: after a kernel exception the edge answers -1.0 from then on,
    // without another attempt.
    double length = -1.0;
    try
    {
      BRepAdaptor_Curve curve(TopoDS::Edge(edge->GetShape().shape));
      length = GCPnts_AbscissaPoint::Length(curve);
    }
    catch (const Standard_Failure&)
    {
      length = -1.0;
    }
    edge->_length = length;
    edge->_lengthKnown = true;
  }
  return edge->_length;
}

HRESULT VyrQelWdnServices::IsInCircle(const VyrEdge* edge, VyrSoftwareConfiguration*, double& diameter)
{
  diameter = -1.0;
  const VyrCurve* curve = edge ? edge->GetCurve() : nullptr;
  if (!curve)
    return E_FAIL;
  double centre[3];
  double axis[3];
  double radius = 0.0;
  // S_FALSE passes a SUCCEEDED test, so a caller must compare with S_OK or look for a diameter of
  // -1.0 to tell that the edge is no circle.
  if (!curve->GetCircle(centre, axis, radius))
    return S_FALSE;
  diameter = 2.0 * radius;
  return S_OK;
}

HRESULT VyrQelWdnServices::GetLineData(const VyrEdge* edge, VyrMathLine& line)
{
  const VyrCurve* curve = edge ? edge->GetCurve() : nullptr;
  if (!curve)
    return E_FAIL;
  // A curved edge has no line to give: its callers must not take the line for its direction.
  if (!curve->IsATypeOf("VyrLine"))
    return E_FAIL;
  // The edge's own ends: the curve of a line runs without bound.
  VyrCrvLimits limits;
  edge->GetLimits(limits);
  VyrMathPoint start;
  VyrMathPoint end;
  curve->EvalPoint(limits.GetLow(), start);
  curve->EvalPoint(limits.GetHigh(), end);
  return line.Set(start, end);
}

double VyrQelWdnServices::GetWetArea(const VyrFace* face, VyrSoftwareConfiguration*)
{
  if (!face)
    return -1.0;
  // The shape of a face never changes: its area is integrated once and kept on the face.
  if (!face->_wetAreaKnown)
  {
    double area = -1.0;
    try
    {
      GProp_GProps properties;
      BRepGProp::SurfaceProperties(face->GetShape().shape, properties);
      area = properties.Mass();
    }
    catch (const Standard_Failure&)
    {
      area = -1.0;
    }
    face->_wetArea = area;
    face->_wetAreaKnown = true;
  }
  return face->_wetArea;
}

double VyrQelWdnServices::GetVolume(const VyrVolume* volume)
{
  if (!volume)
    return -1.0;
  // Unlike length and area, the volume is integrated again on each call.
  try
  {
    GProp_GProps properties;
    BRepGProp::VolumeProperties(volume->GetShape().shape, properties);
    return properties.Mass();
  }
  catch (const Standard_Failure&)
  {
    return -1.0;
  }
}

// Gives the mean, over sample points, of the larger absolute principal curvature. A cylinder of
// radius 5 has principal curvatures 0 and 0.2 in size and gives 0.2; a plane gives 0.
HRESULT VyrQelWdnServices::ComputeFaceCurvature(const VyrFace* face, double& curvature)
{
  curvature = 0.0;
  if (!face)
    return E_FAIL;
  try
  {
    const TopoDS_Face& shape = TopoDS::Face(face->GetShape().shape);
    if (BRep_Tool::Surface(shape).IsNull())
      return E_FAIL;
    const BRepAdaptor_Surface surface(shape);
    double u1 = 0.0, u2 = 0.0, v1 = 0.0, v2 = 0.0;
    BRepTools::UVBounds(shape, u1, u2, v1, v2);
    BRepTopAdaptor_FClass2d inside(shape, Precision::PConfusion());
    // Curvature needs second derivatives, hence the order 2.
    BRepLProp_SLProps properties(surface, 2, Precision::Confusion());
    const auto curvatureAt = [&](double u, double v, double& value) {
      properties.SetParameters(u, v);
      if (!properties.IsCurvatureDefined())
        return false;
      // Absolute values make the result independent of which way the surface normal points.
      value = std::max(std::abs(properties.MaxCurvature()), std::abs(properties.MinCurvature()));
      return true;
    };
    // Cell centres of a regular grid over the parameter box, those inside the trimmed face.
    constexpr int kSamples = 8;
    double sum = 0.0;
    int count = 0;
    for (int i = 0; i < kSamples; ++i)
      for (int j = 0; j < kSamples; ++j)
      {
        // For u from 0 to 16 the samples are 1, 3, 5 and so on to 15: they stay off the border of
        // the box, where a surface may be degenerate.
        const double u = u1 + (i + 0.5) * (u2 - u1) / kSamples;
        const double v = v1 + (j + 0.5) * (v2 - v1) / kSamples;
        double value = 0.0;
        // The inside test comes first, so curvature is computed only for points of the trimmed
        // face.
        if (inside.Perform(gp_Pnt2d(u, v)) == TopAbs_IN && curvatureAt(u, v, value))
        {
          sum += value;
          ++count;
        }
      }
    // A face too narrow for the grid is read at the middle of its box.
    if (count == 0)
    {
      double value = 0.0;
      if (!curvatureAt(0.5 * (u1 + u2), 0.5 * (v1 + v2), value))
        return E_FAIL;
      curvature = value;
      return S_OK;
    }
    curvature = sum / count;
    return S_OK;
  }
  catch (const Standard_Failure&)
  {
    curvature = 0.0;
    return E_FAIL;
  }
}

// A body with domains of dimension 3 and 2 gives lowest 2, highest 3 and domains 2. A body without
// domains succeeds with three zeros.
HRESULT VyrQelWdnServices::GetDimensions(const VyrBody* body, int& lowest, int& highest, int& domains)
{
  lowest = highest = domains = 0;
  if (!body)
    return E_FAIL;
  domains = body->GetNumberOfDomains();
  for (int i = 1; i <= domains; ++i)
  {
    const int dimension = body->GetDomain(i)->GetDimension();
    // The first domain sets the value; the initial 0 would otherwise win every minimum.
    lowest = i == 1 ? dimension : std::min(lowest, dimension);
    highest = std::max(highest, dimension);
  }
  return S_OK;
}

double VyrQelWdnServices::ComputeBoxSize(const VyrBody* body)
{
  if (!body)
    return 0.0;
  VyrMathBox box;
  body->GetBoundingBox(box);
  return box.IsEmpty() ? 0.0 : box.GetDiagonal();
}

// A list with entries replaces the body as the source of the box, yet the body must still be
// given. The size is the whole diagonal, with no factor applied.
HRESULT VyrQelWdnServices::ComputeMeshSizeFromGeometry(const VyrBody* body, double& size, int,
                                                       const VyrListPtrVyrCell* cells)
{
  size = 0.0;
  if (!body)
    return E_FAIL;
  VyrMathBox box;
  if (cells && cells->Size() > 0)
  {
    for (int i = 1; i <= cells->Size(); ++i)
      if (const VyrCell* cell = (*cells)[i])
      {
        VyrMathBox cellBox;
        cell->GetBoundingBox(cellBox);
        box.AddInside(cellBox);
      }
  }
  else
    body->GetBoundingBox(box);
  // Also reached when the list holds nothing but null entries, since the body is not used as a
  // fallback.
  if (box.IsEmpty())
    return E_FAIL;
  size = box.GetDiagonal();
  return S_OK;
}

bool VyrPvqTopTools::IsAWdnExactTopology(const VyrCell* cell) { return cell && cell->GetBody(); }

bool VyrPvqTopTools::IsAWdnExactTopology(const VyrBody* body) { return body != nullptr; }

// Returns 0 when there is no answer (an argument is missing, the edge does not bound both faces,
// or the kernel fails), 1 when the faces meet at a crease and 2 when they are at least tangent
// within the angular tolerance. An edge of a box gives 1.
int VyrPvqTopTools::GetContinuity(const VyrTopData*, const VyrEdge* edge, const VyrFace* face1,
                                  const VyrFace* face2, double angularTolerance)
{
  if (!edge || !face1 || !face2)
    return 0;
  const TopoDS_Shape& edgeShape = edge->GetShape().shape;
  // IsSame ignores orientation, which matters because neighbouring faces usually run along their
  // common edge in opposite directions.
  const auto bounds = [&edgeShape](const VyrFace* face) {
    for (TopExp_Explorer it(face->GetShape().shape, TopAbs_EDGE); it.More(); it.Next())
      if (it.Current().IsSame(edgeShape))
        return true;
    return false;
  };
  if (!bounds(face1) || !bounds(face2))
    return 0;
  try
  {
    const GeomAbs_Shape order =
        BRepLib::ContinuityOfFaces(TopoDS::Edge(edgeShape), TopoDS::Face(face1->GetShape().shape),
                                   TopoDS::Face(face2->GetShape().shape), angularTolerance);
    return order == GeomAbs_C0 ? 1 : 2;
  }
  catch (const Standard_Failure&)
  {
    return 0;
  }
}

// Sorts faces into connected groups, written one after another into grouped, with the length of
// each run in sizes. If of A, B, C, D only A and C share an edge, grouped is A, C, B, D and sizes
// is 2, 1, 1. The two lists must be different objects, because grouped is emptied before faces is
// read.
HRESULT VyrQelWdnServices::GetFaceGroups(const VyrListPtrVyrCell& faces, VyrListPtrVyrCell& grouped,
                                         std::vector<int>& sizes)
{
  grouped.RemoveAll();
  sizes.clear();
  const int count = faces.Size();
  // One extra element lets the 1-based positions index it directly.
  std::vector<bool> taken(static_cast<std::size_t>(count + 1), false);
  for (int seed = 1; seed <= count; ++seed)
  {
    if (taken[static_cast<std::size_t>(seed)] || !faces[seed] || faces[seed]->GetDimension() != 2)
      continue;
    // Flood from the seed over the faces of the list that share an edge.
    const int start = grouped.Size();
    taken[static_cast<std::size_t>(seed)] = true;
    grouped.Append(faces[seed]);
    // The output list is also the queue: faces appended below raise Size(), so the loop reaches
    // them too and ends when a group stops growing.
    for (int next = start + 1; next <= grouped.Size(); ++next)
    {
      VyrListPtrVyrCell edges;
      grouped[next]->GetBorderCells(1, edges);
      for (int i = 1; i <= count; ++i)
      {
        // Null entries and cells that are not faces are left out of the groups altogether.
        if (taken[static_cast<std::size_t>(i)] || !faces[i] || faces[i]->GetDimension() != 2)
          continue;
        VyrListPtrVyrCell others;
        faces[i]->GetBorderCells(1, others);
        bool shared = false;
        // One common edge is enough; faces that touch only at a vertex stay apart.
        for (int e = 1; e <= others.Size() && !shared; ++e)
          shared = edges.Contains(others[e]);
        if (shared)
        {
          taken[static_cast<std::size_t>(i)] = true;
          grouped.Append(faces[i]);
        }
      }
    }
    sizes.push_back(grouped.Size() - start);
  }
  return S_OK;
}

// Collects the edges used by exactly one face of the list, then their vertices. Two squares with a
// common edge have 7 distinct edges; the common one counts 2, so 6 edges and their 6 vertices
// remain. A closed box of six faces gives an empty boundary.
HRESULT VyrQelWdnServices::GetGroupBoundary(const VyrListPtrVyrCell& faces, VyrListPtrVyrCell& boundary)
{
  boundary.RemoveAll();
  VyrListPtrVyrCell edges;
  std::vector<int> uses;
  for (int f = 1; f <= faces.Size(); ++f)
  {
    if (!faces[f] || faces[f]->GetDimension() != 2)
      continue;
    VyrListPtrVyrCell border;
    faces[f]->GetBorderCells(1, border);
    for (int e = 1; e <= border.Size(); ++e)
    {
      // Locate gives a position from 1, or 0 for an edge not met yet; uses runs parallel to edges
      // but counts from 0.
      const int index = edges.Locate(border[e]);
      if (index == 0)
      {
        edges.Append(border[e]);
        uses.push_back(1);
      }
      else
        ++uses[static_cast<std::size_t>(index - 1)];
    }
  }
  for (int e = 1; e <= edges.Size(); ++e)
    if (uses[static_cast<std::size_t>(e - 1)] == 1)
      boundary.Append(edges[e]);
  // Fixed before vertices are appended to the same list, so that the loop visits edges alone.
  const int edgeCount = boundary.Size();
  for (int e = 1; e <= edgeCount; ++e)
  {
    VyrListPtrVyrCell vertices;
    boundary[e]->GetBorderCells(0, vertices);
    for (int v = 1; v <= vertices.Size(); ++v)
      if (!boundary.Contains(vertices[v]))
        boundary.Append(vertices[v]);
  }
  return S_OK;
}
