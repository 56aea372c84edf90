// The tessellation provider: selects the faces and edges of the body, tessellates it, and stores tess
// faces (nodes with normals, surface parameters and curvatures; triangles) and the per-face node
// lists of edges into the support.
#include "VyrEQelTessProviderPoly.h"

#include "VyrBody.h"
#include "VyrCell.h"
#include "VyrDomain.h"
#include "VyrBoundaryIterator.h"
#include "VyrEdge.h"
#include "VyrFace.h"
#include "VyrFillDictionary.h"
#include "VyrIPolyMesh.h"
#include "VyrIPolySurface.h"
#include "VyrMapOfEdgeToPolySurfaceVertexLine.h"
#include "VyrMathTransformation.h"
#include "VyrPolyCurve.h"
#include "VyrPolyMeshCurvatureComputer.h"
#include "VyrPolySurfaceVertexLine.h"
#include "VyrPolyVertexIterator.h"
#include "VyrPolyVertexLayer.h"
#include "VyrPvqTessBody.h"
#include "VyrPvqTopTools.h"
#include "VyrQelPath.h"
#include "VyrQelSupportDefinition.h"
#include "VyrQelTessCurve.h"
#include "VyrQelTessCurveByFaceNodesData.h"
#include "VyrQelTessFace.h"
#include "VyrQelTessNode.h"
#include "VyrQelTessSupport.h"
#include "VyrQelTessTriangle.h"
#include "VyrQelTraceServices.h"
#include "VyrQelWdnServices.h"
#include "VyrSoftwareConfiguration.h"
#include "VyrSurEvalCommand.h"
#include "VyrSurEvalLocal.h"
#include "VyrSurParam.h"
#include "VyrSurface.h"
#include "VyrTessellateBodyBuilderStatic.h"
#include "VyrTessellateParam.h"
#include "VyrTrace.h"

#include <cmath>
#include <memory>
#include <vector>

VYR_DEFINE_EXTENSION(VyrEQelTessProviderPoly, VyrIQelTessProvider, "VyrQelTessProviderPoly");
VYR_REGISTER_BOA(VyrIQelTessProvider, VyrEQelTessProviderPoly);

namespace
{
// Null unless the trace is active, so messages are built only when someone reads them.
VyrTrace* Print()
{
  VyrTrace* print = VyrQelTraceServices::_Print;
  return print && print->IsActive() ? print : nullptr;
}
}  // namespace

VyrEQelTessProviderPoly::VyrEQelTessProviderPoly() : _reversedFaces(100, 32)
{
  VyrQelTraceServices::RegisterObject(1, this, "VyrEQelTessProviderPoly");
}

VyrEQelTessProviderPoly::~VyrEQelTessProviderPoly()
{
  VyrQelTraceServices::RegisterObject(2, this, "VyrEQelTessProviderPoly");
  if (_body)
    _body->Release();
  _body = nullptr;
  _cells.RemoveAll();
  _orientations.RemoveAll();
  _reversedFaces.Reset();
}

// Has to run before StoreFaces and StoreEdges: it sets the support, the placement, the tessellated
// body and the list of kept cells that both of them work from.
HRESULT VyrEQelTessProviderPoly::Tessellate(VyrQelTessSupport* support, double sag, double step, double angle,
                                            int curvatureOption)
{
  _support = support;
  _curvatureOption = static_cast<short>(curvatureOption);
  VyrQelSupportDefinition* definition = support ? support->GetSupportDefinition() : nullptr;
  VyrQelPath* path = definition ? definition->GetSupport() : nullptr;
  if (!path)
    return VYR_FAIL("the support definition has no path");

  const VyrMathTransformation& placement = path->GetTransformation();
  placement.GetCoefficients(_coefficients);
  // Sorts the placement so that later loops do the least work: 1 for identity, 2 for a pure
  // translation, 3 for anything else. Clearing coefficients 9 to 11, the translation, and testing
  // what remains for identity separates 2 from 3.
  if (placement.IsIdentity())
    _transformationType = 1;
  else
  {
    double linear[12];
    placement.GetCoefficients(linear);
    linear[9] = linear[10] = linear[11] = 0.0;
    _transformationType = VyrMathTransformation(linear).IsIdentity() ? 2 : 3;
  }

  _selectionMode = static_cast<short>(definition->GetMode());
  _selection = definition->GetCells();

  // A body named by the definition takes precedence; otherwise the last object of the path is
  // used, provided it is a body.
  VyrBody* body = definition->GetBody();
  if (!body)
    body = dynamic_cast<VyrBody*>(path->GetLastObject());
  if (!body || body->GetNumberOfDomains() == 0)
    return VYR_FAIL("no body, or the body has no domains");

  VyrSoftwareConfiguration* configuration = VyrQelWdnServices::GetSoftwareConfiguration();
  {
    // The inner block ends the life of the parameters and the builder before the configuration
    // they were built from is released.
    VyrTessellateParam parameters(configuration, sag);
    parameters.SetStep(step);
    parameters.SetAngle(angle);
    parameters.SetNormalsOn(true);
    parameters.SetSurfaceParamsOn(true);
    VyrTessellateBodyBuilderStatic builder(body, parameters);
    if (_body)
      _body->Release();
    _body = nullptr;
    builder.Run(_body, 0, 1);
  }
  if (configuration)
    configuration->Release();
  if (!_body)
    return VYR_FAIL("the body could not be tessellated");

  // Which cells to keep: a selection list filters the cells of its own dimension only.
  auto keeps = [this](VyrCell* cell) {
    // Mode 0 keeps everything, mode 1 drops the listed cells and mode 2 keeps only them. With mode
    // 2 and a list of faces, unlisted faces are dropped while volumes and edges all pass. The
    // dimension of the list is read from its first entry. An empty or null list drops nothing in
    // mode 1 and everything in mode 2.
    if (_selectionMode == 0)
      return true;
    int position = 0;
    const bool listed = _selection && (position = _selection->Locate(cell)) > 0;
    if (!listed && _selection && _selection->Size() > 0)
    {
      const VyrCell* first = (*_selection)[1];
      const int listDimension = first ? first->GetDimension() : -1;
      if (cell->GetDimension() != listDimension)
        return true;
    }
    if (listed)
      return _selectionMode != 1;
    return _selectionMode != 2;
  };

  int faceCount = 0;
  // The first table records each face met on any volume, the second the faces already met on a
  // volume that is kept. Comparing them shows whether another volume reached the face earlier.
  VyrQelHashPTab seen(100, 32);
  VyrQelHashPTab taken(100, 32);
  for (int i = 1; i <= body->GetNumberOfDomains(); ++i)
  {
    const VyrDomain* domain = body->GetDomain(i);
    if (!domain)
      continue;
    for (int j = 1; j <= domain->GetNumberOfCells(); ++j)
    {
      VyrOrientation orientation = VyrOrientationSame;
      VyrCell* cell = domain->GetCell(j, &orientation);
      if (!cell)
        continue;
      // Orientations are carried as 1 and -1 so that nested ones combine by multiplication: a
      // reversed face in a reversed volume gives 1.
      const int o = orientation == VyrOrientationReversed ? -1 : 1;
      switch (domain->GetDimension())
      {
      case 3:
      {
        const bool volumeTaken = keeps(cell);
        std::unique_ptr<VyrBoundaryIterator> faces(cell->CreateBoundaryIterator());
        VyrOrientation faceOrientation = VyrOrientationSame;
        for (VyrCell* face = faces ? faces->Next(&faceOrientation) : nullptr; face;
             face = faces->Next(&faceOrientation))
        {
          // Recorded before the volume is tested, because the faces of a volume that is not kept
          // are needed to recognise a face it shares with a later one.
          const bool newSeen = seen.Insert(face) == 1;
          if (!volumeTaken)
            continue;
          // A face between two kept volumes is stored once, with the orientation it has in the
          // first.
          if (taken.Insert(face) == 1)
          {
            if (keeps(face))
            {
              _cells.Append(face);
              // _cells and _orientations grow together; StoreFaces and StoreEdges read both with
              // the same index, which starts at 1.
              _orientations.Append((faceOrientation == VyrOrientationReversed ? -1 : 1) * o);
              ++faceCount;
            }
            // A face that an earlier volume, not taken, bounds too is turned over.
            if (!newSeen)
              _reversedFaces.Insert(face);
          }
        }
        break;
      }
      case 2:
        if (taken.Insert(cell) == 1 && keeps(cell))
        {
          _cells.Append(cell);
          _orientations.Append(o);
          ++faceCount;
        }
        break;
      case 1:
        if (keeps(cell))
        {
          _cells.Append(cell);
          _orientations.Append(o);
        }
        break;
      default:
        break;
      }
    }
  }
  support->SetTessSizes(faceCount, body->GetNumberOfCells(1));
  return S_OK;
}

HRESULT VyrEQelTessProviderPoly::StoreFaces()
{
  if (!_body)
    return VYR_FAIL("no tessellated body");
  for (int i = 1; i <= _cells.Size(); ++i)
  {
    VyrCell* cell = _cells[i];
    if (!cell)
      return VYR_FAIL("a cell to tessellate is null");
    // Edges share the list with the faces and are left to StoreEdges.
    if (cell->GetDimension() != 2)
      continue;
    auto* face = static_cast<VyrFace*>(cell);
    VyrMapOfEdgeToPolySurfaceVertexLine* edgeLines = nullptr;
    short orientation = 1;
    VyrIPolySurface* surface = _body->GetPolySurface(face, edgeLines, orientation);
    if (!VyrPvqTopTools::IsAWdnExactTopology(face) && orientation != -_orientations[i])
    {
      // The mark has to be set before StoreFace runs, since that is where it turns the normals and
      // the triangles over.
      _reversedFaces.Insert(face);
      if (VyrTrace* print = Print())
        print->TraPrint(" GetPolySurface orientation inconsistente =%d pour la face poly =%u \n", orientation,
                        face->GetPersistentTag());
    }
    if (!surface || !surface->GetMesh() || !surface->GetPositionLayer())
      return VYR_FAIL("the face has no polygon surface, mesh or positions");
    VyrQelTessFace* tessFace = nullptr;
    HRESULT hr = StoreFace(face, _orientations[i], surface->GetMesh(), surface->GetPositionLayer(),
                           surface->GetSurfaceParamLayer(), surface->GetNormalLayer(), tessFace);
    // An edge that fails does not stop the others; the failure is remembered and ends the loop
    // over faces afterwards. Faces stored before that stay in the support.
    if (edgeLines)
      for (const auto& [edge, line] : *edgeLines)
        if (FAILED(StoreFaceEdge(tessFace, edge, line)))
          hr = E_FAIL;
    if (FAILED(hr))
      return VYR_FAIL("the face or its edges could not be stored");
  }
  return S_OK;
}

HRESULT VyrEQelTessProviderPoly::StoreFace(VyrFace* face, int orientation, VyrIPolyMesh* mesh,
                                           const VyrPolyVertexLayer* positions, const VyrPolyVertexLayer* uvs,
                                           const VyrPolyVertexLayer* normals, VyrQelTessFace*& tessFace)
{
  // Cleared first so that after an early failure StoreFaceEdge is given null and refuses, instead
  // of working on a stale pointer.
  tessFace = nullptr;
  double tolerance = 0.0;
  if (!face || !mesh || !positions || !_support || !_body || !_body->GetTolerance(tolerance))
    return VYR_FAIL("no face, mesh, positions, support or body tolerance");

  const int vertexCount = mesh->GetNbVertices();
  const int triangleCount = mesh->GetNbTriangles();
  const bool reversed = _reversedFaces.Locate(face);
  tessFace = new VyrQelTessFace(_support, face, vertexCount, triangleCount, orientation);
  // The face has one node per vertex of the mesh, whether or not the mesh can list them.
  for (int k = 0; k < vertexCount; ++k)
    tessFace->AddNode();
  // Taken only once all nodes have been added, as the loops below and the triangles keep pointers
  // into this array.
  VyrQelTessNode* nodes = tessFace->GetNodes();
  const VyrMathTransformation placement(_coefficients);

  std::unique_ptr<VyrPolyVertexIterator> vertices = mesh->CreateVertexIterator();
  if (vertices)
  {
    int k = 0;
    // Node k stands for the k-th vertex listed. Triangles and edge lines look vertices up as
    // number minus 1, so both rely on the mesh listing its vertices in numeric order from 1.
    for (vertices->Begin(); !vertices->IsExhausted() && k < tessFace->GetNumberOfNodes(); vertices->Next(), ++k)
    {
      const int v = vertices->Get();
      VyrQelTessNode* node = &nodes[k];
      double xyz[3] = {0.0, 0.0, 0.0};
      positions->Get(v, xyz);
      double global[3] = {xyz[0], xyz[1], xyz[2]};
      if (_transformationType == 2)
        for (int k = 0; k < 3; ++k)
          global[k] = xyz[k] + _coefficients[9 + k];
      else if (_transformationType == 3)
        placement.ApplyToPoint(xyz, global);
      double n[3] = {0.0, 0.0, 0.0};
      if (normals)
        normals->Get(v, n);
      double globalNormal[3] = {n[0], n[1], n[2]};
      // A translation leaves directions unchanged, so only the general placement touches the
      // normal.
      if (_transformationType == 3)
        placement.ApplyToVector(n, globalNormal);
      VyrMathVector normal(globalNormal);
      if (reversed)
        normal = -normal;
      double uv[2] = {0.0, 0.0};
      if (uvs)
        uvs->Get(v, uv);
      node->SetPosition(VyrMathVector(global));
      node->SetNormal(normal);
      // Zero means flat to the size map, which then keeps its full size. The value stays zero when
      // curvature is not requested, on planes and wherever the computation fails.
      node->curvature = 0.0f;
      node->uv[0] = static_cast<float>(uv[0]);
      node->uv[1] = static_cast<float>(uv[1]);
      node->number = k;
    }
    tessFace->NoteChange();

    if (_curvatureOption)
    {
      _support->SetCurvatureComputation(1);
      // Without surface parameters the surface cannot be evaluated at the vertices, so curvature
      // is estimated from the mesh. The computer numbers vertices from 1, hence k + 1. Where it
      // fails the normal is set to zero as well.
      if (!uvs)
      {
        VyrSoftwareConfiguration* configuration = VyrQelWdnServices::GetSoftwareConfiguration();
        VyrPolyMeshCurvatureComputer computer(*mesh, tolerance, configuration);
        for (int k = 0; k < tessFace->GetNumberOfNodes(); ++k)
        {
          if (FAILED(computer.Compute(k + 1)))
          {
            nodes[k].SetNormal(VyrMathVector());
            if (VyrTrace* print = Print())
              print->TraPrint("VyrEQelTessProviderPoly::StoreFace: Echec Curvature computation pour la face %u, "
                              "index %i \n",
                              face->GetPersistentTag(), k + 1);
          }
          else
            nodes[k].curvature = static_cast<float>(std::fabs(computer.GetCurvature()));
        }
        if (configuration)
          configuration->Release();
      }
      else
      {
        const VyrSurface* cadSurface = face->GetSurface();
        if (!cadSurface)
        {
          // The face never reaches the support: nothing else owns it.
          delete tessFace;
          tessFace = nullptr;
          return VYR_FAIL("the face has no surface");
        }
        if (!cadSurface->IsPlane())
        {
          int k = 0;
          for (vertices->Begin(); !vertices->IsExhausted() && k < tessFace->GetNumberOfNodes();
               vertices->Next(), ++k)
          {
            // Evaluated at the layer's own parameters, not at the node's rounded copy.
            double uv[2] = {0.0, 0.0};
            uvs->Get(vertices->Get(), uv);
            VyrSurEvalLocal local;
            cadSurface->Eval(VyrSurParam(uv[0], uv[1], cadSurface), VyrSurEvalCommand::EvalSecondDerivative,
                             local);
            const VyrMathVector su(local.du);
            const VyrMathVector sv(local.dv);
            const VyrMathVector suu(local.duu);
            const VyrMathVector suv(local.duv);
            const VyrMathVector svv(local.dvv);
            const VyrMathVector n = su ^ sv;
            // The two tangents are parallel or vanish here, as at the apex of a cone, so there is
            // no normal to measure curvature against. The node gets a zero normal and keeps zero
            // curvature; continue still advances the iterator and k together.
            if (n.Norm() < 1e-12)
            {
              if (VyrTrace* print = Print())
                print->TraPrint("*** Singularity detected *** XYZ= %f,%f,%f\n", nodes[k].xyz[0], nodes[k].xyz[1],
                                nodes[k].xyz[2]);
              nodes[k].SetNormal(VyrMathVector());
              continue;
            }
            const VyrMathVector unit = n / n.Norm();
            // e, f, g and l, m, p are the coefficients of the first and second fundamental forms.
            // With a = e * g - f * f, mean curvature is b / a and Gaussian curvature (l * p - m *
            // m) / a, so the result is the larger principal curvature in absolute value. A
            // cylinder of radius 5 with unit tangents has l = 0.2 and m = p = 0: b = 0.1, d =
            // 0.01, and the result is 0.2, or 1 / 5.
            const double e = su * su;
            const double f = su * sv;
            const double g = sv * sv;
            const double l = suu * unit;
            const double m = suv * unit;
            const double p = svv * unit;
            const double a = e * g - f * f;
            const double b = (l * g + p * e) / 2.0 - m * f;
            const double d = b * b - (l * p - m * m) * a;
            // In exact arithmetic d is not negative, but where both principal curvatures are
            // equal, as on a sphere, rounding can take it slightly below zero.
            const double root = d < 0.0 ? 0.0 : std::sqrt(d);
            if (a != 0.0)
              nodes[k].curvature = static_cast<float>((std::fabs(b) + root) / std::fabs(a));
          }
        }
      }
    }
  }

  for (int t = 1; t <= triangleCount; ++t)
  {
    int corners[3] = {0, 0, 0};
    if (!mesh->GetTriangle(t, corners))
      continue;
    VyrQelTessTriangle* triangle = tessFace->AddTriangle();
    if (!triangle)
      break;
    // A corner number outside the face's nodes gives a null node instead of a stray pointer, so
    // readers of the triangle have to allow for null, as the size map does.
    auto nodeAt = [&](int vertex) -> VyrQelTessNode* {
      return vertex >= 1 && vertex <= tessFace->GetNumberOfNodes() ? &nodes[vertex - 1] : nullptr;
    };
    triangle->face = tessFace;
    triangle->nodes[0] = nodeAt(corners[0]);
    // Swapping the last two corners reverses the winding, (1, 2, 3) becoming (1, 3, 2), so that it
    // stays in step with the normals negated above.
    triangle->nodes[1] = nodeAt(reversed ? corners[2] : corners[1]);
    triangle->nodes[2] = nodeAt(reversed ? corners[1] : corners[2]);
    triangle->mark = 0;
  }
  tessFace->ReleaseSideLookup();
  tessFace->ComputeBox();
  // A face without triangles is only traced; it still goes to the support, and the call succeeds.
  if (tessFace->GetNumberOfTriangles() == 0)
    if (VyrTrace* print = Print())
      print->TraPrint("*** Problem with face %d tessellation *** 0 triangle found\n",
                      static_cast<int>(face->GetPersistentTag()));
  _support->AddTessFace(tessFace);
  return S_OK;
}

HRESULT VyrEQelTessProviderPoly::StoreFaceEdge(VyrQelTessFace* tessFace, VyrEdge* edge,
                                               VyrPolySurfaceVertexLine* line)
{
  // Without its tess face (the face failed) a face definition would point at nothing.
  if (!tessFace || !edge || !line || !_support)
    return VYR_FAIL("no face, edge, line or support");
  // An edge has a single curve however many faces it bounds. The first face creates it, and each
  // face then adds its own list of node indices, so an edge between two faces ends with two
  // definitions.
  VyrQelTessCurve* curve = _support->GetTessCurve(edge);
  if (!curve)
  {
    curve = new VyrQelTessCurve(edge);
    _support->AddTessCurve(curve);
  }
  const int count = line->GetNbVertices();
  if (count == 0)
    return VYR_FAIL("the edge's line has no vertices");
  VyrQelTessCurveByFaceNodesData* data = VyrQelTessCurveByFaceNodesData::Create(tessFace, count);
  if (!data)
    return VYR_FAIL("the face nodes of the curve could not be allocated");
  // The indices are written in the direction of the edge: orientation code 1 keeps the order of
  // the line and other codes read it backwards. With 3 vertices, reading backwards takes 3, 2, 1.
  // Vertex numbers start at 1 and node indices at 0, hence the final minus 1.
  const bool along = edge->GetOrientationCode() == 1;
  for (int i = 0; i < count; ++i)
    data->nodes[i] = line->GetVertex(along ? i + 1 : count - i) - 1;
  // Once the curve accepts the data it is no longer ours; only a refusal leaves it to be destroyed
  // here.
  if (FAILED(curve->AddFaceDefinition(data)))
  {
    VyrQelTessCurveByFaceNodesData::Destroy(data);
    return VYR_FAIL("the face definition could not be added to the curve");
  }
  return S_OK;
}

HRESULT VyrEQelTessProviderPoly::StoreEdges()
{
  if (!_body)
    return VYR_FAIL("no tessellated body");
  // Handles the edges that are in the list in their own right, from domains of dimension 1. Edges
  // that bound faces are stored by StoreFaceEdge as node indices, while these carry placed
  // coordinates because they have no face nodes to point to.
  const VyrMathTransformation placement(_coefficients);
  for (int i = 1; i <= _cells.Size(); ++i)
  {
    VyrCell* cell = _cells[i];
    if (!cell || cell->GetDimension() != 1)
      continue;
    auto* edge = static_cast<VyrEdge*>(cell);
    const VyrPolyCurve* polyline = _body->GetPolyCurve(edge);
    std::unique_ptr<VyrPolyVertexIterator> vertices = polyline ? polyline->CreateVertexIterator() : nullptr;
    if (!polyline || !vertices || !polyline->GetPositionLayer() || !_support)
      return VYR_FAIL("the edge has no polygon curve, vertices or positions, or there is no support");
    const int count = polyline->GetNbVertices();
    std::vector<double> coordinates;
    // Only a reservation: the curve is given the number of points the iterator really delivered,
    // taken from the size of the vector.
    coordinates.reserve(static_cast<std::size_t>(3 * count));
    for (vertices->Begin(); !vertices->IsExhausted(); vertices->Next())
    {
      double xyz[3] = {0.0, 0.0, 0.0};
      polyline->GetPositionLayer()->Get(vertices->Get(), xyz);
      double global[3] = {xyz[0], xyz[1], xyz[2]};
      if (_transformationType == 2)
        for (int k = 0; k < 3; ++k)
          global[k] = xyz[k] + _coefficients[9 + k];
      else if (_transformationType == 3)
        placement.ApplyToPoint(xyz, global);
      coordinates.insert(coordinates.end(), global, global + 3);
    }
    auto* curve = new VyrQelTessCurve(static_cast<int>(coordinates.size() / 3), coordinates.data(),
                                      _orientations[i], edge);
    _support->AddTessCurve(curve);
  }
  return S_OK;
}
