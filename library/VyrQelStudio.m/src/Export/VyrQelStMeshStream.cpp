// The mesh stream written: its buffer, the partitions, their objects and fathers streamed, the frozen
// objects and the moved nodes. Reading a stream back lives in VyrQelStMeshStreamReading.cpp.
#include "VyrQelStMeshStream.h"

#include "VyrIQelStPartition.h"
#include "VyrIQelStreamParameterAccess.h"
#include "VyrMarshal.h"
#include "VyrQelExtIStPartition.h"
#include "VyrQelMeshDomain.h"
#include "VyrQelPointOnSupport.h"
#include "VyrQelStListOfObjects.h"
#include "VyrQelStMeshStreamLocal.h"
#include "VyrQelStNode.h"
#include "VyrQelStObject.h"
#include "VyrQelStSpecsManager.h"
#include "VyrQelStudioOfMesh.h"
#include "VyrQelTraceServices.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <string>

using namespace VyrQelStMeshStreamLocal;

namespace
{
constexpr const char* kClassName = "VyrQelStMeshStream";
// How far a node placed apart from its support must lie from it to be written as moved, in
// geometric tolerances.
constexpr double kMovedFactor = 5.0;

// The number of characters of a UTF-8 text.
std::uint32_t CharacterCount(const std::string& text)
{
  std::uint32_t count = 0;
  // In UTF-8 each byte after the first of a character has the form 10xxxxxx and is not counted.
  // The two bytes C3 A9 make one character: C3 masked gives C0 and counts, A9 masked gives 80 and
  // does not.
  for (const unsigned char c : text)
    count += (c & 0xC0) != 0x80 ? 1 : 0;
  return count;
}

void WriteArray(VyrMarshal& archive, const void* data, std::size_t bytes)
{
  // Writes the raw bytes with no length of their own, so the reader has to find the size from the
  // counts and kinds written around them. The size is narrowed to 32 bits and must fit in them.
  archive.Write(data, static_cast<std::uint32_t>(bytes));
}

// The dimension 4 counts the inner nodes, which are nodes for the frozen and moved lists.
template <class Visit>
void ForEachObject(VyrQelStudioOfMesh* studio, Visit visit)
{
  // The next object is read after the visit returns, so a visit must not remove the object it is
  // given or move it to another list.
  for (VyrIQelStPartition* partition = studio->GetFirstPartition(); partition; partition = partition->GetNext())
    for (int type = 0; type < kVyrQelStNumberOfTypes; ++type)
      for (VyrQelStObject* object = partition->GetFirst(type); object; object = object->GetNext())
        visit(type, object);
}

bool IsNode(int type) { return type == VyrQelStTypeNode || type == VyrQelStTypeIntNode; }
}  // namespace

// The level matters to StreamFaces, which leaves out the connectivity of the faces below 2. The
// studio is held as a plain pointer and must outlive this object.
VyrQelStMeshStream::VyrQelStMeshStream(VyrQelStudioOfMesh* studio, std::uint16_t level)
    : _Studio(studio), _Level(level)
{
  VyrQelTraceServices::RegisterObject(1, this, kClassName);
}

VyrQelStMeshStream::~VyrQelStMeshStream() { VyrQelTraceServices::RegisterObject(2, this, kClassName); }

// --- Buffer -------------------------------------------------------------------------------------

HRESULT VyrQelStMeshStream::GetStream(std::uint32_t& length, unsigned char*& bytes) const
{
  // The outputs are cleared first, so a failed allocation leaves a zero length and a null pointer.
  // An empty buffer gives the same outputs with S_OK. Otherwise the caller receives a copy and
  // must free it with delete[].
  length = 0;
  bytes = nullptr;
  if (_Buffer.empty())
    return S_OK;
  bytes = new (std::nothrow) unsigned char[_Buffer.size()];
  if (!bytes)
    return E_OUTOFMEMORY;
  std::copy(_Buffer.begin(), _Buffer.end(), bytes);
  length = static_cast<std::uint32_t>(_Buffer.size());
  return S_OK;
}

HRESULT VyrQelStMeshStream::SetStream(std::uint32_t length, const unsigned char* bytes)
{
  // The previous content goes before the arguments are tested, so after a failure the buffer is
  // empty rather than holding an older stream. The bytes are copied and the caller keeps its own
  // array.
  _Buffer.clear();
  if (length == 0)
    return S_OK;
  if (!bytes)
    return E_INVALIDARG;
  try
  {
    _Buffer.assign(bytes, bytes + length);
  }
  catch (const std::bad_alloc&)
  {
    return E_OUTOFMEMORY;
  }
  return S_OK;
}

// --- Writing ------------------------------------------------------------------------------------

HRESULT VyrQelStMeshStream::Stream()
{
  // GetStreamSize fills the buffer only as its last step, so clearing it here makes sure that a
  // failed write leaves nothing for GetStream to return.
  _Buffer.clear();
  VyrMarshal archive(VyrMarshalMode::Write);
  archive.OpenArchiving();
  const HRESULT result = GetStreamSize(archive);
  // The archive is closed whether the writing succeeded or not, which is why the result is kept
  // and returned afterwards.
  archive.CloseArchiving();
  return result;
}

// Writes the whole stream, not just its size. The order is fixed: version, stream parameter,
// domain tags and stamps, partitions, supports of the specifications, frozen objects, moved nodes.
// A reader goes through the fields in sequence, so a field added, dropped or moved here changes
// the format.
HRESULT VyrQelStMeshStream::GetStreamSize(VyrMarshal& archive)
{
  if (!_Studio)
    return VYR_FAIL("the stream has no studio");
  // The count goes into the stream before the partitions themselves, and is compared at the end
  // with the number really written.
  const unsigned int partitionCount = _Studio->GetNumberOfPartitions(-1);
  archive.WriteUInt32(kVersion);

  // The mesher's current stream parameter, so that a later request can tell whether its rules
  // are the same.
  std::uint32_t value = 0;
  std::int32_t index = 0;
  std::string text;
  if (const VyrIQelStreamParameterAccess_var parameters(static_cast<VyrBaseUnknown*>(_Studio)); parameters)
  {
    index = parameters->GetIndex();
    parameters->GetValue(index, value);
    VyrUnicodeString name;
    parameters->GetName(index, name);
    text = name.ConvertToChar();
  }
  archive.WriteUInt32(value);
  // The length is given in characters, not in bytes, and the text itself is written only when
  // there is one. Without parameter access the stream gets value 0, length 0 and index 0.
  archive.WriteUInt32(CharacterCount(text));
  if (!text.empty())
    archive.WriteText(text);
  archive.WriteInt32(index);

  int domainCount = 0;
  int* domainTags = nullptr;
  int* domainStamps = nullptr;
  // The tags and the stamps come back as two parallel arrays, which are deleted here once they are
  // written. CheckStream compares these stamps with those of the mesh later on.
  _Studio->GetDomainStamps(domainCount, domainTags, domainStamps);
  archive.WriteUInt32(static_cast<std::uint32_t>(domainCount));
  if (domainCount > 0)
  {
    WriteArray(archive, domainTags, sizeof(std::uint32_t) * static_cast<std::size_t>(domainCount));
    WriteArray(archive, domainStamps, sizeof(std::uint32_t) * static_cast<std::size_t>(domainCount));
  }
  delete[] domainTags;
  delete[] domainStamps;

  archive.WriteUInt32(partitionCount);
  unsigned int written = 0;
  // The partition list is walked once for each dimension, so the points are written first, then
  // the edges, the faces and the volumes, whatever their order in the studio. A partition of
  // another dimension would not be written, and the final count would then make the whole stream
  // fail.
  for (int dimension = 0; dimension <= 3; ++dimension)
    for (VyrIQelStPartition* partition = _Studio->GetFirstPartition(); partition; partition = partition->GetNext())
    {
      if (partition->GetDimension() != dimension)
        continue;
      // StreamPartition refers to the fathers by tag and writes 0 for a missing one, so a
      // partition of tag 0 could not be told from no father at all.
      if (partition->GetTag() == 0)
      {
        partition->Dump(0);
        return VYR_FAIL("a partition to stream has no tag");
      }
      archive.WriteUInt32(partition->GetTag());
      if (FAILED(StreamPartition(archive, partition)))
      {
        if (Print())
          Print()->TraPrint("VyrQelStMeshStream::GetStreamSize: partition %u cannot be written\n",
                            partition->GetTag());
        partition->Dump(0);
        return VYR_FAIL("a partition cannot be written to the stream");
      }
      ++written;
    }

  unsigned int supportCount = 0;
  unsigned int* supportTags = nullptr;
  if (VyrQelStSpecsManager* specs = _Studio->GetSpecManager())
    specs->GetSpecsSupports(supportCount, supportTags, 1);
  archive.WriteUInt32(supportCount);
  if (supportCount > 0 && supportTags)
    WriteArray(archive, supportTags, sizeof(std::uint32_t) * supportCount);
  delete[] supportTags;

  // A version 8 reader needs every one of the frozen and moved items: a list that cannot be made
  // is written empty.
  std::vector<std::uint32_t> frozenNodes, frozenEdges, frozenFaces;
  // The lists may be partly filled when memory runs out, so all three are cleared together and a
  // count of 0 is written for each.
  if (FAILED(GetFrozenObjects(frozenNodes, frozenEdges, frozenFaces)))
    frozenNodes.clear(), frozenEdges.clear(), frozenFaces.clear();
  archive.WriteInt32(static_cast<std::int32_t>(frozenNodes.size()));
  if (!frozenNodes.empty())
    WriteArray(archive, frozenNodes.data(), frozenNodes.size() * sizeof(std::uint32_t));
  // The count is in edges while the vector holds two node tags for each: four tags are written as
  // a count of 2 followed by all four.
  archive.WriteInt32(static_cast<std::int32_t>(frozenEdges.size() / 2));
  if (!frozenEdges.empty())
    WriteArray(archive, frozenEdges.data(), frozenEdges.size() * sizeof(std::uint32_t));
  // The count is in faces here too. It comes out exact because GetFrozenObjects gives a triangle
  // as many entries as a quadrangle.
  archive.WriteInt32(static_cast<std::int32_t>(frozenFaces.size() / kFaceTags));
  if (!frozenFaces.empty())
    WriteArray(archive, frozenFaces.data(), frozenFaces.size() * sizeof(std::uint32_t));

  std::vector<std::uint32_t> movedTags;
  std::vector<double> movedCoordinates;
  // Tags and coordinates are cleared together because they must stay in step, with three doubles
  // for each tag. Two moved nodes give two tags, then six doubles.
  if (FAILED(GetMovedNodes(movedTags, movedCoordinates)))
    movedTags.clear(), movedCoordinates.clear();
  archive.WriteInt32(static_cast<std::int32_t>(movedTags.size()));
  if (!movedTags.empty())
  {
    WriteArray(archive, movedTags.data(), movedTags.size() * sizeof(std::uint32_t));
    WriteArray(archive, movedCoordinates.data(), movedCoordinates.size() * sizeof(double));
  }

  // The archive delivers its content in two pieces, laid end to end in one buffer. With a header
  // of 16 bytes and 100 bytes of data, the buffer has 116 bytes and the data starts at offset 16.
  // The sum is made in 64 bits so that it cannot wrap.
  const std::uint32_t header = archive.FlushHeaderLength();
  const std::uint32_t data = archive.FlushDataLength();
  const std::uint64_t length = std::uint64_t{header} + data;
  std::vector<unsigned char> buffer;
  try
  {
    buffer.resize(static_cast<std::size_t>(length));
  }
  catch (const std::bad_alloc&)
  {
    return E_OUTOFMEMORY;
  }
  if (length > 0)
  {
    archive.FlushMarshalHeader(buffer.data(), header);
    archive.FlushMarshalData(buffer.data() + header, data);
  }
  if (Print())
    Print()->TraPrint("VyrQelStMeshStream::GetStreamSize: length %llu, partitions streamed %u, active %u\n",
                      static_cast<unsigned long long>(length), written, partitionCount);
  // A stream that announces another number of partitions than it holds would be misread from that
  // point on, so it is refused before it reaches the member buffer.
  if (written != partitionCount || length == 0)
    return VYR_FAIL("not every active partition is streamed, or the stream is empty");
  _Buffer = std::move(buffer);
  return S_OK;
}

// Writes one record, whose tag the caller has already written. All dimensions share the start:
// dimension, fathers with their attributes, exported tag, time stamp and flag word. Then come the
// number of connectivity blocks, the blocks, the number of objects and a domain stamp, which is 0
// for points and edges.
HRESULT VyrQelStMeshStream::StreamPartition(VyrMarshal& archive, VyrIQelStPartition* partition)
{
  if (!_Studio)
    return E_UNEXPECTED;
  VyrQelExtIStPartition* ext = Ext(partition);
  if (!ext)
    return VYR_FAIL("the partition has no implementation of ours");
  const int dimension = partition->GetDimension();
  archive.WriteInt32(dimension);

  unsigned int fatherCount = 0;
  VyrIQelStPartition** fathers = partition->GetFathers(fatherCount);
  archive.WriteUInt32(fatherCount);
  if (fatherCount > 0)
  {
    std::vector<std::uint32_t> tags(fatherCount);
    // A null father keeps its place as tag 0, so that tags and attributes still match index by
    // index.
    for (unsigned int i = 0; i < fatherCount; ++i)
      tags[i] = fathers[i] ? fathers[i]->GetTag() : 0u;
    WriteArray(archive, tags.data(), tags.size() * sizeof(std::uint32_t));
    const unsigned char* attributes = partition->GetFathersAttribut();
    // The attributes start at zero, so the reader finds one byte for each father even when the
    // partition has no attribute array.
    std::vector<unsigned char> bytes(fatherCount, 0);
    if (attributes)
      std::copy(attributes, attributes + fatherCount, bytes.begin());
    WriteArray(archive, bytes.data(), bytes.size());
  }

  // The exported tag is read through a pointer, and only when the partition has objects of its own
  // dimension. Otherwise 0 is written and the pointer is not touched.
  const bool ownObjects = partition->GetNumberOf(dimension) > 0;
  archive.WriteUInt32(ownObjects ? *partition->GetPExportedTag() : 0u);
  archive.WriteUInt32(partition->GetTimeStamp());
  archive.WriteUInt32(static_cast<std::uint32_t>(ext->GetFlagWord()));

  switch (dimension)
  {
  case 0:
  {
    VyrQelStObject* node = partition->GetFirst(VyrQelStTypeNode);
    const unsigned int tag = node ? node->GetExternalTag() : 0u;
    // A node without an external tag is tolerated as long as no element uses it, and the partition
    // is then written as if it had no node. With elements attached the write fails, since their
    // connectivity would refer to tag 0.
    if (node && tag == 0)
    {
      VyrQelStListOfObjects elements(10);
      node->GetAllElements(elements);
      if (elements.GetNumberOf() > 0)
      {
        node->Dump();
        return VYR_FAIL("a node with elements has no external tag");
      }
    }
    // This one condition sets both the number of blocks and the number of objects, so the two are
    // either both 1 or both 0.
    const bool block = node && tag != 0;
    archive.WriteUInt32(block ? 1u : 0u);
    if (block)
    {
      archive.WriteUInt32(VyrQelStudioConnectivityNone);
      archive.WriteUInt32(tag);
    }
    archive.WriteUInt32(block ? 1u : 0u);
    archive.WriteUInt32(0u);
    return S_OK;
  }
  case 1:
    return StreamEdges(archive, partition);
  case 2:
    return StreamFaces(archive, partition);
  default:
  {
    // No connectivity is written for a volume: the record has zero blocks, then the number of
    // regions and the stamp of the domain, or 0 without a domain.
    archive.WriteUInt32(0u);
    archive.WriteUInt32(static_cast<std::uint32_t>(partition->GetNumberOf(VyrQelStTypeRegion)));
    const VyrQelMeshDomain* domain = DomainOf(partition);
    archive.WriteUInt32(domain ? domain->GetStamp() : 0u);
    return S_OK;
  }
  }
}

// Writes at most one block, in which each edge gives its two end nodes and then its inner node if
// it has one. Three edges with an inner node each give nine tags of kind Bar3, in the order end,
// end, inner.
HRESULT VyrQelStMeshStream::StreamEdges(VyrMarshal& archive, VyrIQelStPartition* partition)
{
  const int edgeCount = partition->GetNumberOf(VyrQelStTypeEdge);
  const int innerCount = partition->GetNumberOf(VyrQelStTypeIntNode);
  if (edgeCount == 0)
  {
    archive.WriteUInt32(0u);
  }
  else
  {
    std::vector<std::uint32_t> tags;
    try
    {
      tags.reserve(2 * static_cast<std::size_t>(edgeCount) + static_cast<std::size_t>(innerCount));
    }
    catch (const std::bad_alloc&)
    {
      return E_OUTOFMEMORY;
    }
    VyrQelStListOfObjects nodes(3);
    for (VyrQelStObject* edge = partition->GetFirst(VyrQelStTypeEdge); edge; edge = edge->GetNext())
    {
      // The list is reused from one edge to the next and has to be emptied, or the first two
      // entries would remain those of the first edge.
      nodes.Reset();
      edge->GetComposition(nodes);
      for (int i = 0; i < nodes.GetNumberOf() && i < 2; ++i)
        tags.push_back(nodes[i]->GetExternalTag());
      if (VyrQelStObject* inner = edge->GetInter())
        tags.push_back(inner->GetExternalTag());
    }
    // The block carries no tag count of its own, so an edge with fewer than two nodes, or a number
    // of inner nodes that differs from the partition's, would shift all that follows. The tags are
    // gathered and counted before the block is written for this reason.
    if (tags.size() != 2 * static_cast<std::size_t>(edgeCount) + static_cast<std::size_t>(innerCount))
    {
      partition->Dump(0);
      return VYR_FAIL("the edges' node tags are not two an edge plus the inner ones");
    }
    archive.WriteUInt32(1u);
    archive.WriteUInt32(innerCount > 0 ? VyrQelStudioConnectivityBar3 : VyrQelStudioConnectivityBar);
    WriteArray(archive, tags.data(), tags.size() * sizeof(std::uint32_t));
  }
  archive.WriteUInt32(static_cast<std::uint32_t>(edgeCount));
  archive.WriteUInt32(0u);
  return S_OK;
}

// Sorts the faces into a triangle block and a quadrangle block, because one block can have only
// one kind. Below level 2 both stay empty and only the number of faces and the domain stamp are
// written.
HRESULT VyrQelStMeshStream::StreamFaces(VyrMarshal& archive, VyrIQelStPartition* partition)
{
  std::vector<std::uint32_t> triangles;
  std::vector<std::uint32_t> quadrangles;
  std::uint32_t triangleKind = 0;
  std::uint32_t quadrangleKind = 0;
  if (_Level >= 2)
  {
    const int order = _Studio->GetElementOrder();
    const bool mixed = _Studio->MixElementOrder() != 0;
    // In a studio of mixed orders each block takes the order of its first face: the quadrangles
    // between linear hexahedra and quadratic pyramids carry mid-side nodes, as the triangles of a
    // quadratic free region do.
    bool firstTriangle = true;
    bool firstQuadrangle = true;
    VyrQelStListOfObjects nodes(4);
    for (VyrQelStObject* face = partition->GetFirst(VyrQelStTypeFace); face; face = face->GetNext())
    {
      nodes.Reset();
      face->GetComposition(nodes);
      const int corners = nodes.GetNumberOf();
      if (corners != 3 && corners != 4)
        continue;
      // The kind is settled by the first triangle and kept for the rest. If that one is quadratic,
      // the block is Tr6 and a later triangle with three mesh nodes is refused below.
      if (corners == 3 && firstTriangle)
      {
        const int triangleOrder = mixed ? _Studio->ElementOrder(face) : order;
        triangleKind = triangleOrder > 1 ? VyrQelStudioConnectivityTr6 : VyrQelStudioConnectivityTr3;
        firstTriangle = false;
      }
      if (corners == 4 && firstQuadrangle)
      {
        const int quadrangleOrder = mixed ? _Studio->ElementOrder(face) : order;
        quadrangleKind = quadrangleOrder > 1 ? VyrQelStudioConnectivityQd8 : VyrQelStudioConnectivityQd4;
        firstQuadrangle = false;
      }
      // Eight entries hold the largest face written here, a Qd8 quadrangle.
      int tags[8] = {};
      int edgeCount = 0;
      int nodeCount = 0;
      if (FAILED(_Studio->FindMeshNodes(face, edgeCount, nodeCount, tags)))
      {
        partition->Dump(0);
        return VYR_FAIL("the mesh nodes of a face are not found");
      }
      // Every face of a block carries as many tags as the block's kind says, or the reader would
      // cut the block at the wrong places.
      const int wanted = corners == 3 ? (triangleKind == VyrQelStudioConnectivityTr6 ? 6 : 3)
                                      : (quadrangleKind == VyrQelStudioConnectivityQd8 ? 8 : 4);
      if (nodeCount != wanted)
      {
        partition->Dump(0);
        return VYR_FAIL("a face has another number of nodes than its kind");
      }
      std::vector<std::uint32_t>& block = corners == 3 ? triangles : quadrangles;
      block.insert(block.end(), tags, tags + nodeCount);
    }
  }
  // The number of blocks is 0, 1 or 2, with the triangles first. Two Tr3 triangles and one Qd4
  // quadrangle give 2, the triangle kind, six tags, the quadrangle kind, four tags, and then the
  // number of faces and the stamp.
  archive.WriteUInt32((triangles.empty() ? 0u : 1u) + (quadrangles.empty() ? 0u : 1u));
  if (!triangles.empty())
  {
    archive.WriteUInt32(triangleKind);
    WriteArray(archive, triangles.data(), triangles.size() * sizeof(std::uint32_t));
  }
  if (!quadrangles.empty())
  {
    archive.WriteUInt32(quadrangleKind);
    WriteArray(archive, quadrangles.data(), quadrangles.size() * sizeof(std::uint32_t));
  }
  archive.WriteUInt32(static_cast<std::uint32_t>(partition->GetNumberOf(VyrQelStTypeFace)));
  const VyrQelMeshDomain* domain = DomainOf(partition);
  archive.WriteUInt32(domain ? domain->GetStamp() : 0u);
  return S_OK;
}

HRESULT VyrQelStMeshStream::GetFrozenObjects(std::vector<std::uint32_t>& nodes, std::vector<std::uint32_t>& edges,
                                             std::vector<std::uint32_t>& faces)
{
  try
  {
    VyrQelStListOfObjects composition(4);
    ForEachObject(_Studio, [&](int type, VyrQelStObject* object) {
      // A return inside this function ends the visit of one object only; the walk goes on with the
      // next one.
      if (!object->IsFrozen())
        return;
      if (IsNode(type))
      {
        nodes.push_back(object->GetExternalTag());
        return;
      }
      if (type != VyrQelStTypeEdge && type != VyrQelStTypeFace)
        return;
      composition.Reset();
      object->GetComposition(composition);
      const int n = composition.GetNumberOf();
      if (type == VyrQelStTypeEdge)
      {
        // An edge without two nodes is left out whole, since a single tag would break the pairs
        // that the caller counts by halving the size.
        if (n < 2)
          return;
        edges.push_back(composition[0]->GetExternalTag());
        edges.push_back(composition[1]->GetExternalTag());
        return;
      }
      if (n != 3 && n != 4)
        return;
      for (int i = 0; i < n; ++i)
        faces.push_back(composition[i]->GetExternalTag());
      // A triangle is filled up with a 0 so that each face takes four entries: nodes 11, 12, 13
      // are stored as 11, 12, 13, 0. A reader can tell the two shapes apart by that last 0.
      if (n == 3)
        faces.push_back(0u);
    });
  }
  catch (const std::bad_alloc&)
  {
    return E_OUTOFMEMORY;
  }
  return S_OK;
}

HRESULT VyrQelStMeshStream::GetMovedNodes(std::vector<std::uint32_t>& tags, std::vector<double>& coordinates)
{
  // The limit follows the geometric tolerance of the studio. With a tolerance of 0.001 it is
  // 0.005, so a node 0.004 away is left out and one 0.006 away is written.
  const double limit = kMovedFactor * _Studio->GetGeometricTolerance();
  try
  {
    ForEachObject(_Studio, [&](int type, VyrQelStObject* object) {
      if (!IsNode(type) || !object->IsOutsideGeometry())
        return;
      const VyrQelPointOnSupport* point = static_cast<VyrQelStNode*>(object)->GetPosition();
      if (!point)
        return;
      double global[3] = {0.0, 0.0, 0.0};
      point->GetGlobalCoordinates(global);
      const double* stored = point->GetCoordinates();
      // This is the straight distance between the two positions that the point gives, its global
      // coordinates and its stored ones.
      const double distance = std::hypot(global[0] - stored[0], global[1] - stored[1], global[2] - stored[2]);
      // The test is written as a negation so that a distance that is not a number also leaves the
      // node out; a plain comparison with <= would let it through.
      if (!(distance > limit))
        return;
      tags.push_back(object->GetExternalTag());
      // The global position is the one written, three values for each tag and in the same order as
      // the tags.
      coordinates.insert(coordinates.end(), global, global + 3);
    });
  }
  catch (const std::bad_alloc&)
  {
    return E_OUTOFMEMORY;
  }
  return S_OK;
}
