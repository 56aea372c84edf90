// A group of tess faces as one surface: estimates of its area, direction, box and flatness, and the
// restriction of the support to it.
#include "VyrQelTessSurface.h"

#include "VyrFace.h"
#include "VyrMathBox.h"
#include "VyrQel2DPointOnSupport.h"
#include "VyrQelTessFace.h"
#include "VyrQelTessNode.h"
#include "VyrQelTessSupport.h"
#include "VyrQelTessTriangle.h"
#include "VyrQelTraceServices.h"
#include "VyrSurface.h"
#include "VyrTrace.h"

#include <cmath>
#include <cstdint>

namespace
{
constexpr double kEpsilon = 2.220446049250313e-16;
constexpr int kPlaneType = 0x6090004;
constexpr int kCylinderType = 0x6051005;
}  // namespace

VyrQelTessSurface::VyrQelTessSurface(VyrQelTessSupport* support) : _support(support)
{
  VyrQelTraceServices::RegisterObject(1, this, "VyrQelTessSurface");
}

VyrQelTessSurface::~VyrQelTessSurface()
{
  VyrQelTraceServices::RegisterObject(2, this, "VyrQelTessSurface");
  delete[] _faces;
  _faces = nullptr;
  _support = nullptr;
}

// Copies the pointers into an array the surface owns; the destructor frees that array but no face.
// A null list leaves count null entries, which is why the loops below test an entry before using
// it.
HRESULT VyrQelTessSurface::SetTessFaces(int count, VyrQelTessFace** faces)
{
  // The array only grows. Growing for 4 faces makes room for 5, so a later list of 5 fits without
  // a new allocation.
  if (count > _facesCapacity)
  {
    delete[] _faces;
    _faces = new VyrQelTessFace*[static_cast<std::size_t>(count + 1)]();
    _facesCapacity = count + 1;
  }
  _numberOfFaces = count;
  for (int i = 0; i < count; ++i)
    _faces[i] = faces ? faces[i] : nullptr;
  return S_OK;
}

// Hands out the internal array itself. The caller must not free it, and a later SetTessFaces can
// overwrite or replace it.
HRESULT VyrQelTessSurface::GetTessFaces(int& count, VyrQelTessFace**& faces) const
{
  count = _numberOfFaces;
  faces = _faces;
  return S_OK;
}

int VyrQelTessSurface::GetDimension() const
{
  return 2;
}

HRESULT VyrQelTessSurface::CreatePoint(VyrQelPointOnSupport*& point) const
{
  point = new VyrQel2DPointOnSupport(_support, nullptr);
  return point ? S_OK : E_OUTOFMEMORY;
}

HRESULT VyrQelTessSurface::EstimateCenter(double*)
{
  return E_NOTIMPL;
}

HRESULT VyrQelTessSurface::EstimateLength(double&)
{
  return E_NOTIMPL;
}

// A negative _area means not computed yet; the sum is made once and kept. Null entries add
// nothing, so areas 2 and 3 with a null between them give 5. With no faces and no kept value the
// call fails and leaves area untouched.
HRESULT VyrQelTessSurface::EstimateSurface(double& area)
{
  if (_numberOfFaces == 0 && _area < 0.0)
    return E_FAIL;
  if (_area < 0.0)
  {
    _area = 0.0;
    for (int i = 0; i < _numberOfFaces; ++i)
      if (_faces[i])
        _area += _faces[i]->GetArea();
  }
  area = _area;
  return S_OK;
}

// Adds one unit normal per triangle, so a small triangle weighs as much as a large one. The sum is
// not normalised: two triangles facing (0,0,1) and one facing (1,0,0) give (1,0,2), and opposite
// triangles cancel out.
HRESULT VyrQelTessSurface::EstimateDirection(double direction[3])
{
  if (!_directionComputed)
  {
    VyrMathVector sum;
    for (int i = 0; i < _numberOfFaces; ++i)
    {
      if (!_faces[i])
        continue;
      for (int t = 0; t < _faces[i]->GetNumberOfTriangles(); ++t)
      {
        double n[3];
        _faces[i]->GetTriangles()[t].GetNormal(n);
        VyrMathVector normal(n);
        const double length = normal.Norm();
        // A degenerate triangle has a normal of almost no length; dividing by it would spoil the
        // sum.
        if (length >= kEpsilon)
          sum += normal / length;
      }
    }
    sum.GetCoord(_direction);
    _directionComputed = 1;
  }
  for (int k = 0; k < 3; ++k)
    direction[k] = _direction[k];
  return S_OK;
}

HRESULT VyrQelTessSurface::EstimateBoundingBox(VyrMathBox& box)
{
  // Starting from empty gives S_OK and an empty box when there are no faces. After a failure the
  // box holds just the faces added so far.
  box.SetToEmpty();
  for (int i = 0; i < _numberOfFaces; ++i)
  {
    if (!_faces[i])
      continue;
    VyrMathBox faceBox;
    const HRESULT hr = _faces[i]->GetBox(faceBox);
    if (FAILED(hr))
      return hr;
    // A face without nodes has no box to add.
    if (hr == S_OK)
      box.AddInside(faceBox);
  }
  return S_OK;
}

// Gives 2 when no face fails the plane test, 1 when the triangle normals agree with the first one
// within the tolerance, and 0 otherwise.
HRESULT VyrQelTessSurface::EstimateFlatness(int& flat, double* cosineTolerance, VyrMathBox* box)
{
  flat = 0;
  // The tolerance is a cosine: 0.996 lets a normal lean about 5 degrees from the reference.
  const double tolerance = cosineTolerance ? *cosineTolerance : 0.996;
  if (_flatness >= 0)
  {
    flat = _flatness;
    return S_OK;
  }
  _flatness = 2;
  bool allPlanes = true;
  for (int i = 0; i < _numberOfFaces && allPlanes; ++i)
  {
    VyrFace* face = _faces[i] ? _faces[i]->GetFace(false) : nullptr;
    VyrSurface* surface = face ? face->GetSurface() : nullptr;
    // A missing face or surface cannot prove a plane, so it sends the whole group to the triangle
    // test.
    allPlanes = surface && surface->IsATypeOf(kPlaneType);
  }
  if (!allPlanes)
  {
    _flatness = 1;
    bool haveReference = false;
    VyrMathVector reference;
    for (int i = 0; i < _numberOfFaces && _flatness == 1; ++i)
    {
      if (!_faces[i])
        continue;
      for (int t = 0; t < _faces[i]->GetNumberOfTriangles() && _flatness == 1; ++t)
      {
        const VyrQelTessTriangle& triangle = _faces[i]->GetTriangles()[t];
        if (!triangle.nodes[0] || !triangle.nodes[1] || !triangle.nodes[2])
          continue;
        if (box)
        {
          // One node inside the box is enough for a triangle to count; one that crosses the box
          // with all its nodes outside is passed over.
          bool inside = false;
          for (const VyrQelTessNode* node : triangle.nodes)
            inside = inside || box->IsContaining(node->Position().Data());
          if (!inside)
            continue;
        }
        double n[3];
        triangle.GetNormal(n);
        VyrMathVector normal(n);
        const double length = normal.Norm();
        normal = length >= kEpsilon ? normal / length : VyrMathVector();
        if (!haveReference)
        {
          reference = normal;
          haveReference = true;
        }
        else if (normal * reference < tolerance)
          _flatness = 0;
      }
    }
  }
  flat = _flatness;
  return S_OK;
}

HRESULT VyrQelTessSurface::GetGeometricTolerance(double& tolerance)
{
  tolerance = 0.0;
  if (!_support)
    return E_UNEXPECTED;
  // The support gives the sag squared, so 0.04 there becomes a tolerance of 0.2.
  tolerance = std::sqrt(_support->GetSag2());
  return S_OK;
}

HRESULT VyrQelTessSurface::Activate()
{
  if (_numberOfFaces == 0)
    return S_FALSE;
  if (!_support)
    return E_UNEXPECTED;
  _support->SetCurrentFaces(_numberOfFaces, _faces);
  // Read after the faces are set, so that the stamp matches the state this selection leaves.
  // IsActive then holds until the support reports another state.
  _stamp = _support->GetState();
  return S_OK;
}

HRESULT VyrQelTessSurface::GetLinkedCells(VyrListPtrVyrCell& cells) const
{
  if (_numberOfFaces == 0)
    return S_FALSE;
  for (int i = 0; i < _numberOfFaces; ++i)
    if (_faces[i] && _faces[i]->GetFace(false))
      cells.Append(_faces[i]->GetFace(false));
  return S_OK;
}

HRESULT VyrQelTessSurface::GetGeometries(VyrQelPointOnSupport*, VyrQelListOfPath&, VyrListPtrVyrCell&) const
{
  return E_NOTIMPL;
}

void VyrQelTessSurface::Dump()
{
  VyrTrace* print = VyrQelTraceServices::_Print;
  if (!print || !print->IsActive())
    return;
  double area = 0.0;
  EstimateSurface(area);
  // The object is named by the low bits of its address, in hexadecimal.
  const auto name = static_cast<unsigned int>(reinterpret_cast<std::uintptr_t>(this));
  print->TraPrint("Dump TessSurface:%x Number of TessFaces:%d Area:%f\n", name, _numberOfFaces, area);
  for (int i = 0; i < _numberOfFaces; ++i)
    if (VyrFace* face = _faces[i] ? _faces[i]->GetFace(false) : nullptr)
      print->TraPrint("TessFaces %d: %d %s\n", i, static_cast<int>(face->GetTag()), face->IsA());
}

bool VyrQelTessSurface::IsSizeMapApplicable(VyrIQelSizeMap*, double, double)
{
  return false;
}

void VyrQelTessSurface::ResetSizeMapApplicable()
{
}

bool VyrQelTessSurface::IsActive() const
{
  return _support && _stamp == _support->GetState();
}

// Looks for a counterexample: a face without a surface is passed over, and no faces at all gives
// true. In EstimateFlatness a missing surface counts against the plane instead.
bool VyrQelTessSurface::IsACylinder() const
{
  for (int i = 0; i < _numberOfFaces; ++i)
  {
    VyrFace* face = _faces[i] ? _faces[i]->GetFace(false) : nullptr;
    VyrSurface* surface = face ? face->GetSurface() : nullptr;
    if (surface && !surface->IsATypeOf(kCylinderType))
      return false;
  }
  return true;
}
