// The mesh interface through which the mesher core reads the surface it meshes: a mesh hands out
// containers, each with an index range (first index, end index, next index) and the record at an
// index. Containers are reference counted: one reference for whoever asked for it, who releases it.
#pragma once

#include <cstdint>

// The reference-counted base of the mesher core's containers.
class VyrMshBase
{
public:
  VyrMshBase() = default;
  VyrMshBase(const VyrMshBase&) = delete;
  VyrMshBase& operator=(const VyrMshBase&) = delete;

  void AddRef() { ++_references; }
  void Release()
  {
    if (--_references == 0)
      delete this;
  }

protected:
  virtual ~VyrMshBase() = default;

private:
  int _references = 1;
};

// An index of a container, carrying the container it belongs to.
struct VyrMshIndex
{
  const VyrMshBase* container = nullptr;
  std::uint32_t value = 0;
  bool operator==(const VyrMshIndex& other) const { return container == other.container && value == other.value; }
};
struct VyrMshVertexIndex : VyrMshIndex
{
};
struct VyrMshElementIndex : VyrMshIndex
{
};

struct VyrMshVertex
{
  std::uint32_t index = 0;
  double x = 0.0;
  double y = 0.0;
  double z = 0.0;
  std::uint32_t flag = 0;
};

struct VyrMshElement
{
  std::int64_t type = 0;
  std::uint32_t index = 0;
  std::uint32_t reserved = 0;
  std::uint32_t vertices[27] = {};
};

// A container of records of one kind.
template <typename Record, typename Index>
class VyrMshContainer : public VyrMshBase
{
public:
  virtual Index GetFirstIndex() const = 0;
  virtual Index GetNullIndex() const = 0;
  virtual Index GetEndIndex() const = 0;
  virtual bool IsNull(const Index& index) const = 0;
  // The number of indices from the first one, stepping with GetNextIndex, up to the end index.
  virtual int GetCount() const = 0;
  virtual Record Get(const Index& index) const = 0;
  virtual Index GetNextIndex(const Index& index) const = 0;
};
using VyrMshVertexContainer = VyrMshContainer<VyrMshVertex, VyrMshVertexIndex>;
using VyrMshElementContainer = VyrMshContainer<VyrMshElement, VyrMshElementIndex>;

// The mesh itself. A mesh gives none of the containers it does not have (null).
class VyrIMshMesh
{
public:
  virtual ~VyrIMshMesh() = default;

  virtual VyrMshVertexContainer* NewVerticesContainer() const { return nullptr; }
  virtual VyrMshElementContainer* NewElementsContainer() const { return nullptr; }
  // Topological vertices, edges, faces and domains, and the tag system.
  virtual VyrMshBase* NewTopologicalVerticesContainer() const { return nullptr; }
  virtual VyrMshBase* NewTopologicalEdgesContainer() const { return nullptr; }
  virtual VyrMshBase* NewTopologicalFacesContainer() const { return nullptr; }
  virtual VyrMshBase* NewDomainsContainer() const { return nullptr; }
  virtual VyrMshBase* NewTagSystem() const { return nullptr; }
};
