// A polyhedral body: vertices, edges bounded by two vertices, faces that lie on polygon surfaces
// and are bounded by edges (each edge use carries the vertex line of the surface along which the
// edge runs), and volumes bounded by oriented faces.
//
// The body owns its cells and holds one reference to each surface and vertex line it is given. It is
// made with one reference (`NewNative`) and destroyed by its last Release. Cells are numbered from 1
// in the order they are made. The Make and Add operations take cells of this body only: a cell of
// another body or a null argument makes nothing (null, E_INVALIDARG). Whether the whole is sound is
// the checker's question (VyrPolyBodyChecker).
#pragma once

#include "VyrPolyCell.h"
#include "VyrPolyNativeAttributes.h"
#include "VyrResult.h"

#include <atomic>
#include <memory>
#include <vector>

class VyrIPolyCurve;
class VyrIPolyMesh;
class VyrIPolySurface;
class VyrPolyBody;
class VyrPolyDiagnosis;

// A vertex; its cell tag is its number.
class VyrPolyVertex : public VyrPolyCell
{
public:
  int GetNumber() const { return _number; }

private:
  friend class VyrPolyBody;
  explicit VyrPolyVertex(int number) : VyrPolyCell(number), _number(number) {}
  int _number;
};

class VyrPolyEdge
{
public:
  int GetNumber() const { return _number; }
  VyrPolyVertex* GetVertex(int end) const { return end == 0 ? _first : _last; }

private:
  friend class VyrPolyBody;
  VyrPolyEdge(int number, VyrPolyVertex* first, VyrPolyVertex* last) : _number(number), _first(first), _last(last) {}
  int _number;
  VyrPolyVertex* _first;
  VyrPolyVertex* _last;
};

class VyrPolyFace
{
public:
  // One edge of the face's boundary with the vertex line it follows on the face's surface.
  struct Bound
  {
    VyrPolyEdge* edge;
    VyrIPolyCurve* vertexLine;  // referenced by the body
    int qualifier;
  };

  int GetNumber() const { return _number; }
  VyrIPolySurface* GetSurface() const { return _surface; }
  int GetNbBounds() const { return static_cast<int>(_bounds.size()); }
  // Bound `i` (1-based).
  const Bound& GetBound(int i) const { return _bounds[static_cast<std::size_t>(i - 1)]; }

private:
  friend class VyrPolyBody;
  VyrPolyFace(int number, VyrIPolySurface* surface) : _number(number), _surface(surface) {}
  int _number;
  VyrIPolySurface* _surface;  // referenced by the body
  std::vector<Bound> _bounds;
};

class VyrPolyVolume
{
public:
  struct Bound
  {
    VyrPolyFace* face;
    int orientation;  // +1 the face's side, -1 the other side
    int qualifier;
  };

  int GetNumber() const { return _number; }
  int GetNbBounds() const { return static_cast<int>(_bounds.size()); }
  const Bound& GetBound(int i) const { return _bounds[static_cast<std::size_t>(i - 1)]; }

private:
  friend class VyrPolyBody;
  explicit VyrPolyVolume(int number) : _number(number) {}
  int _number;
  std::vector<Bound> _bounds;
};

class VyrPolyBody
{
public:
  // A new empty body with one reference. With `keepDiagnosis` the checker leaves its diagnosis on
  // the body (Poly::GetDiagnosis); without, only the checker's own answer tells.
  static VyrPolyBody* NewNative(bool keepDiagnosis);

  VyrPolyBody(const VyrPolyBody&) = delete;
  VyrPolyBody& operator=(const VyrPolyBody&) = delete;

  // The count is atomic: the threads of an interference operator reference the bodies they compare
  // (each interference holds its two bodies), and one body takes part in several couples at once.
  void AddRef() { ++_references; }
  void Release();

  VyrPolyVertex* MakeVertex();
  VyrPolyEdge* MakeEdge(VyrPolyVertex* first, VyrPolyVertex* last);
  // A face on `surface`, which the body references.
  VyrPolyFace* MakeFace(VyrIPolySurface* surface);
  // A face on a new surface that holds the mesh (its positions are the mesh's; no other layer); the
  // body holds the surface's one reference. Null for no mesh.
  VyrPolyFace* MakeFace(std::unique_ptr<VyrIPolyMesh> mesh);
  VyrPolyVolume* MakeVolume();
  // Bounds the face by the edge along the vertex line (referenced by the body).
  HRESULT FaceAddEdge(VyrPolyFace* face, VyrPolyEdge* edge, VyrIPolyCurve* vertexLine, int qualifier);
  // Bounds the volume by the face, on its side when `orientation` is +1, the other side when -1.
  HRESULT VolumeAddFace(VyrPolyVolume* volume, VyrPolyFace* face, int orientation, int qualifier);

  int GetNbVertices() const { return static_cast<int>(_vertices.size()); }
  int GetNbEdges() const { return static_cast<int>(_edges.size()); }
  int GetNbFaces() const { return static_cast<int>(_faces.size()); }
  int GetNbVolumes() const { return static_cast<int>(_volumes.size()); }
  // The cell numbered `i` (1-based); null outside the body.
  VyrPolyVertex* GetVertex(int i) const;
  VyrPolyEdge* GetEdge(int i) const;
  VyrPolyFace* GetFace(int i) const;
  VyrPolyVolume* GetVolume(int i) const;
  bool Owns(const VyrPolyVertex* vertex) const { return vertex && GetVertex(vertex->GetNumber()) == vertex; }
  bool Owns(const VyrPolyEdge* edge) const { return edge && GetEdge(edge->GetNumber()) == edge; }
  bool Owns(const VyrPolyFace* face) const { return face && GetFace(face->GetNumber()) == face; }

  // The body's own attributes (skin type, sag); every body has them.
  VyrPolyNativeAttributes* GetNativeAttributes() { return &_attributes; }
  const VyrPolyNativeAttributes* GetNativeAttributes() const { return &_attributes; }

  bool KeepsDiagnosis() const { return _keepDiagnosis; }
  const VyrPolyDiagnosis* GetDiagnosis() const { return _diagnosis.get(); }
  void SetDiagnosis(std::unique_ptr<VyrPolyDiagnosis> diagnosis);

private:
  explicit VyrPolyBody(bool keepDiagnosis);
  ~VyrPolyBody();

  bool _keepDiagnosis;
  std::atomic<int> _references{1};
  std::vector<std::unique_ptr<VyrPolyVertex>> _vertices;
  std::vector<std::unique_ptr<VyrPolyEdge>> _edges;
  std::vector<std::unique_ptr<VyrPolyFace>> _faces;
  std::vector<std::unique_ptr<VyrPolyVolume>> _volumes;
  std::unique_ptr<VyrPolyDiagnosis> _diagnosis;
  VyrPolyNativeAttributes _attributes;
};

namespace Poly
{
// The skin type of a body (0 faces, 1 the skin of a volume, as VyrPolySkinType). E_INVALIDARG for no
// body or another value.
HRESULT SetSkinType(VyrPolyBody* body, int type);
// The skin type; 0 for no body.
int GetSkinType(const VyrPolyBody* body);
}  // namespace Poly
