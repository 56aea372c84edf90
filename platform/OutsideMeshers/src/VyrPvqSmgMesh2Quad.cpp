/*
 * Converts a triangle mesh into a quadrangle mesh, or into an improved triangle mesh, depending on
 * which of the two factory functions made the object. The setters only store values; Run copies
 * the source, optionally remeshes it, smooths it and then either exports triangles or pairs them
 * along a cross field. The getters read what the last successful run left, so Run has to come
 * after the setters and before them.
 */
#include "VyrIPvqSmgMesh2Quad.h"

#include "VyrPolyMeshImpl.h"
#include "VyrRemeshField.h"
#include "VyrRemeshWork.h"
#include "VyrTolerance.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace
{
constexpr double kDominantPairing = 0.5;  // least score of a pairing in a quadrangle-dominant result
constexpr double kAllPairing = 0.05;      // every convex pairing

// The source mesh is not owned and is read anew by each Run, so it must outlive the last one.
class VyrPvqSmgMesh2QuadImpl : public VyrIPvqSmgMesh2Quad
{
public:
  VyrPvqSmgMesh2QuadImpl(VyrIPolyMesh* mesh, bool simplexOnly, double resolution)
    : _mesh(mesh), _simplexOnly(simplexOnly), _resolution(resolution)
  {}

  void SetSizes(double target, double minimum, double maximum, bool relative) override
  {
    _target = target, _minimum = minimum, _maximum = maximum, _relative = relative;
  }
  void SetParameters(bool extrinsic, bool dominant, bool alignToBoundaries, int smoothIterations) override
  {
    _extrinsic = extrinsic, _dominant = dominant, _align = alignToBoundaries, _smooth = smoothIterations;
  }
  void SetCreaseAngle(double degrees) override { _crease = degrees; }
  void SetLevelOfReconstruction(int level) override { _level = level; }
  void SetRemeshing(int passes, bool keepBorders, int mode) override
  {
    _remeshPasses = passes, _keepBorders = keepBorders, _remeshMode = mode;
  }

  HRESULT Run() override;
  VyrSobMeshBase* GetSubdivisionMesh() const override;
  std::shared_ptr<VyrIPolyMesh> GetPolyMesh() const override { return _triangles; }

private:
  VyrIPolyMesh* _mesh;  // borrowed
  bool _simplexOnly;
  double _resolution;
  // Negative means not set.
  double _target = -1.0, _minimum = -1.0, _maximum = -1.0;
  bool _relative = false;
  bool _extrinsic = true, _dominant = true, _align = true;
  int _smooth = 0;
  double _crease = 30.0;
  int _level = 1;
  int _remeshPasses = 0;
  bool _keepBorders = true;
  int _remeshMode = 0;

  bool _done = false;
  VyrRemeshMesh _result;
  std::shared_ptr<VyrIPolyMesh> _triangles;
};

HRESULT VyrPvqSmgMesh2QuadImpl::Run()
{
  // Former results go first, so that after a failed run both getters give null instead of outdated
  // data.
  _done = false;
  _result = VyrRemeshMesh();
  _triangles.reset();
  if (!_mesh || _remeshMode != 0)
    return E_INVALIDARG;
  VyrRemeshMesh input;
  // The source counts vertices and triangles from 1, the working mesh from 0.
  for (int v = 1; v <= _mesh->GetNbVertices(); ++v)
  {
    double xyz[3];
    _mesh->GetPosition(v, xyz);
    input.vertices.emplace_back(xyz);
  }
  for (int t = 1; t <= _mesh->GetNbTriangles(); ++t)
  {
    int v[3];
    if (!_mesh->GetTriangle(t, v))
      return E_INVALIDARG;
    input.triangles.push_back({v[0] - 1, v[1] - 1, v[2] - 1});
  }
  if (!VyrRemeshWork::IsSound(input))
    return E_INVALIDARG;

  // Relative sizes are fractions of the bounding box diagonal: 0.01 on a diagonal of 200 gives a
  // size of 2.
  double scale = 1.0;
  if (_relative)
  {
    VyrMathPoint low = input.vertices.front(), high = low;
    for (const auto& p : input.vertices)
      for (int k = 0; k < 3; ++k)
        low[k] = std::min(low[k], p[k]), high[k] = std::max(high[k], p[k]);
    scale = high.DistanceTo(low);
  }
  VyrRemeshSettings settings;
  settings.targetSize = _target * scale;
  // Never below the resolution, which also takes over when no minimum is set.
  settings.minSize = std::max(_minimum * scale, _resolution);
  settings.maxSize = _maximum * scale;
  settings.ridgeAngle = _crease;
  settings.iterations = _remeshPasses > 0 ? _remeshPasses : 0;
  // A target size is required only if remeshing passes are asked for.
  if (_remeshPasses > 0 && !(settings.targetSize > 0.0))
    return E_INVALIDARG;
  if (!(settings.targetSize > 0.0))
    settings.targetSize = 1.0;  // no remeshing: the size plays no part
  if (_keepBorders)
  {
    // Edges used by a single triangle are the border. They must be added before the work object is
    // built from the input.
    std::map<VyrRemeshWork::Edge, int> uses;
    for (const auto& t : input.triangles)
      for (int k = 0; k < 3; ++k)
        ++uses[VyrRemeshWork::Key(t[static_cast<std::size_t>(k)], t[static_cast<std::size_t>((k + 1) % 3)])];
    for (const auto& [edge, count] : uses)
      if (count == 1)
        input.requiredEdges.push_back({edge.first, edge.second});
  }

  VyrRemeshWork work(input, settings);
  if (_remeshPasses > 0)
    work.Run();
  else
    work.Equalize();
  // A level of 2 or more adds one smoothing pass: 3 iterations at level 2 make 4 passes.
  for (int pass = 0; pass < _smooth + (_level >= 2 ? 1 : 0); ++pass)
    work.Smooth();

  if (_simplexOnly)
  {
    work.Export(_result);
    auto triangles = VyrPolyMeshImpl::New();
    for (const auto& p : _result.vertices)
      triangles->AddVertex(p.Data());
    // Vertices were added in order, so position plus one is the number the triangles need.
    for (const auto& t : _result.triangles)
      triangles->AddTriangle(t[0] + 1, t[1] + 1, t[2] + 1);
    _triangles = std::shared_ptr<VyrIPolyMesh>(std::move(triangles));
  }
  else
  {
    // Computed after the last change to the work mesh, because the directions are looked up by its
    // vertices and must fit their final positions. The smoothing count also lengthens the
    // smoothing of the field.
    const VyrRemeshField field = VyrRemeshField::Compute(work, _extrinsic, true, _align, _smooth, 0);
    work.Pair(_dominant ? kDominantPairing : kAllPairing, &field.directions, _result);
  }
  _done = true;
  return S_OK;
}

// Each call builds a separate mesh, which is not kept here and so belongs to the caller. Gives
// null before a successful run and for a triangles-only object.
VyrSobMeshBase* VyrPvqSmgMesh2QuadImpl::GetSubdivisionMesh() const
{
  if (!_done || _simplexOnly)
    return nullptr;
  auto* mesh = new VyrSobMeshBase;
  // Maps result positions to the new vertex pointers the faces are made from.
  std::vector<VyrSobVertex*> vertices;
  for (const auto& p : _result.vertices)
    vertices.push_back(mesh->AddVertex(p.Data()));
  for (const auto& q : _result.quadrangles)
    mesh->AddFace(vertices[q[0]], vertices[q[1]], vertices[q[2]], vertices[q[3]]);
  for (const auto& t : _result.triangles)
    mesh->AddFace(vertices[t[0]], vertices[t[1]], vertices[t[2]]);
  return mesh;
}
}  // namespace

// Makes the quadrangle variant. The factory is only checked for null; the length tolerance becomes
// the lower limit of the element size.
VyrIPvqSmgMesh2Quad* VyrPvqSmgCreateMesh2TriQuad(VyrGeoFactory* factory, VyrSoftwareConfiguration* /*configuration*/,
                                                 const VyrTolerance& tolerance, VyrIPolyMesh* mesh)
{
  if (!factory || !mesh)
    return nullptr;
  return new VyrPvqSmgMesh2QuadImpl(mesh, false, tolerance.GetLengthTolerance());
}

// Makes the triangles-only variant, whose result comes from GetPolyMesh. Options other than -1 are
// refused.
VyrIPvqSmgMesh2Quad* VyrPvqSmgCreateMesh2TriQuad(VyrSoftwareConfiguration* /*configuration*/, const VyrTolerance& tolerance,
                                                 VyrIPolyMesh* mesh, int option)
{
  if (!mesh || option != -1)
    return nullptr;
  return new VyrPvqSmgMesh2QuadImpl(mesh, true, tolerance.GetLengthTolerance());
}
