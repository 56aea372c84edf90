/*
 * Builds a boundary model of vertices, edges, faces and volumes, and checks that it is consistent.
 * The body owns its cells and numbers them from 1 in order of creation, each number leading back
 * to the cell's slot. Cells are made from the bottom up, because edges need vertices of the same
 * body and bounds need cells that already exist. The Make and Add methods refuse null or foreign
 * cells but leave geometry and orientation to VyrPolyBodyChecker. The checker collects faults in a
 * VyrPolyDiagnosis, which the body can keep.
 */
#include "VyrPolyBody.h"

#include "VyrIPolyCurve.h"
#include "VyrIPolySurface.h"
#include "VyrPolyBodyChecker.h"
#include "VyrPolyDiagnosis.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

VyrPolyBody* VyrPolyBody::NewNative(bool keepDiagnosis) { return new VyrPolyBody(keepDiagnosis); }

VyrPolyBody::VyrPolyBody(bool keepDiagnosis) : _keepDiagnosis(keepDiagnosis) {}

VyrPolyBody::~VyrPolyBody()
{
  // Gives back the references taken in FaceAddEdge and MakeFace. This has to happen here, while
  // the faces still exist; the cells themselves go afterwards with their unique_ptrs.
  for (const auto& face : _faces)
  {
    for (const VyrPolyFace::Bound& bound : face->_bounds)
      bound.vertexLine->Release();
    face->_surface->Release();
  }
}

void VyrPolyBody::Release()
{
  // The body may be gone after this, so nothing may touch a member past the delete.
  if (--_references == 0)
    delete this;
}

VyrPolyVertex* VyrPolyBody::MakeVertex()
{
  // The number is one more than the slot the cell is about to take, and At relies on that. Cells
  // are held by pointer, so the address returned stays valid when the vector grows.
  _vertices.push_back(std::unique_ptr<VyrPolyVertex>(new VyrPolyVertex(GetNbVertices() + 1)));
  return _vertices.back().get();
}

VyrPolyEdge* VyrPolyBody::MakeEdge(VyrPolyVertex* first, VyrPolyVertex* last)
{
  // Equal ends are accepted here; CheckEdges reports them as a degenerate edge.
  if (!Owns(first) || !Owns(last))
    return nullptr;
  _edges.push_back(std::unique_ptr<VyrPolyEdge>(new VyrPolyEdge(GetNbEdges() + 1, first, last)));
  return _edges.back().get();
}

VyrPolyFace* VyrPolyBody::MakeFace(VyrIPolySurface* surface)
{
  if (!surface)
    return nullptr;
  // The face holds its own reference, and the caller keeps and must still release the one it came
  // with.
  surface->AddRef();
  _faces.push_back(std::unique_ptr<VyrPolyFace>(new VyrPolyFace(GetNbFaces() + 1, surface)));
  return _faces.back().get();
}

VyrPolyFace* VyrPolyBody::MakeFace(std::unique_ptr<VyrIPolyMesh> mesh)
{
  if (!mesh)
    return nullptr;
  // The new surface starts with the creator's reference, MakeFace adds the face's, and the Release
  // below drops the first: 1, 2, 1.
  auto* surface = new VyrIPolySurface(std::move(mesh), nullptr, nullptr, nullptr);
  VyrPolyFace* face = MakeFace(surface);
  surface->Release();  // the face's reference is the one left
  return face;
}

VyrPolyVolume* VyrPolyBody::MakeVolume()
{
  _volumes.push_back(std::unique_ptr<VyrPolyVolume>(new VyrPolyVolume(GetNbVolumes() + 1)));
  return _volumes.back().get();
}

HRESULT VyrPolyBody::FaceAddEdge(VyrPolyFace* face, VyrPolyEdge* edge, VyrIPolyCurve* vertexLine, int qualifier)
{
  if (!Owns(face) || !Owns(edge) || !vertexLine)
    return E_INVALIDARG;
  // Taken only after the arguments pass, so a refused call leaves the count as it was. Whether the
  // line fits the face's mesh is left to CheckFace.
  vertexLine->AddRef();
  face->_bounds.push_back({edge, vertexLine, qualifier});
  return S_OK;
}

HRESULT VyrPolyBody::VolumeAddFace(VyrPolyVolume* volume, VyrPolyFace* face, int orientation, int qualifier)
{
  // Ownership is tested by looking the number up in this body and comparing addresses, since a
  // volume of another body can carry the same number. The orientation is stored as given;
  // CheckVolumes reports values other than +1 and -1.
  if (!volume || GetVolume(volume->GetNumber()) != volume || !Owns(face))
    return E_INVALIDARG;
  volume->_bounds.push_back({face, orientation, qualifier});
  return S_OK;
}

namespace
{
template <class Cell>
Cell* At(const std::vector<std::unique_ptr<Cell>>& cells, int i)
{
  // With three cells, 3 gives slot 2, while 0 and 4 give nullptr. The range is tested before the
  // cast, which would turn a negative index into a huge one.
  return i >= 1 && i <= static_cast<int>(cells.size()) ? cells[static_cast<std::size_t>(i - 1)].get() : nullptr;
}
}  // namespace

VyrPolyVertex* VyrPolyBody::GetVertex(int i) const { return At(_vertices, i); }
VyrPolyEdge* VyrPolyBody::GetEdge(int i) const { return At(_edges, i); }
VyrPolyFace* VyrPolyBody::GetFace(int i) const { return At(_faces, i); }
VyrPolyVolume* VyrPolyBody::GetVolume(int i) const { return At(_volumes, i); }

// Takes ownership and frees any earlier diagnosis, so pointers to that one become invalid.
void VyrPolyBody::SetDiagnosis(std::unique_ptr<VyrPolyDiagnosis> diagnosis) { _diagnosis = std::move(diagnosis); }

HRESULT Poly::SetSkinType(VyrPolyBody* body, int type)
{
  // The integer is compared with the known values before the cast, so no other number gets into
  // the attributes as an enum.
  if (!body || (type != static_cast<int>(VyrPolySkinType::Faces) && type != static_cast<int>(VyrPolySkinType::Volume)))
    return E_INVALIDARG;
  body->GetNativeAttributes()->SetSkinType(static_cast<VyrPolySkinType>(type));
  return S_OK;
}

int Poly::GetSkinType(const VyrPolyBody* body)
{
  // A null body yields 0 instead of an error.
  return body ? static_cast<int>(body->GetNativeAttributes()->GetSkinType()) : 0;
}

const VyrPolyDiagnosis* Poly::GetDiagnosis(const VyrPolyBody* body) { return body ? body->GetDiagnosis() : nullptr; }

namespace
{
using Point = std::array<double, 3>;
using Fault = VyrPolyDiagnosis::Fault;

// Where the faces put each vertex: the first end of a vertex line at it fixes the point, the others
// must fall on it.
class VertexPlaces
{
public:
  explicit VertexPlaces(int count) : _points(static_cast<std::size_t>(count)), _placed(_points.size(), false) {}

  // False when the vertex was placed elsewhere before.
  bool Place(const VyrPolyVertex* vertex, const Point& point)
  {
    // The vertex must belong to the checked body, otherwise its number could fall outside the
    // arrays. CheckFace tests ownership before calling.
    const auto at = static_cast<std::size_t>(vertex->GetNumber() - 1);
    if (!_placed[at])
    {
      _points[at] = point;
      _placed[at] = true;
      return true;
    }
    const Point& first = _points[at];
    // The tolerance grows with the largest coordinate of either point: at 100 it is about 1e-4, so
    // a gap of 5e-5 passes and 2e-4 does not.
    double scale = 0.0;
    double gap = 0.0;
    for (int k = 0; k < 3; ++k)
    {
      scale = std::max({scale, std::fabs(first[k]), std::fabs(point[k])});
      gap = std::max(gap, std::fabs(first[k] - point[k]));
    }
    // The surfaces keep their points in single precision.
    return gap <= kRelativeGap * scale + kAbsoluteGap;
  }

private:
  static constexpr double kRelativeGap = 1e-6;
  // Keeps the tolerance above zero for points at or near the origin, where the relative part
  // vanishes.
  static constexpr double kAbsoluteGap = 1e-12;
  // Must stay declared before _placed, whose initializer reads the size of this vector.
  std::vector<Point> _points;
  std::vector<bool> _placed;
};

void CheckEdges(const VyrPolyBody& body, VyrPolyDiagnosis& diagnosis)
{
  for (int e = 1; e <= body.GetNbEdges(); ++e)
  {
    const VyrPolyEdge* edge = body.GetEdge(e);
    if (!body.Owns(edge->GetVertex(0)) || !body.Owns(edge->GetVertex(1)))
      diagnosis.Add(Fault::EdgeWithoutVertex, e, "edge " + std::to_string(e) + " misses a vertex");
    else if (edge->GetVertex(0) == edge->GetVertex(1))
      diagnosis.Add(Fault::DegenerateEdge, e, "edge " + std::to_string(e) + " starts and ends on one vertex");
  }
}

// Each test guards the ones after it, and a bound adds at most one fault. The places are shared by
// all faces, so the face checked first fixes a vertex and a later one that disagrees gets the
// fault.
void CheckFace(const VyrPolyBody& body, const VyrPolyFace& face, VertexPlaces& places, VyrPolyDiagnosis& diagnosis)
{
  const int f = face.GetNumber();
  const std::string name = "face " + std::to_string(f);
  const VyrIPolySurface* surface = face.GetSurface();
  const VyrIPolyMesh* mesh = surface ? surface->GetMesh() : nullptr;
  if (!mesh)
  {
    diagnosis.Add(Fault::FaceWithoutSurface, f, name + " has no surface");
    return;
  }
  for (int b = 1; b <= face.GetNbBounds(); ++b)
  {
    const VyrPolyFace::Bound& bound = face.GetBound(b);
    // A foreign edge is only compared, not read, because its body may no longer exist.
    if (!body.Owns(bound.edge))
    {
      diagnosis.Add(Fault::ForeignEdge, f, name + " is bounded by an edge of another body");
      continue;
    }
    const VyrIPolyCurve& line = *bound.vertexLine;
    const int count = line.GetNbVertices();
    // A line needs two points to have two ends. Its entries are vertex numbers of the mesh counted
    // from 1, so with 4 mesh vertices an entry of 0 or 5 fails. This must hold before GetPosition
    // is called with them.
    bool inside = count >= 2;
    for (int i = 1; inside && i <= count; ++i)
      inside = line.GetVertex(i) >= 1 && line.GetVertex(i) <= mesh->GetNbVertices();
    if (!inside)
    {
      diagnosis.Add(Fault::BadVertexLine, f,
                    name + ": the vertex line of edge " + std::to_string(bound.edge->GetNumber()) +
                        " does not lie on its surface");
      continue;
    }
    const int first = line.GetVertex(1);
    const int last = line.GetVertex(count);
    if (first == last)
    {
      diagnosis.Add(Fault::ClosedLineOnOpenEdge, f,
                    name + ": the vertex line of edge " + std::to_string(bound.edge->GetNumber()) +
                        " is closed on an open edge");
      continue;
    }
    Point start{}, end{};
    mesh->GetPosition(first, start.data());
    mesh->GetPosition(last, end.data());
    // The line is taken to run from the edge's vertex 0 to its vertex 1, whatever the qualifier
    // says.
    const VyrPolyVertex* a = bound.edge->GetVertex(0);
    const VyrPolyVertex* z = bound.edge->GetVertex(1);
    if (!body.Owns(a) || !body.Owns(z))
      continue;  // reported with the edges
    // If the start disagrees, the end is not placed for this bound.
    if (!places.Place(a, start) || !places.Place(z, end))
      diagnosis.Add(Fault::VertexPositionsDiffer, f,
                    name + ": edge " + std::to_string(bound.edge->GetNumber()) +
                        " ends where the other faces do not place its vertices");
  }
}

void CheckVolumes(const VyrPolyBody& body, VyrPolyDiagnosis& diagnosis)
{
  for (int v = 1; v <= body.GetNbVolumes(); ++v)
  {
    const VyrPolyVolume* volume = body.GetVolume(v);
    const std::string name = "volume " + std::to_string(v);
    std::vector<const VyrPolyFace*> seen;
    for (int b = 1; b <= volume->GetNbBounds(); ++b)
    {
      const VyrPolyVolume::Bound& bound = volume->GetBound(b);
      // The order matters: a foreign face must be caught before the last branch, which reads its
      // number.
      if (!body.Owns(bound.face))
        diagnosis.Add(Fault::ForeignFace, v, name + " is bounded by a face of another body");
      else if (bound.orientation != 1 && bound.orientation != -1)
        diagnosis.Add(Fault::BadOrientation, v, name + ": a face is oriented neither +1 nor -1");
      else if (std::find(seen.begin(), seen.end(), bound.face) != seen.end())
        diagnosis.Add(Fault::FaceTwiceInVolume, v,
                      name + " is bounded twice by face " + std::to_string(bound.face->GetNumber()));
      // Recorded even after a fault, so a face first added with a bad orientation still counts
      // when it appears again.
      seen.push_back(bound.face);
    }
  }
}
}  // namespace

// Adds to the given diagnosis without clearing it. S_FALSE means the check ran and found errors;
// SUCCEEDED accepts that value too, so callers have to compare with S_OK.
HRESULT VyrPolyBodyChecker::FullCheck(const VyrPolyBody* body, VyrPolyDiagnosis& diagnosis)
{
  if (!body)
    return E_INVALIDARG;
  CheckEdges(*body, diagnosis);
  // One table serves every face, since comparing placements across faces is its purpose.
  VertexPlaces places(body->GetNbVertices());
  for (int f = 1; f <= body->GetNbFaces(); ++f)
    CheckFace(*body, *body->GetFace(f), places, diagnosis);
  CheckVolumes(*body, diagnosis);
  return diagnosis.GetNbErrors() == 0 ? S_OK : S_FALSE;
}

HRESULT VyrPolyBodyChecker::FullCheck(VyrPolyBody* body)
{
  if (!body)
    return E_INVALIDARG;
  auto diagnosis = std::make_unique<VyrPolyDiagnosis>();
  const HRESULT checked = FullCheck(static_cast<const VyrPolyBody*>(body), *diagnosis);
  // The result is already in checked, so the diagnosis can be moved away. When the body does not
  // keep it, it is freed on return and only the code remains.
  if (body->KeepsDiagnosis())
    body->SetDiagnosis(std::move(diagnosis));
  return checked;
}
