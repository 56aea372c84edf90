/*
 * Builds a quadrangle mesher operator from a polygon mesh and a body, runs it, and either hands it
 * to the caller or copies its result into the caller's mesh. Both Execute overloads take the same
 * path: CreateOperator, SetParameters, Run. The settings and both supports are object state, so
 * they must be in place before Execute. The configuration value picks the operator when it is made
 * and the kind of result read afterwards, so it must not change in between.
 */
#include "VyrQelIMMesherPure.h"

#include "VyrBody.h"
#include "VyrGeoFactory.h"
#include "VyrQelPolyMeshServices.h"
#include "VyrQelTraceServices.h"
#include "VyrQelWdnServices.h"
#include "VyrSoftwareConfiguration.h"
#include "VyrTolerance.h"
#include "VyrTrace.h"

#include <map>

namespace
{
constexpr int kRemeshPasses = 2;  // rounds of the operator's remeshing when one is asked
constexpr int kSimplexOption = -1;

// Any value other than 0 or 1 returns 1 and leaves the field as it was; a call with 2 therefore
// keeps the earlier setting.
int StoreFlag(int value, int& field)
{
  if (value != 0 && value != 1)
    return 1;
  field = value;
  return 0;
}
}  // namespace

VyrQelIMMesherPure::~VyrQelIMMesherPure()
{
  _body = nullptr;
  _mesh = nullptr;
}

int VyrQelIMMesherPure::SetExtrinsic(int value) { return StoreFlag(value, _extrinsic); }
int VyrQelIMMesherPure::SetDominant(int value) { return StoreFlag(value, _dominant); }
int VyrQelIMMesherPure::SetAlignToBoundaries(int value) { return StoreFlag(value, _alignToBoundaries); }
// Limited to 0 or 1 like the flags, although SetParameters passes it on as a number and not as a
// bool.
int VyrQelIMMesherPure::SetSmoothIter(int value) { return StoreFlag(value, _smoothIter); }
// With 1 the result is read as a subdivision mesh, with 0 as a polygon mesh.
int VyrQelIMMesherPure::SetConfiguration(int value) { return StoreFlag(value, _configuration); }
int VyrQelIMMesherPure::SetRemesh(int value) { return StoreFlag(value, _remesh); }

int VyrQelIMMesherPure::SetLevelOfReconstruction(int value)
{
  if (value != 1 && value != 2)
    return 1;
  _levelOfReconstruction = value;
  return 0;
}

// Null is stored without complaint; it is CreateOperator that refuses to work without a body or a
// mesh.
HRESULT VyrQelIMMesherPure::SetSupport(VyrBody* body)
{
  _body = body;
  return S_OK;
}

HRESULT VyrQelIMMesherPure::SetSupport(VyrIPolyMesh* mesh)
{
  _mesh = mesh;
  return S_OK;
}

int VyrQelIMMesherPure::SetParameters(VyrIPvqSmgMesh2Quad* mesher)
{
  if (!mesher)
    return 1;
  // The second size is half the first: a mesh size of 4 passes 4, 2 and 4.
  mesher->SetSizes(_meshSize, 0.5 * _meshSize, _meshSize, false);
  mesher->SetParameters(_extrinsic != 0, _dominant != 0, _alignToBoundaries != 0, _smoothIter);
  mesher->SetCreaseAngle(_creaseAngle);
  mesher->SetLevelOfReconstruction(_levelOfReconstruction);
  if (_remesh == 1)
    mesher->SetRemeshing(kRemeshPasses, true, 0);
  return 0;
}

// Returns null when a support or the body's factory is missing. Otherwise the caller owns the
// operator and must release it, which Run already does when it fails.
VyrIPvqSmgMesh2Quad* VyrQelIMMesherPure::CreateOperator()
{
  if (!_mesh || !_body)
    return nullptr;
  VyrGeoFactory* factory = _body->GetFactory();
  if (!factory)
    return nullptr;
  VyrSoftwareConfiguration* configuration = VyrQelWdnServices::GetSoftwareConfiguration();
  const VyrTolerance tolerance(factory->GetResolution());
  VyrIPvqSmgMesh2Quad* mesher = _configuration == 1
                                    ? VyrPvqSmgCreateMesh2TriQuad(factory, configuration, tolerance, _mesh)
                                    : VyrPvqSmgCreateMesh2TriQuad(configuration, tolerance, _mesh, kSimplexOption);
  // The configuration is needed only while the operator is made, and its reference is given back
  // here whether or not that worked.
  if (configuration)
    configuration->Release();
  return mesher;
}

// On true the operator is still alive and belongs to the caller. On false it has been released, so
// the caller must not touch its pointer again.
bool VyrQelIMMesherPure::Run(VyrIPvqSmgMesh2Quad* mesher)
{
  if (SUCCEEDED(mesher->Run()))
    return true;
  if (_configuration == 1)
  {
    if (VyrSobMeshBase* result = mesher->GetSubdivisionMesh())
      result->Release();
  }
  else
    mesher->GetPolyMesh().reset();
  mesher->Release();
  return false;
}

// On success the caller receives the operator and has to release it; on failure it receives null.
HRESULT VyrQelIMMesherPure::Execute(VyrIPvqSmgMesh2Quad*& mesher)
{
  mesher = CreateOperator();
  if (!mesher)
    return VYR_FAIL("the quadrangle mesher operator could not be made");
  SetParameters(mesher);
  if (!Run(mesher))
  {
    // Run has already released the operator, so the caller's pointer is cleared rather than left
    // dangling.
    mesher = nullptr;
    return VYR_FAIL("the quadrangle mesher operator failed");
  }
  return S_OK;
}

HRESULT VyrQelIMMesherPure::Execute(VyrIPolyTriQuadMesh* mesh)
{
  if (!mesh)
    return VYR_FAIL("no mesh to fill");
  VyrIPvqSmgMesh2Quad* mesher = CreateOperator();
  if (!mesher)
    return VYR_FAIL("the quadrangle mesher operator could not be made");
  SetParameters(mesher);
  if (!Run(mesher))
    return VYR_FAIL("the quadrangle mesher operator failed");
  // The copy reads from the operator, so it comes before the release; the status is tested only
  // after it, so that both outcomes release the operator.
  const int copied = CreatePolyMeshFromSmgMesh2Quad(mesher, mesh);
  mesher->Release();
  if (copied != 0)
  {
    if (VyrQelTraceServices::_Print)
      VyrQelTraceServices::_Print->TraPrint("IMMesherPure - CreatePolyMeshFromSmgMesh2Quad \n");
    return VYR_FAIL("the polygon mesh could not be made from the quadrangle mesher's result");
  }
  return S_OK;
}

// Returns 0 on success and 1 on failure. Faces are added to the given mesh, which is not emptied
// first.
int VyrQelIMMesherPure::CreatePolyMeshFromSmgMesh2Quad(VyrIPvqSmgMesh2Quad* mesher, VyrIPolyTriQuadMesh* mesh)
{
  if (!mesher || !mesh)
    return 1;
  if (_configuration == 0)
  {
    std::shared_ptr<VyrIPolyMesh> result = mesher->GetPolyMesh();
    if (FAILED(VyrQelPolyMeshServices::PolyMeshToPolyTriQuadMesh(result.get(), mesh)))
      return 1;
    result.reset();
    return 0;
  }

  VyrSobMeshBase* result = mesher->GetSubdivisionMesh();
  if (!result)
    return 1;
  VyrListPtrVyrSobFace faces;
  result->GetFaces(faces);
  // A result without faces counts as a failure, and the reference to it is given back first.
  if (faces.Size() == 0)
  {
    result->Release();
    return 1;
  }
  // Vertices are numbered from 1 in order of first sight, as the mesh numbers what it is given.
  std::map<const VyrSobVertex*, int> numbers;
  for (int f = 1; f <= faces.Size(); ++f)
  {
    const VyrSobFace* face = faces[f];
    if (!face)
      break;
    const int count = face->IsQuadrangle() ? 4 : 3;
    int corners[4] = {0, 0, 0, 0};
    bool complete = true;
    // All corners are checked before any vertex is added, so a face that is left out brings no
    // unused vertices into the mesh.
    for (int position = 1; position <= count; ++position)
      complete = complete && face->GetVertex(position) != nullptr;
    // A face that does not give all its vertices is left out.
    if (!complete)
      continue;
    for (int position = 1; position <= count; ++position)
    {
      const VyrSobVertex* vertex = face->GetVertex(position);
      // The insertion succeeds only for a vertex not seen before, so faces share their common
      // vertices. In an empty mesh, triangles (a, b, c) and (b, d, c) add four vertices and get
      // the corners 1, 2, 3 and 2, 4, 3.
      auto [it, isNew] = numbers.emplace(vertex, 0);
      if (isNew)
      {
        double xyz[3] = {0.0, 0.0, 0.0};
        vertex->GetCoordinates(xyz);
        it->second = mesh->AddVertex(xyz);
      }
      corners[position - 1] = it->second;
    }
    if (count == 4)
      mesh->AddQuadrangle(corners[0], corners[1], corners[2], corners[3]);
    else
      mesh->AddTriangle(corners[0], corners[1], corners[2]);
  }
  result->Release();
  return 0;
}
