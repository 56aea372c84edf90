// The studio of a mesh part written into one byte buffer, and read back at the start of the next
// request. The buffer does not copy the mesh: it records, per partition, its tag, its fathers, its
// state and the host node tags of its objects, with the time stamps of the host's mesh domains; the
// rest is taken again from the host's mesh when it is read.
//
// Version 8 is written; versions 1 to 8 are read. A read checks every item that it reads: a count
// must fit in the bytes that are left and an array must have the length that its count gives, or
// the read fails (E_FAIL) and the partition manager invalidates its partitions. A partition whose
// entry no longer matches the studio (fathers, stamps, counts, mid nodes, a missing partition) is
// emptied for the next meshing or discarded; that never fails the read.
//
// The object lives for one call of the stream component: construct, `Stream` then `GetStream`, or
// `SetStream` then `GetHeader` / `GetStreamedTags` / `Unstream`, destroy.
#pragma once

#include "VyrResult.h"
#include "VyrUnicodeString.h"

#include <cstdint>
#include <vector>

class VyrIQelStPartition;
class VyrMarshal;
class VyrQelMeshDomainsAccess;
class VyrQelStNode;
class VyrQelStObject;
class VyrQelStudioOfMesh;

class VyrQelStMeshStream
{
public:
  // The version that `Stream` writes.
  static constexpr std::uint32_t kVersion = 8;

  // level 2 for a solid mesh part, whose face partitions write their faces; 1 otherwise.
  VyrQelStMeshStream(VyrQelStudioOfMesh* studio, std::uint16_t level);
  ~VyrQelStMeshStream();
  VyrQelStMeshStream(const VyrQelStMeshStream&) = delete;
  VyrQelStMeshStream& operator=(const VyrQelStMeshStream&) = delete;

  // Writes the studio into a new buffer; the result of `GetStreamSize`.
  HRESULT Stream();
  // Writes the whole stream into the archive and keeps the flushed buffer. E_FAIL without studio,
  // for a partition without tag or whose objects cannot be listed, and when the number of
  // partitions written differs from the studio's.
  HRESULT GetStreamSize(VyrMarshal& archive);

  // A copy of the buffer for the caller (new[], the caller deletes it); length 0 and null for an
  // empty stream.
  HRESULT GetStream(std::uint32_t& length, unsigned char*& bytes) const;
  // Replaces the buffer by a copy of the bytes (none for length 0).
  HRESULT SetStream(std::uint32_t length, const unsigned char* bytes);

  // The version, the stream parameter's value, text and index. S_OK with zeros for an empty
  // buffer; E_FAIL when the version or the value is not a 4-byte item.
  HRESULT GetHeader(std::uint32_t& version, std::uint32_t& value, VyrUnicodeString& text, std::int32_t& index) const;
  // The version and, from version 7 on, the tags and time stamps of the mesh domains (new[] arrays
  // for the caller, null when count is 0). E_FAIL when an item has the wrong length or a count does
  // not fit in the stream; what was read stays in the outputs.
  HRESULT GetStreamedTags(std::uint32_t& version, std::uint32_t& count, std::uint32_t*& tags,
                          std::uint32_t*& stamps) const;

  // Reads the buffer back into the studio. E_UNEXPECTED without studio; S_OK for an empty buffer.
  HRESULT Unstream();

  // The counters of the last read, for its summary trace.
  struct Counters
  {
    std::uint32_t notFound = 0;
    std::uint32_t domainStamps = 0;
    std::uint32_t fatherCounts = 0;
    std::uint32_t fathersNotFound = 0;
    std::uint32_t fathersDiffer = 0;
    std::uint32_t midNodes = 0;
  };
  const Counters& GetCounters() const { return _Counters; }

private:
  HRESULT StreamPartition(VyrMarshal& archive, VyrIQelStPartition* partition);
  HRESULT StreamEdges(VyrMarshal& archive, VyrIQelStPartition* partition);
  HRESULT StreamFaces(VyrMarshal& archive, VyrIQelStPartition* partition);
  HRESULT GetFrozenObjects(std::vector<std::uint32_t>& nodes, std::vector<std::uint32_t>& edges,
                           std::vector<std::uint32_t>& faces);
  HRESULT GetMovedNodes(std::vector<std::uint32_t>& tags, std::vector<double>& coordinates);

  HRESULT UnstreamPartitions(VyrMarshal& archive);
  HRESULT UnstreamPartition(VyrMarshal& archive, std::uint32_t version, VyrIQelStPartition*& partition,
                            bool& success, VyrQelMeshDomainsAccess& domains,
                            std::vector<VyrIQelStPartition*>& discard);
  HRESULT UnstreamFathers(VyrMarshal& archive, std::uint32_t version, VyrIQelStPartition*& partition,
                          bool& success, std::vector<VyrIQelStPartition*>& discard);
  HRESULT ReplacePartition(VyrIQelStPartition*& partition, std::vector<VyrIQelStPartition*>& discard);
  HRESULT CreateObjectsFromTags(VyrIQelStPartition* partition, bool success, std::uint32_t kind,
                                std::uint32_t count, const std::uint32_t* tags);
  // The studio node of a host node tag, or null.
  VyrQelStNode* FindNode(std::uint32_t tag) const;

  VyrQelStudioOfMesh* _Studio = nullptr;  // not owned
  std::vector<unsigned char> _Buffer;
  std::uint16_t _Level = 1;
  Counters _Counters;
};
