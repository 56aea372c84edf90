// A chain of CAD edges: its edges, paths and orientations, its length, its tessellated curve and the
// places where its tangent turns.
#include "VyrQelGeomWire.h"

#include "VyrCell.h"
#include "VyrCrvParam.h"
#include "VyrCurve.h"
#include "VyrEdge.h"
#include "VyrGeoFactory.h"
#include "VyrMathVector.h"
#include "VyrQelPath.h"
#include "VyrQelTessCurve.h"
#include "VyrQelTessellationServices.h"
#include "VyrQelWdnServices.h"
#include "VyrSoftwareConfiguration.h"
#include "VyrVertex.h"

#include <cmath>
#include <vector>

namespace
{
constexpr double kLongEdgeSteps = 50000.0;  // an edge longer than this many sags is cut to its length / this
constexpr double kAboveResolution = 1.01;   // a sag below the resolution is raised just above it
constexpr double kStepInSags = 5.0;         // the longest segment of an edge's polyline

// Both vertices are required because the tangents are taken at the parameters of the edge's two
// ends.
bool Usable(VyrCell* cell)
{
  if (!cell || cell->GetDimension() != 1)
    return false;
  auto* edge = static_cast<VyrEdge*>(cell);
  return edge->GetVertex(0) && edge->GetVertex(1);
}

// The polyline of one edge in the frame of its path, or null.
HRESULT ComputeEdgeTessellation(VyrEdge* edge, VyrQelPath* path, double sag, VyrSoftwareConfiguration* configuration,
                                VyrQelTessCurve*& curve)
{
  // Cleared first, so that a null curve tells the caller of a failure whatever the exit taken.
  curve = nullptr;
  VyrGeoFactory* factory = edge->GetFactory();
  if (!factory)
    return E_UNEXPECTED;
  const double resolution = factory->GetResolution(0);
  const double length = VyrQelWdnServices::GetLength(edge, configuration);
  // Bounds the work on long edges. With a length of 1000 and a sag of 0.01 the limit is 500, so
  // the sag is widened to 1000 / 50000 = 0.02.
  double used = length > kLongEdgeSteps * sag ? length / kLongEdgeSteps : sag;
  // Applied after the widening, so it has the last word: a resolution of 0.001 turns a sag of
  // 0.0002 into 0.00101.
  if (resolution > used)
    used = kAboveResolution * resolution;
  int count = 0;
  double* points = nullptr;
  if (FAILED(VyrQelTessellationServices::ComputeEdgeTessellation(edge, used, kStepInSags * used,
                                                                 path ? &path->GetTransformation() : nullptr, count,
                                                                 points)))
    return VYR_FAIL("the edge could not be tessellated");
  // The curve copies the points into its own buffer, so the array can be freed right after. The
  // caller has to release the curve.
  curve = new VyrQelTessCurve(count, points, 1, nullptr);
  delete[] points;
  return S_OK;
}

// The unit tangent of an edge's curve at a parameter, along the edge; false when it has no length.
bool TangentAlongEdge(VyrEdge* edge, const VyrCrvParam& parameter, VyrMathVector& tangent)
{
  short sense = 1;
  VyrCurve* curve = edge->GetCurve(&sense);
  if (!curve)
    return false;
  VyrMathVector derivative;
  curve->EvalFirstDerivative(VyrCrvParam(parameter.GetParam(), curve), derivative);
  const double norm = derivative.Norm();
  // Written as a negation so that a norm that is not a number is refused too, before the division.
  if (!(norm > 0.0))
    return false;
  tangent = derivative / norm;
  // A negative sense means the curve runs against its edge, so the derivative is turned to follow
  // the edge.
  if (sense < 0)
    tangent = -1.0 * tangent;
  return true;
}
}  // namespace

VyrQelGeomWire::VyrQelGeomWire() = default;

VyrQelGeomWire::~VyrQelGeomWire()
{
  Remove();
}

int VyrQelGeomWire::AddRef()
{
  return ++_references;
}

// The object deletes itself with its last reference; the caller must not touch it after a return
// of 0.
int VyrQelGeomWire::Release()
{
  if (--_references <= 0)
  {
    delete this;
    return 0;
  }
  return _references;
}

// The cached curve is dropped with the cells it was made from, so GetCurve rebuilds it after the
// next Initialize.
void VyrQelGeomWire::Remove()
{
  for (int i = 1; i <= _cells.Size(); ++i)
    if (_cells[i])
      _cells[i]->Release();
  _cells.RemoveAll();
  _supports.RemoveAll();
  _orientations.RemoveAll();
  if (_curve)
    _curve->Release();
  _curve = nullptr;
  if (_configuration)
    _configuration->Release();
  _configuration = nullptr;
  _loop = 0;
}

// Takes a reference on each edge kept, none on the paths. This wire is emptied before the
// arguments are read, so the lists passed in must not be its own; Copy works on copies for that
// reason.
HRESULT VyrQelGeomWire::Initialize(VyrListPtrVyrCell& edges, VyrQelListOfPath& paths, VyrRawCollint& orientations,
                                   int loop, VyrSoftwareConfiguration* configuration)
{
  Remove();
  if (edges.Size() != paths.Size() || edges.Size() != orientations.Size())
    return E_INVALIDARG;
  for (int i = 1; i <= edges.Size(); ++i)
  {
    VyrCell* cell = edges[i];
    const int orientation = orientations[i];
    // An entry is dropped from all three lists together, which keeps cell, path and orientation at
    // the same index.
    if (!cell || cell->GetDimension() != 1 || !paths[i] || (orientation != 1 && orientation != -1))
      continue;
    cell->AddRef();
    _cells.Append(cell);
    _supports.Append(paths[i]);
    _orientations.Append(orientation);
  }
  _loop = loop;
  if (configuration)
    configuration->AddRef();
  else
    configuration = new VyrSoftwareConfiguration();
  _configuration = configuration;
  return S_OK;
}

// The copy shares the edges through new references, gets a new configuration and builds its own
// tessellated curve when asked. A wire copied onto itself is left as it is.
HRESULT VyrQelGeomWire::Copy(VyrQelGeomWire* other)
{
  if (!other)
    return E_FAIL;
  if (other == this)
    return S_OK;
  // The other wire's lists are copied first: Initialize empties this wire's own.
  VyrListPtrVyrCell cells = other->_cells;
  VyrQelListOfPath supports = other->_supports;
  VyrRawCollint orientations = other->_orientations;
  return Initialize(cells, supports, orientations, other->_loop, nullptr);
}

int VyrQelGeomWire::GetNumberOfEdges() const
{
  return _cells.Size();
}

double VyrQelGeomWire::GetLength() const
{
  double length = 0.0;
  for (int i = 1; i <= _cells.Size(); ++i)
    if (_cells[i] && _cells[i]->GetDimension() == 1)
      length += VyrQelWdnServices::GetLength(static_cast<VyrEdge*>(_cells[i]), _configuration);
  return length;
}

// The first curve built is kept and returned by later calls whatever sag they ask for, until
// Remove. The wire owns it, so a caller that keeps it needs its own reference.
VyrQelTessCurve* VyrQelGeomWire::GetCurve(double sag)
{
  if (_curve)
    return _curve;
  const int count = _cells.Size();
  if (count == 0)
    return nullptr;
  std::vector<VyrQelTessCurve*> curves;
  std::vector<int> orientations;
  bool complete = true;
  for (int i = 1; i <= count && complete; ++i)
  {
    VyrQelTessCurve* curve = nullptr;
    // The result code is not needed here: a failure leaves the curve null, which is tested next.
    if (_cells[i]->GetDimension() == 1)
      ComputeEdgeTessellation(static_cast<VyrEdge*>(_cells[i]), _supports[i], sag, _configuration, curve);
    if (!curve)
      complete = false;
    else
    {
      curves.push_back(curve);
      orientations.push_back(_orientations[i]);
    }
  }
  if (complete)
  {
    // Built only when no edge failed, so that the points do not jump over a missing edge. Pieces
    // with orientation -1 are read backwards.
    _curve = new VyrQelTessCurve(count, curves.data(), orientations.data());
    if (_loop && !_curve->IsClose())
      _curve->SetClose();
  }
  // The joined curve has its own copy of the points, so the pieces are released whether or not it
  // was built.
  for (VyrQelTessCurve* curve : curves)
    curve->Release();
  return _curve;
}

// Reports the distance along the wire of the joints between successive usable edges where the
// direction turns by more than the angle, in radians.
HRESULT VyrQelGeomWire::GetTangencyDiscontinuities(double angle, double minLength, VyrRawColldouble& abscissas)
{
  abscissas.RemoveAll();
  // A larger turn has a smaller cosine. For an angle of 0.1 the threshold is about 0.995, and a
  // right-angled corner, with a product of 0, falls below it.
  const double threshold = std::cos(angle);
  double running = 0.0;
  int previous = 0;
  double previousLength = 0.0;
  for (int i = 1; i <= _cells.Size(); ++i)
  {
    if (!Usable(_cells[i]))
      continue;
    auto* edge = static_cast<VyrEdge*>(_cells[i]);
    const double length = VyrQelWdnServices::GetLength(edge, _configuration);
    // Both edges at the joint must reach the minimum length. A short edge still becomes the
    // previous one and still adds its length, so later distances stay right.
    if (previous > 0 && previousLength >= minLength && length >= minLength)
    {
      auto* before = static_cast<VyrEdge*>(_cells[previous]);
      VyrCrvParam low;
      VyrCrvParam high;
      edge->GetVertex(0, &low);
      edge->GetVertex(1, &high);
      VyrCrvParam beforeLow;
      VyrCrvParam beforeHigh;
      before->GetVertex(0, &beforeLow);
      before->GetVertex(1, &beforeHigh);
      const int orientation = _orientations[i];
      const int beforeOrientation = _orientations[previous];
      VyrMathVector tangent;
      VyrMathVector beforeTangent;
      // The tangents are taken on the two sides of the joint: where the chain enters this edge and
      // where it leaves the one before. A reversed edge is entered at its high parameter.
      if (TangentAlongEdge(edge, orientation == 1 ? low : high, tangent) &&
          TangentAlongEdge(before, beforeOrientation == 1 ? beforeHigh : beforeLow, beforeTangent))
      {
        // Both tangents follow their edges, not the chain. If just one of the edges is reversed, a
        // smooth joint gives -1, and the change of sign makes it 1.
        const double turn = (beforeTangent * tangent) * (orientation == beforeOrientation ? 1.0 : -1.0);
        // The running length does not include this edge yet, so it is the position of the joint:
        // after edges of 2 and 3 it is 5.
        if (turn < threshold)
          abscissas.Append(running);
      }
    }
    previous = i;
    previousLength = length;
    running += length;
  }
  return S_OK;
}

// Looks for an equal edge with an equal path at any position in the other wire, so the order of
// the edges does not matter. Orientations and the loop flag are not compared.
bool VyrQelGeomWire::IsEqual(VyrQelGeomWire* other) const
{
  if (!other || other->_cells.Size() != _cells.Size())
    return false;
  for (int i = 1; i <= _cells.Size(); ++i)
  {
    if (!_supports[i])
      continue;
    bool partner = false;
    for (int j = 1; j <= other->_cells.Size() && !partner; ++j)
      partner = _cells[i] && _cells[i]->IsEqual(other->_cells[j]) && other->_supports[j] &&
                _supports[i]->IsEqual(other->_supports[j]);
    if (!partner)
      return false;
  }
  return true;
}
