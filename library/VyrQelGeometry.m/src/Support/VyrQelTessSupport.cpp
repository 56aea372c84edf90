// The support as a container: faces, curves, current faces, the path work store, and its life.
#include "VyrQelTessSupport.h"

#include "VyrCell.h"
#include "VyrEdge.h"
#include "VyrFace.h"
#include "VyrFatalError.h"
#include "VyrGeoFactory.h"
#include "VyrIQelTessProvider.h"
#include "VyrMathTransformation.h"
#include "VyrQelGrid.h"
#include "VyrQelSupportDefinition.h"
#include "VyrQelTessCurve.h"
#include "VyrQelTessFace.h"
#include "VyrQelTessFaceGrids.h"
#include "VyrQelTessKeptTours.h"
#include "VyrQelTessTriangle.h"
#include "VyrQelTraceServices.h"
#include "VyrSoftwareConfiguration.h"
#include "VyrTolerance.h"
#include "VyrTrace.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace
{
// Owns the arrays of faces and curves, the transformations, the grid and the path buffers of a
// support, and frees them at the end of its life. The index of a face or curve in its array is
// written as an attribute on its CAD cell, and this datum leads from a cell back to its
// tessellated object without a search. Array positions must therefore not shift while datums
// stand. Current faces are chosen by stamp: raising _stamp and writing it to the chosen faces
// leaves the others with an older value.
constexpr const char* kSource = "VyrQelGeometry.m\\src\\VyrQelGeomSupportGeneral";
}  // namespace

VyrQelTessSupport::VyrQelTessSupport() : _scaleCategory(VyrWdnNormalScale)
{
  VyrQelTraceServices::RegisterObject(1, this, "VyrQelTessSupport");
  Reset();
}

// The datums come off the CAD cells while _attributeKey is still set: RemoveDatum does nothing
// once Reset has zeroed the key, and the cells would keep indices into arrays that are gone. Faces
// are deleted outright, whereas curves are only released, so another holder of a reference can
// keep a curve alive.
VyrQelTessSupport::~VyrQelTessSupport()
{
  VyrQelTraceServices::RegisterObject(2, this, "VyrQelTessSupport");
  for (int i = 0; i < _numberOfFaces; ++i)
  {
    VyrQelTessFace* face = _faces[i];
    if (!face)
      continue;
    if (face->HasCadFace())
      RemoveDatum(face->GetFace(false));
    delete face;
  }
  for (int i = 0; i < _numberOfCurves; ++i)
  {
    VyrQelTessCurve* curve = _curves[i];
    if (!curve)
      continue;
    RemoveDatum(curve->GetEdge());
    curve->Release();
  }
  if (_provider)
    _provider->Release();
  if (_definition)
    _definition->Release();
  // The factory belongs to its body; the configuration is a component of its own.
  if (_configuration)
    _configuration->Release();
  delete _transformation;
  delete _inverse;
  delete _grid;
  delete[] _pathLocations;
  delete[] _pathCoordinates;
  delete[] _pathTriangles;
  delete[] _nodeMergeMap;
  delete[] _firstNodes;
  delete[] _faces;
  delete[] _curves;
  _provider = nullptr;
  _definition = nullptr;
  _configuration = nullptr;
  _transformation = nullptr;
  _inverse = nullptr;
  _grid = nullptr;
  _pathLocations = nullptr;
  _pathCoordinates = nullptr;
  _pathTriangles = nullptr;
  _nodeMergeMap = nullptr;
  _firstNodes = nullptr;
  _faces = nullptr;
  _curves = nullptr;
  Reset();
}

// Gives counters, flags and stamps their start values but leaves the owned pointers, such as
// _faces and _grid, as they are. Calling it on a filled support without freeing those first would
// lose the counts needed to free the faces and curves.
void VyrQelTessSupport::Reset()
{
  _sag2 = 0.0;
  _repairTolerance2 = 0.0;
  const double identity[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
  std::memcpy(_coefficients, identity, sizeof(identity));
  _offset = 0.0;
  _activeFace = nullptr;
  _factory = nullptr;
  _buildState = VyrQelTessBuildState::Empty;
  // Starts above 0, because a state of 0 marks a face that is switched off.
  _stamp = 2;
  _savedStamp = 0;
  NoteCurrentFacesChange();
  _attributeKey = 0;
  _numberOfFaces = 0;
  _numberOfCurves = 0;
  _facesCapacity = 0;
  _curvesCapacity = 0;
  _numberOfNodes = 0;
  _numberOfTriangles = 0;
  _boundarySize = 0;
  // A negative genus means not yet computed; GetBodyGenus works it out on demand.
  _genus = -1;
  _curvatureComputation = 0;
  _exactTopology = 0;
  _gridActive = 0;
  _numberOfPathPoints = 0;
  _pathCapacity = 0;
  _transformationType = VyrQelTessTransformationType::Identity;
  _repair = 0;
  _indirect = 0;
  _scaleCategory = VyrWdnNormalScale;
  NoteChange();
}

// -- Lookups of outside mesh entities ---------------------------------------------------------------

HRESULT VyrQelTessSupport::LocateOnSupport(void*, VyrQel2DPointOnSupport*&)
{
  return E_NOTIMPL;
}

HRESULT VyrQelTessSupport::LocateTessNode(void*, int&)
{
  return E_NOTIMPL;
}

VyrQelTessNode* VyrQelTessSupport::GetTessNode(void*)
{
  return nullptr;
}

VyrQelTessTriangle* VyrQelTessSupport::GetTessTri(void*, int& index)
{
  index = -1;
  return nullptr;
}

int VyrQelTessSupport::IsOutsideGeometry()
{
  return 0;
}

// -- Filling --------------------------------------------------------------------------------------------

void VyrQelTessSupport::SetTessSizes(int faces, int curves)
{
  // Only the counts change and no array is allocated. SetParameters reads them after Tessellate as
  // announced numbers, then zeroes them before the faces and curves are stored.
  _numberOfFaces = faces;
  _numberOfCurves = curves;
  NoteChange();
}

// Makes room for count more faces without changing _numberOfFaces. With 95 faces stored, a
// capacity of 100 and a count of 10, 105 does not fit, so the new capacity is 95 + 10 + 10 = 115.
void VyrQelTessSupport::AddFaces(int count)
{
  if (count <= 0 || _numberOfFaces + count <= _facesCapacity)
    return;
  const int capacity = _numberOfFaces + count + 10;
  // The trailing parentheses null the slots, so unused ones can be told from filled ones.
  auto** faces = new VyrQelTessFace*[static_cast<std::size_t>(capacity)]();
  for (int i = 0; i < _numberOfFaces; ++i)
    faces[i] = _faces[i];
  delete[] _faces;
  _faces = faces;
  if (_firstNodes)
  {
    // While the support is built, the first-node array follows the faces array.
    auto* firstNodes = new int[static_cast<std::size_t>(capacity)]();
    for (int i = 0; i < _numberOfFaces; ++i)
      firstNodes[i] = _firstNodes[i];
    delete[] _firstNodes;
    _firstNodes = firstNodes;
  }
  _facesCapacity = capacity;
}

void VyrQelTessSupport::AddTessFace(VyrQelTessFace* face)
{
  // A refused face is neither stored nor deleted, so it stays with the caller.
  if (!face || !face->HasCadFace() || !face->GetFace(false))
    return;
  AddFaces(1);
  _numberOfTriangles += face->GetNumberOfTriangles();
  SetDatum(face->GetFace(false), _numberOfFaces);
  // Written before _numberOfNodes grows: faces of 40 and 25 nodes get first nodes 0 and 40, and
  // the total becomes 65.
  if (_firstNodes)
    _firstNodes[_numberOfFaces] = _numberOfNodes;
  _faces[_numberOfFaces++] = face;
  _numberOfNodes += face->GetNumberOfNodes();
  NoteChange();
}

void VyrQelTessSupport::AddTessCurve(VyrQelTessCurve* curve)
{
  if (!curve || !curve->GetEdge())
    return;
  if (_numberOfCurves >= _curvesCapacity)
  {
    // The array was sized by SetParameters; a provider that stores more grows it.
    const int capacity = _numberOfCurves + 10;
    auto** curves = new VyrQelTessCurve*[static_cast<std::size_t>(capacity)]();
    for (int i = 0; i < _numberOfCurves; ++i)
      curves[i] = _curves[i];
    delete[] _curves;
    _curves = curves;
    _curvesCapacity = capacity;
  }
  // The datum is the index the curve is about to take, so it must be set before the count goes up.
  SetDatum(curve->GetEdge(), _numberOfCurves);
  _curves[_numberOfCurves++] = curve;
}

// -- Lookups ----------------------------------------------------------------------------------------------

VyrQelTessFace** VyrQelTessSupport::GetAllFaces(int& count) const
{
  // Hands out the array itself. Slots emptied by SuppressFace are null but still counted, and the
  // pointer is stale once AddFaces has grown the array.
  count = _numberOfFaces;
  return _faces;
}

VyrQelTessCurve** VyrQelTessSupport::GetAllCurves(int& count) const
{
  count = _numberOfCurves;
  return _curves;
}

// Returns -1 for a null cell, for a support without a key and for a cell without a datum. Faces
// and curves share one key, so the datum alone does not say which array it indexes.
int VyrQelTessSupport::GetDatum(VyrCell* cell) const
{
  int datum = -1;
  if (!cell || !_attributeKey || !cell->GetAttributeValue(_attributeKey, datum))
    return -1;
  return datum;
}

void VyrQelTessSupport::SetDatum(VyrCell* cell, int index)
{
  if (cell && _attributeKey)
    cell->SetAttributeValue(_attributeKey, static_cast<std::int32_t>(index));
}

void VyrQelTessSupport::RemoveDatum(VyrCell* cell)
{
  if (cell && _attributeKey)
    cell->RemoveAttribute(_attributeKey);
}

// A null face is fatal, while a face without a tessellated one is only traced and answered with
// null.
VyrQelTessFace* VyrQelTessSupport::GetTessFace(VyrFace* face) const
{
  if (!face)
    VyrFatalErrorSimple("Face", kSource, __LINE__);
  const int datum = GetDatum(face);
  if (datum < 0 || datum >= _numberOfFaces || !_faces[datum])
  {
    VyrTrace* print = VyrQelTraceServices::_Print;
    if (print && print->IsActive())
      print->TraPrint("*** Pas de TessFace *** pour face: %d ***\n", static_cast<int>(face->GetTag()));
    return nullptr;
  }
  return _faces[datum];
}

VyrQelTessCurve* VyrQelTessSupport::GetTessCurve(VyrEdge* edge) const
{
  if (!edge)
    return nullptr;
  const int datum = GetDatum(edge);
  if (datum < 0 || datum >= _numberOfCurves)
    return nullptr;
  return _curves[datum];
}

void* VyrQelTessSupport::GetOwner(VyrCell* cell) const
{
  if (!cell)
    VyrFatalErrorSimple("Cell", kSource, __LINE__);
  const int datum = GetDatum(cell);
  if (datum < 0)
    return nullptr;
  // The cell's dimension picks the array: 1 means curves, and any other dimension that carries a
  // datum means faces.
  if (cell->GetDimension() == 1)
    return datum < _numberOfCurves && _curves[datum] ? _curves[datum]->GetOwner() : nullptr;
  return datum < _numberOfFaces && _faces[datum] ? _faces[datum]->GetOwner() : nullptr;
}

void VyrQelTessSupport::FreeOwners()
{
  for (int i = 0; i < _numberOfFaces; ++i)
    if (_faces[i])
      _faces[i]->SetOwner(nullptr);
  for (int i = 0; i < _numberOfCurves; ++i)
    if (_curves[i])
      _curves[i]->SetOwner(nullptr);
}

// Keeps apart two cases that GetDatum merges: -3 for a null cell and -2 for a cell without a
// datum.
int VyrQelTessSupport::GetPosition(VyrCell* cell) const
{
  if (!cell)
    return -3;
  int datum = -1;
  if (!_attributeKey || !cell->GetAttributeValue(_attributeKey, datum))
    return -2;
  return datum;
}

double VyrQelTessSupport::GetDiscretisationSag() const
{
  // The root of the sag given to SetParameters, not of the raised value that the provider
  // receives.
  return std::sqrt(_sag2);
}

double VyrQelTessSupport::GetScaleFactor() const
{
  return VyrTolerance::ConvertScaleCategoryToScale(_scaleCategory);
}

// -- Current faces ------------------------------------------------------------------------------------------

void VyrQelTessSupport::SetAllCurrentFaces()
{
  // Faces in state 0 are passed over, so one switched off through SetFaceActivity stays off here;
  // SetCurrentFaces stamps even those.
  NoteCurrentFacesChange();
  ++_stamp;
  for (int i = 0; i < _numberOfFaces; ++i)
    if (_faces[i] && _faces[i]->GetState() != 0)
      _faces[i]->SetState(_stamp);
}

void VyrQelTessSupport::SetCurrentFaces(int count, VyrQelTessFace* const* faces)
{
  NoteCurrentFacesChange();
  ++_stamp;
  for (int i = 0; i < count && faces; ++i)
    if (faces[i])
      faces[i]->SetState(_stamp);
}

void VyrQelTessSupport::SetFaceActivity(VyrQelTessFace* face, int on)
{
  if (!face)
    VyrFatalErrorSimple("Face", kSource, __LINE__);
  face->SetState(on ? _stamp : 0);
}

void VyrQelTessSupport::SetActiveFace(VyrQelTessFace* face)
{
  _activeFace = face;
  if (!face)
    return;
  // ResetActiveFace puts this state back. With a stamp of 5 on the current faces, this face alone
  // goes to 6; the reset returns both it and _stamp to 5, and the earlier selection holds again.
  // There is one saved slot, so reset before activating another face, and do not change the
  // selection in between.
  _savedStamp = face->GetState();
  NoteCurrentFacesChange();
  ++_stamp;
  face->SetState(_stamp);
}

void VyrQelTessSupport::ResetActiveFace()
{
  if (!_activeFace)
    return;
  _activeFace->SetState(_savedStamp);
  NoteCurrentFacesChange();
  --_stamp;
  _activeFace = nullptr;
}

// -- Path work store ---------------------------------------------------------------------------------------

int VyrQelTessSupport::AddPoint(VyrQelTessTriangle* triangle, double u, double v)
{
  if (_numberOfPathPoints >= _pathCapacity)
    ExtendPoints();
  // Still full after ExtendPoints means that the ceiling is reached; 1 tells the caller that the
  // point was not stored.
  if (_numberOfPathPoints >= _pathCapacity)
    return 1;
  _pathLocations[_numberOfPathPoints++] = {u, v, triangle};
  return 0;
}

// Capacities run 0, 100, 500, 2100 and so on. The sum is made in long long so that it cannot
// overflow, and the ceiling is chosen so that four times it, 2147483640, still fits in an int.
int VyrQelTessSupport::NextPathCapacity(int capacity)
{
  constexpr int kLargest = 536870910;
  constexpr long long kIntMax = std::numeric_limits<int>::max();
  const long long grown = 4LL * capacity + 100;
  return (grown > kIntMax || 4 * grown > kIntMax) ? kLargest : static_cast<int>(grown);
}

void VyrQelTessSupport::ExtendPoints()
{
  const int capacity = NextPathCapacity(_pathCapacity);
  // At the ceiling the next capacity is no larger, so nothing is reallocated.
  if (capacity <= _pathCapacity)
    return;
  const std::size_t size = static_cast<std::size_t>(capacity);
  auto* locations = new VyrQelTessCoordinates[size]();
  auto* coordinates = new float[size][3]();
  auto* triangles = new VyrQelTessTriangle*[size]();
  // The three arrays share one capacity and must grow together; only the points in use are copied.
  for (int i = 0; i < _numberOfPathPoints; ++i)
  {
    locations[i] = _pathLocations[i];
    std::memcpy(coordinates[i], _pathCoordinates[i], sizeof(float[3]));
    triangles[i] = _pathTriangles[i];
  }
  delete[] _pathLocations;
  delete[] _pathCoordinates;
  delete[] _pathTriangles;
  _pathLocations = locations;
  _pathCoordinates = coordinates;
  _pathTriangles = triangles;
  _pathCapacity = capacity;
}
