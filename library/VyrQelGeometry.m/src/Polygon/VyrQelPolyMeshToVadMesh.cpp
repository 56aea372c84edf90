/*
 * Presents a polygon surface as two read-only containers, one of vertices and one of elements,
 * that are walked by index. The shared base supplies the index range and the walk, while the
 * derived containers supply the end index and read each record from the surface on demand. A
 * surface is backed by a triangle mesh or by a triangle and quadrangle mesh, and the first is
 * preferred wherever both could answer. The containers keep a plain pointer to the surface, so it
 * must outlive them.
 */
#include "VyrQelPolyMeshToVadMesh.h"

#include "VyrIPolyMesh.h"
#include "VyrIPolySurface.h"
#include "VyrIPolyTriQuadMesh.h"
#include "VyrQelGetNumberOfElementNodes.h"

#include <new>

namespace
{
// The index range shared by both containers: 1 up to an end index, null index 0.
template <typename Record, typename Index>
class SurfaceContainer : public VyrMshContainer<Record, Index>
{
public:
  explicit SurfaceContainer(VyrIPolySurface* surface) : _surface(surface) {}

  Index GetFirstIndex() const override { return Make(1); }
  Index GetNullIndex() const override { return Make(0); }
  // The end index is one past the last record: 5 triangles give indices 1 to 5 and the end 6. An
  // empty container has its end at 1, equal to the first index.
  Index GetEndIndex() const override { return Make(End()); }
  bool IsNull(const Index& index) const override { return index.value == 0; }
  int GetCount() const override
  {
    int count = 0;
    // Counting walks the whole range, so the cost grows with the size.
    for (Index i = GetFirstIndex(); i.value < GetEndIndex().value; i = GetNextIndex(i))
      ++count;
    return count;
  }
  Index GetNextIndex(const Index& index) const override { return Make(index.value + 1); }

protected:
  virtual std::uint32_t End() const = 0;
  Index Make(std::uint32_t value) const
  {
    Index index;
    index.container = this;
    index.value = value;
    return index;
  }

  VyrIPolySurface* _surface;
};

class VertexContainer : public SurfaceContainer<VyrMshVertex, VyrMshVertexIndex>
{
public:
  using SurfaceContainer::SurfaceContainer;

  VyrMshVertex Get(const VyrMshVertexIndex& index) const override
  {
    VyrMshVertex vertex;
    double xyz[3] = {0.0, 0.0, 0.0};
    bool found = false;
    if (_surface && _surface->GetMesh())
      found = _surface->GetMesh()->GetPosition(static_cast<int>(index.value), xyz);
    else if (_surface && _surface->GetTriQuadMesh())
      found = _surface->GetTriQuadMesh()->GetPosition(static_cast<int>(index.value), xyz);
    // A position that cannot be read gives the default record, without the index set.
    if (!found)
      return vertex;
    vertex.index = index.value;
    vertex.x = xyz[0];
    vertex.y = xyz[1];
    vertex.z = xyz[2];
    return vertex;
  }

private:
  std::uint32_t End() const override
  {
    return _surface ? static_cast<std::uint32_t>(_surface->GetNbVertices()) + 1 : 1;
  }
};

class ElementContainer : public SurfaceContainer<VyrMshElement, VyrMshElementIndex>
{
public:
  using SurfaceContainer::SurfaceContainer;

  VyrMshElement Get(const VyrMshElementIndex& index) const override
  {
    VyrMshElement element;
    if (!_surface)
      return element;
    const int i = static_cast<int>(index.value);
    int read[4] = {0, 0, 0, 0};
    std::int64_t type = 0;
    if (VyrIPolyMesh* mesh = _surface->GetMesh())
    {
      if (mesh->GetTriangle(i, read))
        type = 3;
    }
    else if (VyrIPolyTriQuadMesh* quads = _surface->GetTriQuadMesh())
    {
      if (quads->IsTriangle(i))
      {
        if (quads->GetTriangle(i, read))
          type = 3;
      }
      else if (quads->GetQuadrangle(i, read))
        type = 7;
    }
    // Type 0 means nothing was read, and the default record is returned. Otherwise type 3 has 3
    // nodes and type 7 has 4, so the copy below fits the four entries of read.
    if (type == 0)
      return element;
    element.type = type;
    element.index = index.value;
    const int count = VyrQelGetNumberOfElementNodes(type);
    for (int k = 0; k < count && k < 4; ++k)
      element.vertices[k] = static_cast<std::uint32_t>(read[k]);
    return element;
  }

private:
  std::uint32_t End() const override
  {
    if (!_surface)
      return 1;
    // The meshes are asked in the same order as in Get, so that the range and the records come
    // from the same mesh.
    if (VyrIPolyMesh* mesh = _surface->GetMesh())
      return static_cast<std::uint32_t>(mesh->GetNbTriangles()) + 1;
    if (VyrIPolyTriQuadMesh* quads = _surface->GetTriQuadMesh())
      return static_cast<std::uint32_t>(quads->GetNbTriangles() + quads->GetNbQuadrangles()) + 1;
    return 1;
  }
};
}  // namespace

VyrMshVertexContainer* VyrQelPolyMeshToVadMesh::NewVerticesContainer() const
{
  // Returns null when memory runs out, without throwing.
  return new (std::nothrow) VertexContainer(_surface);
}

VyrMshElementContainer* VyrQelPolyMeshToVadMesh::NewElementsContainer() const
{
  return new (std::nothrow) ElementContainer(_surface);
}
