// The mesh stream read back: the header and the streamed tags of a buffer, and the partitions, their
// objects and their fathers made again from it.
#include "VyrQelStMeshStream.h"

#include "VyrIQelConnectivity.h"
#include "VyrIQelLocalSpecification.h"
#include "VyrIQelLocalSpecificationAccess.h"
#include "VyrIQelMesh.h"
#include "VyrIQelMeshPart.h"
#include "VyrIQelMeshPartPrivate.h"
#include "VyrIQelStPartition.h"
#include "VyrIQelStPartitionManager.h"
#include "VyrIQelStSpec.h"
#include "VyrListValVyrBaseUnknown_var.h"
#include "VyrMarshal.h"
#include "VyrQelElement.h"
#include "VyrQelExtIStPartition.h"
#include "VyrQelMeshDomain.h"
#include "VyrQelMeshDomainsAccess.h"
#include "VyrQelNode.h"
#include "VyrQelPointOnSupport.h"
#include "VyrQelStEdge.h"
#include "VyrQelStListOfObjects.h"
#include "VyrQelStMeshStreamLocal.h"
#include "VyrQelStNode.h"
#include "VyrQelStObject.h"
#include "VyrQelStSpecsManager.h"
#include "VyrQelStudioOfMesh.h"
#include "VyrQelTimer.h"
#include "VyrQelTraceServices.h"
#include "VyrRawCollint.h"

#include <algorithm>
#include <new>
#include <string>

using namespace VyrQelStMeshStreamLocal;

namespace
{
// An item of the archive: its 4-byte length, then its bytes.
constexpr std::uint64_t kItemPrefix = 4;
// The least bytes of a partition entry: eight 32-bit items and a father count of at least 16 bits.
constexpr std::uint32_t kSmallestEntry = 8 * (kItemPrefix + 4) + kItemPrefix + 2;
// The least bytes of a block: its kind and its (possibly empty) tag array.
constexpr std::uint32_t kSmallestBlock = (kItemPrefix + 4) + kItemPrefix;

// A 32-bit item that must be there, 4 bytes long.
bool ReadWord(VyrMarshal& archive, std::uint32_t& value)
{
  // The length is checked before the value is taken, so an item of another size fails here instead
  // of being misread as a number.
  return archive.ReadNextLength() == 4 && archive.ReadUInt32(value);
}
bool ReadSigned(VyrMarshal& archive, std::int32_t& value)
{
  return archive.ReadNextLength() == 4 && archive.ReadInt32(value);
}

// An array item of exactly `bytes` bytes into `values`; a count whose array could not fit in what
// is left of the stream is refused before anything is allocated.
template <class T>
bool ReadArray(VyrMarshal& archive, std::uint64_t count, std::vector<T>& values)
{
  // The count comes in as 64 bits so that a 32-bit count times the item size cannot wrap:
  // 0x40000000 tags of 4 bytes make 4294967296 bytes, not 0.
  const std::uint64_t bytes = count * sizeof(T);
  if (bytes > archive.BytesLeft())
    return false;
  // The stored length must agree with a count that was read earlier from another item: 3 tags need
  // an item of exactly 12 bytes.
  if (archive.ReadNextLength() != static_cast<std::int32_t>(bytes))
    return false;
  values.assign(static_cast<std::size_t>(count), T{});
  std::uint32_t length = static_cast<std::uint32_t>(bytes);
  // The length is compared after the read as well, so a read that reports fewer bytes than asked
  // counts as a failure.
  return SUCCEEDED(archive.Read(values.data(), length)) && length == bytes;
}

// A signed count followed by its array of `perItem` values each, when the count is positive.
template <class T>
bool ReadCountedArray(VyrMarshal& archive, std::uint32_t perItem, std::int32_t& count, std::vector<T>& values)
{
  // Callers reuse one vector for several arrays, so it is cleared first; a zero or negative count
  // must not leave the previous array's values in it.
  values.clear();
  if (!ReadSigned(archive, count))
    return false;
  // No array item follows such a count, and trying to read one would take the next item of the
  // stream.
  if (count <= 0)
    return true;
  // With perItem 2, a count of 5 edges gives 10 tags, an array of 40 bytes.
  return ReadArray(archive, static_cast<std::uint64_t>(count) * perItem, values);
}
}  // namespace

// --- Header -------------------------------------------------------------------------------------

HRESULT VyrQelStMeshStream::GetHeader(std::uint32_t& version, std::uint32_t& value, VyrUnicodeString& text,
                                      std::int32_t& index) const
{
  // The outputs are reset before anything can return. An empty buffer is a success with version 0,
  // which is how a caller tells that nothing was streamed.
  version = 0;
  value = 0;
  text = VyrUnicodeString();
  index = 0;
  if (_Buffer.empty())
    return S_OK;
  VyrMarshal archive(VyrMarshalMode::Read);
  if (FAILED(archive.OpenMemoryBuffer(_Buffer.data(), static_cast<std::int64_t>(_Buffer.size()))))
    return VYR_FAIL("the streamed buffer cannot be opened");
  if (!ReadWord(archive, version) || !ReadWord(archive, value))
    return VYR_FAIL("the stream ends before its version");
  // The header grew with the versions: the text exists from version 4 and the index from version
  // 5. Older streams leave both at the values set above.
  if (version > 3)
  {
    std::uint32_t length = 0;
    // The length only tells whether a text item follows; it is not compared with the text that is
    // read.
    if (!ReadWord(archive, length))
      return VYR_FAIL("the stream ends before the length of its header text");
    if (length != 0)
    {
      std::string bytes;
      if (!archive.ReadText(bytes))
        return VYR_FAIL("the stream's header text cannot be read");
      text = VyrUnicodeString(std::move(bytes));
    }
  }
  if (version > 4 && !ReadSigned(archive, index))
    return VYR_FAIL("the stream ends before the partition index");
  return S_OK;
}

// Hands the caller two arrays made with new[], which the caller must release with delete[]. They
// run in parallel: stamps[i] belongs to tags[i]. When the stamps cannot be read, tags and count
// are set already, so tags has to be released after that failure too.
HRESULT VyrQelStMeshStream::GetStreamedTags(std::uint32_t& version, std::uint32_t& count, std::uint32_t*& tags,
                                            std::uint32_t*& stamps) const
{
  version = 0;
  count = 0;
  tags = nullptr;
  stamps = nullptr;
  if (_Buffer.empty())
    return S_OK;
  VyrMarshal archive(VyrMarshalMode::Read);
  if (FAILED(archive.OpenMemoryBuffer(_Buffer.data(), static_cast<std::int64_t>(_Buffer.size()))))
    return VYR_FAIL("the streamed buffer cannot be opened");
  if (!ReadWord(archive, version))
    return VYR_FAIL("the stream ends before its version");
  // Streams up to version 6 hold no domain tags. The version is still returned, with a count of 0
  // and null arrays.
  if (version <= 6)
    return S_OK;
  std::uint32_t value = 0;
  std::uint32_t length = 0;
  std::int32_t index = 0;
  // Above version 6 the header text and the index are part of the layout, so they are read without
  // the version tests that GetHeader needs.
  if (!ReadWord(archive, value) || !ReadWord(archive, length))
    return VYR_FAIL("the stream ends before its header");
  if (length != 0)
  {
    std::string ignored;
    if (!archive.ReadText(ignored))
      return VYR_FAIL("the stream's header text cannot be read");
  }
  std::uint32_t domainCount = 0;
  if (!ReadSigned(archive, index) || !ReadWord(archive, domainCount))
    return VYR_FAIL("the stream ends before the count of domains");
  if (domainCount == 0)
    return S_OK;
  // Each array is read into a vector first and copied into its new[] array only once it is
  // complete.
  std::vector<std::uint32_t> readTags;
  std::vector<std::uint32_t> readStamps;
  if (!ReadArray(archive, domainCount, readTags))
    return VYR_FAIL("the stream ends inside the domain tags");
  tags = new std::uint32_t[domainCount];
  std::copy(readTags.begin(), readTags.end(), tags);
  count = domainCount;
  if (!ReadArray(archive, domainCount, readStamps))
    return VYR_FAIL("the stream ends inside the domain stamps");
  stamps = new std::uint32_t[domainCount];
  std::copy(readStamps.begin(), readStamps.end(), stamps);
  return S_OK;
}

// --- Reading ------------------------------------------------------------------------------------

HRESULT VyrQelStMeshStream::Unstream()
{
  if (!_Studio)
    return E_UNEXPECTED;
  if (_Buffer.empty())
    return S_OK;
  VyrMarshal archive(VyrMarshalMode::Read);
  // Opening the buffer and restoring from it share one failure path, so the manager is invalidated
  // whichever of the two fails.
  HRESULT result = archive.OpenMemoryBuffer(_Buffer.data(), static_cast<std::int64_t>(_Buffer.size()));
  if (SUCCEEDED(result))
    result = UnstreamPartitions(archive);
  if (FAILED(result))
  {
    if (Print())
      Print()->TraPrint("VyrQelStMeshStream::Unstream: the stream cannot be read (%s)\n",
                        archive.GetProblem().c_str());
    VyrIQelStPartitionManager* manager = _Studio->GetPartitionManager();
    if (!manager)
    {
      archive.CloseArchiveBuffer();
      return E_UNEXPECTED;
    }
    // Reading stops at the first error, when some partitions may have been changed or created
    // already, so the manager must not go on with what it held before.
    manager->Invalidate();
  }
  archive.CloseArchiveBuffer();
  return result;
}

// Goes from a tag to the mesh's own node, then to the studio's node attached to it. The result is
// null for tag 0, without a mesh, or when either node is missing. Callers skip such entries, so a
// node that has gone costs only the objects that name it.
VyrQelStNode* VyrQelStMeshStream::FindNode(std::uint32_t tag) const
{
  VyrIQelMesh* mesh = _Studio->GetMesh();
  VyrQelNode* host = mesh && tag != 0 ? mesh->FindNode(static_cast<int>(tag)) : nullptr;
  return host ? _Studio->VyrQelStudioBase::FindStNode(static_cast<void*>(host)) : nullptr;
}

// Reads the sections strictly in stream order: header, partitions, specification supports, frozen
// objects, moved nodes. Items can only be passed by reading them, so even unused ones are read. A
// stream that cannot be followed fails the whole call, while a partition that no longer matches is
// only noted. The noted partitions are emptied or removed at the end, after the later sections
// have been applied.
HRESULT VyrQelStMeshStream::UnstreamPartitions(VyrMarshal& archive)
{
  _Counters = Counters{};
  std::uint32_t version = 0;
  std::uint32_t value = 0;
  if (!ReadWord(archive, version) || !ReadWord(archive, value))
    return VYR_FAIL("the stream of partitions ends before its version");
  // Unlike GetHeader, which takes any version, this refuses versions it does not know, because the
  // layout of what follows depends on the version.
  if (version < 1 || version > kVersion)
    return VYR_FAIL("the stream of partitions has an unknown version");
  if (version > 3)
  {
    std::uint32_t length = 0;
    if (!ReadWord(archive, length))
      return VYR_FAIL("the stream ends before the length of its header text");
    if (length != 0)
    {
      std::string ignored;
      if (!archive.ReadText(ignored))
        return VYR_FAIL("the stream's header text cannot be read");
    }
  }
  // The index is read only to move past it.
  std::int32_t index = 0;
  if (version > 4 && !ReadSigned(archive, index))
    return VYR_FAIL("the stream ends before the partition index");
  if (version > 6)
  {
    std::uint32_t domainCount = 0;
    if (!ReadWord(archive, domainCount))
      return VYR_FAIL("the stream ends before the count of domains");
    std::vector<std::uint32_t> skipped;
    // Tags and stamps go into the same vector one after the other, since only the advance past
    // both arrays matters here.
    if (domainCount != 0 && (!ReadArray(archive, domainCount, skipped) || !ReadArray(archive, domainCount, skipped)))
      return VYR_FAIL("the stream ends inside the domain tags");
  }

  VyrIQelStPartitionManager* manager = _Studio->GetPartitionManager();
  if (!manager)
    return E_UNEXPECTED;
  // This runs before the entries are read, because their tags are looked up in the manager and the
  // studio below.
  VYR_TRY(manager->CreatePartitions());
  const double start = VyrQelTimer(0);

  std::uint32_t partitionCount = 0;
  // kSmallestEntry comes to 8 * (4 + 4) + 4 + 2 = 70 bytes. The eight words are tag, dimension,
  // exported tag, stamp, state, block count, object count and domain stamp; the last item is the
  // 16-bit father count of versions 1 and 2.
  if (!archive.ReadCount(kSmallestEntry, partitionCount))
    return VYR_FAIL("the stream ends before the count of partitions");
  // A different number of partitions is traced but is no error; each partition is matched by its
  // tag.
  const unsigned int current = _Studio->GetNumberOfPartitions(-1);
  if (Print())
    Print()->TraPrint("VyrQelStMeshStream::UnstreamPartitions: streamed %u, current %u%s\n", partitionCount, current,
                      partitionCount > current ? " (more streamed)" : partitionCount < current ? " (fewer streamed)" : "");

  VyrIQelMesh* mesh = _Studio->GetMesh();
  if (!mesh)
    return VYR_FAIL("the studio has no mesh to restore partitions on");
  // Computed once and shared by every domain import and load of this call.
  VyrQelMeshDomainsAccess domains;
  domains.Compute(mesh);

  // The partitions in rebuild are emptied and those in discard are emptied and removed. A work
  // partition made for a failed entry is in both lists. The tags in restored are the studio's
  // present ones, not the streamed ones.
  std::vector<VyrIQelStPartition*> rebuild;
  std::vector<VyrIQelStPartition*> discard;
  VyrRawCollint restored;
  std::uint32_t failed = 0;
  for (std::uint32_t entry = 0; entry < partitionCount; ++entry)
  {
    std::uint32_t tag = 0;
    std::int32_t dimension = 0;
    if (!ReadWord(archive, tag) || !ReadSigned(archive, dimension) || dimension < 0 || dimension > 3)
      return VYR_FAIL("a streamed partition has no tag or a dimension outside 0 to 3");
    // The streamed tag is translated to the studio's present tag, and 0 is taken as having no
    // counterpart.
    const unsigned int newTag = manager->GetNewTag(tag);
    if (newTag != 0)
      restored.Append(static_cast<int>(newTag));
    VyrIQelStPartition* partition = newTag != 0 ? _Studio->GetPartition(newTag) : nullptr;
    bool success = true;
    if (!partition)
    {
      // An entry has no total length to skip by, so an entry without a partition is still read in
      // full, into a work partition that is thrown away at the end. Leaving the entry half read
      // would misplace all the following ones.
      ++_Counters.notFound;
      if (FAILED(_Studio->CreateWorkPartition(dimension, partition)) || !partition)
        return VYR_FAIL("no work partition could be made for a streamed partition");
      partition->SetTag(newTag);
      if (VyrQelExtIStPartition* ext = Ext(partition))
        ext->SetOrphan(1);
      discard.push_back(partition);
      success = false;
    }
    else if (partition->GetDimension() != dimension)
    {
      // A differing dimension ends the whole read, whereas differing fathers only cost the one
      // partition.
      if (Print())
        Print()->TraPrint("VyrQelStMeshStream::UnstreamPartitions: partition %u has dimension %d, streamed %d\n",
                          newTag, partition->GetDimension(), dimension);
      return VYR_FAIL("a streamed partition has another dimension than the studio's");
    }
    // The partition is passed by reference and may come back as another one, when UnstreamFathers
    // puts a work partition in its place. The one added to rebuild below is then the replacement.
    VYR_TRY(UnstreamPartition(archive, version, partition, success, domains, discard));
    if (!success)
    {
      ++failed;
      rebuild.push_back(partition);
    }
  }
  // The tags are handed over in the order in which they were streamed.
  if (!restored.IsEmpty())
    _Studio->SortPartitions(restored);

  // Set only for version 1 streams. These hold no supports, just the number of perpetual
  // specifications; when the studio has another number, for example 2 against a streamed 3, the
  // whole studio is emptied at the end.
  bool toEmpty = false;
  if (version > 1)
  {
    std::uint32_t supportCount = 0;
    std::vector<std::uint32_t> supports;
    if (!ReadWord(archive, supportCount) || (supportCount != 0 && !ReadArray(archive, supportCount, supports)))
      return VYR_FAIL("the stream ends inside the supports of the specifications");
    // The supports were streamed with the tags of that time, so they are translated like the
    // partition tags before the specifications get them.
    for (std::uint32_t& support : supports)
      support = manager->GetNewTag(support);
    if (VyrQelStSpecsManager* specs = _Studio->GetSpecManager(); specs && !supports.empty())
      specs->SetSpecsSupports(static_cast<unsigned int>(supports.size()), supports.data());
  }
  else
  {
    std::uint32_t perpetual = 0;
    if (!ReadWord(archive, perpetual))
      return VYR_FAIL("the stream ends before the count of perpetual specifications");
    // Without this access there is nothing to compare with, and toEmpty stays false.
    if (const VyrIQelLocalSpecificationAccess_var access(static_cast<VyrBaseUnknown*>(_Studio)); access)
    {
      VyrListValVyrBaseUnknown_var specifications;
      access->GetSpecifications("", specifications);
      std::uint32_t count = 0;
      for (const VyrBaseUnknown_var& object : specifications)
      {
        const VyrIQelStSpec_var spec(object);
        const VyrIQelLocalSpecification_var local(object);
        if (spec && local && spec->GetPerpetuity() != 0)
          ++count;
      }
      toEmpty = count != perpetual;
    }
  }

  // Frozen objects are restored only after all partitions have been read, because edges and faces
  // are found through their nodes, which must exist by then.
  if (version > 5)
  {
    std::int32_t count = 0;
    std::vector<std::uint32_t> tags;
    if (!ReadCountedArray(archive, 1, count, tags))
      return VYR_FAIL("the stream ends inside the frozen node tags");
    for (const std::uint32_t tag : tags)
      if (VyrQelStNode* node = FindNode(tag))
        node->Freeze(0);
    if (!ReadCountedArray(archive, 2, count, tags))
      return VYR_FAIL("the stream ends inside the frozen edge tags");
    // Two tags make an edge: 5, 9, 9, 12 stand for the edges 5-9 and 9-12. An edge with a missing
    // end, or one that is not found, is skipped.
    for (std::size_t i = 0; i + 1 < tags.size(); i += 2)
    {
      VyrQelStObject* ends[2] = {FindNode(tags[i]), FindNode(tags[i + 1])};
      if (!ends[0] || !ends[1])
        continue;
      if (VyrQelStEdge* edge = VyrQelStEdge::Find(2, ends, nullptr))
        edge->Freeze(0);
    }
    if (!ReadCountedArray(archive, kFaceTags, count, tags))
      return VYR_FAIL("the stream ends inside the frozen face tags");
    for (std::size_t i = 0; i + kFaceTags - 1 < tags.size(); i += kFaceTags)
    {
      // A face takes kFaceTags values, and a fourth tag of 0 marks a triangle: 4, 7, 9, 0 is a
      // triangle, while 4, 7, 9, 12 is a quadrangle.
      const bool triangle = tags[i + 3] == 0;
      const int n = triangle ? 3 : 4;
      VyrQelStNode* corners[4] = {};
      bool found = true;
      // The lookup stands before "&& found", so every corner is assigned, and one miss keeps found
      // false to the end.
      for (int k = 0; k < n; ++k)
        found = (corners[k] = FindNode(tags[i + static_cast<std::size_t>(k)])) != nullptr && found;
      if (!found)
        continue;
      VyrIQelConnectivity* connectivity =
          _Studio->GetConnectivity(triangle ? VyrQelStudioConnectivityTr3 : VyrQelStudioConnectivityQd4);
      if (VyrQelStObject* face = connectivity ? _Studio->FindElement(connectivity, n, corners) : nullptr)
        face->Freeze(0);
    }
  }

  if (version > 7)
  {
    std::int32_t count = 0;
    std::vector<std::uint32_t> tags;
    std::vector<double> coordinates;
    if (!ReadCountedArray(archive, 1, count, tags))
      return VYR_FAIL("the stream ends inside the tags of the moved nodes");
    // Three doubles belong to each tag, so 4 moved nodes need 12 doubles or 96 bytes. This keeps
    // coordinates[3 * i] and the two values after it in range below.
    if (count > 0 && !ReadArray(archive, 3 * static_cast<std::uint64_t>(count), coordinates))
      return VYR_FAIL("the stream ends inside the coordinates of the moved nodes");
    for (std::size_t i = 0; i < tags.size(); ++i)
    {
      VyrQelStNode* node = FindNode(tags[i]);
      VyrQelPointOnSupport* point = node ? node->GetPosition() : nullptr;
      if (!point)
        continue;
      // The host cannot be null here: FindNode reached the studio's node through the same lookup
      // in the same mesh.
      const VyrQelNode* host = mesh->FindNode(static_cast<int>(tags[i]));
      // The streamed coordinates are set only while the point is located on the support of its
      // partition. Afterwards the host node's coordinates are put back, so the node stays where
      // the mesh has it, and it is marked as outside the geometry. The order of these calls
      // matters: locating after the host position is back would start from the moved place.
      _Studio->ActivateSupport(node->GetPartition());
      point->SetCoordinates(&coordinates[3 * i]);
      point->LocateOnSupport(nullptr, 1);
      point->SetCoordinates(host->GetCoordinates());
      node->SetOutsideGeometry();
    }
  }

  // Mesh domains of the part that no partition owns any more but whose elements the studio would
  // mesh: they are loaded into a work partition that goes with the rest of the discarded ones.
  if (VyrIQelMeshPartPrivate* privatePart = _Studio->GetMeshPart())
    if (VyrIQelMeshPart* part = privatePart->GetMeshPart())
    {
      std::vector<VyrQelMeshDomain*> partDomains;
      part->GetDomains(partDomains);
      const int dimension = _Studio->GetDimension();
      for (VyrQelMeshDomain* domain : partDomains)
      {
        // Empty domains must be passed over here, because all_of is true for an empty range and
        // would let them through the dimension test below.
        if (!domain || domain->GetNumberOfElements() == 0 || _Studio->FindStPartition(domain))
          continue;
        // A single null element, or one of another dimension, is enough to leave the whole domain
        // alone.
        const bool ofDimension = std::all_of(
            domain->GetElements().begin(), domain->GetElements().end(), [dimension](const VyrQelElement* element) {
              const VyrIQelConnectivity* connectivity = element ? element->GetConnectivity() : nullptr;
              return connectivity && connectivity->GetDimension() == dimension;
            });
        if (!ofDimension)
          continue;
        if (Print())
          Print()->TraPrint("VyrQelStMeshStream::UnstreamPartitions: mesh domain %d has no partition\n",
                            domain->GetTag());
        VyrIQelStPartition* partition = nullptr;
        if (FAILED(_Studio->CreateWorkPartition(dimension, partition)) || !partition)
          return VYR_FAIL("no work partition could be made for an unowned mesh domain");
        _Studio->LoadMeshDomain(partition, domain, &domains);
        discard.push_back(partition);
      }
    }

  VYR_TRY(_Studio->FlagExternalObjects(0));

  // Remembers whether the edition is open, so that it is opened once at most: here, or after the
  // next loop if only that loop finds something to rebuild.
  bool inEdition = false;
  if (!rebuild.empty() || !discard.empty() || toEmpty)
  {
    _Studio->OpenEdition();
    inEdition = true;
  }
  // Partitions that the stream does not mention are rebuilt too. With partitions 1, 2 and 3 in the
  // studio and only 1 and 3 restored, 2 is added. The search in rebuild keeps a partition from
  // being added twice.
  for (VyrIQelStPartition* partition = _Studio->GetFirstPartition(); partition; partition = partition->GetNext())
    if (std::find(rebuild.begin(), rebuild.end(), partition) == rebuild.end() &&
        !restored.Contains(static_cast<int>(partition->GetTag())))
      rebuild.push_back(partition);
  if (!rebuild.empty() && !inEdition)
    _Studio->OpenEdition();
  const std::size_t rebuilt = rebuild.size();
  // All of rebuild is emptied before anything in discard is removed, because the same work
  // partition can be in both lists and would otherwise be used here after its removal.
  for (VyrIQelStPartition* partition : rebuild)
  {
    if (partition->IsFrozen())
      partition->UnFreeze();
    partition->EmptyWithSpec(1, 0, 0);
  }
  // The newest go first, so a work partition made by ReplacePartition is removed before the
  // partition it replaced.
  for (auto it = discard.rbegin(); it != discard.rend(); ++it)
  {
    (*it)->EmptyWithSpec(1, 0, 0);
    (*it)->Remove();
  }
  if (!discard.empty())
    manager->Invalidate();

  if (VyrQelTraceServices::_Perfo)
    VyrQelTraceServices::_Perfo->TraPrint("VyrQelStMeshStream::UnstreamPartitions: %f ms\n", VyrQelTimer(0) - start);
  if (Print())
    Print()->TraPrint("VyrQelStMeshStream::UnstreamPartitions: streamed %u failed %u rebuilt %zu discarded %zu; "
                      "not found %u, domain stamps %u, father counts %u, fathers not found %u, fathers differ %u, "
                      "mid nodes %u\n",
                      partitionCount, failed, rebuilt, discard.size(), _Counters.notFound, _Counters.domainStamps,
                      _Counters.fatherCounts, _Counters.fathersNotFound, _Counters.fathersDiffer, _Counters.midNodes);
  // This comes last, when the partition pointers collected in rebuild and discard are no longer
  // needed.
  if (toEmpty)
    _Studio->Empty(0);
  return S_OK;
}

// Reads one entry: fathers, tag, stamp and state, blocks, then the object count and domain stamp.
// Two kinds of failure are kept apart. A failed result means the stream cannot be followed any
// further; success set to false with S_OK means only that this partition does not match, and the
// caller goes on with the next entry after adding it to rebuild.
HRESULT VyrQelStMeshStream::UnstreamPartition(VyrMarshal& archive, std::uint32_t version,
                                              VyrIQelStPartition*& partition, bool& success,
                                              VyrQelMeshDomainsAccess& domains,
                                              std::vector<VyrIQelStPartition*>& discard)
{
  if (!partition)
    return E_INVALIDARG;
  if (!_Studio)
    return E_UNEXPECTED;
  VyrIQelMesh* mesh = _Studio->GetMesh();
  if (!mesh)
    return VYR_FAIL("the studio has no mesh to restore a partition on");
  // The fathers come first because this call may exchange the partition; everything below must act
  // on the one it leaves.
  VYR_TRY(UnstreamFathers(archive, version, partition, success, discard));

  std::uint32_t exportedTag = 0;
  std::uint32_t stamp = 0;
  std::uint32_t state = 0;
  if (!ReadWord(archive, exportedTag) || !ReadWord(archive, stamp) || !ReadWord(archive, state))
    return VYR_FAIL("the stream ends before the partition's tag, stamp and state");
  if (VyrQelExtIStPartition* ext = Ext(partition))
  {
    ext->SetTimeStamp(stamp);
    // Only the low 16 bits of the state are kept, and the Frozen bit is masked out, so this step
    // never marks the partition as frozen.
    ext->SetFlagWord(static_cast<std::uint16_t>(state & 0xFFFFu & ~static_cast<std::uint32_t>(VyrQelStPartitionFlag::Frozen)));
  }

  // A domain that another partition of the studio holds already is not taken a second time: both
  // would own its elements, and emptying one would leave the other on deleted ones.
  bool usable = false;
  if (exportedTag != 0)
    if (VyrQelMeshDomain* domain = mesh->FindDomain(static_cast<int>(exportedTag)))
    {
      const VyrIQelStPartition* holder = _Studio->FindStPartition(domain);
      // A domain is usable when it has elements and is held by no partition or by this one. The
      // reference from FindDomain is released right after the test; the import below finds the
      // domain again by its tag.
      usable = domain->GetNumberOfElements() > 0 && (!holder || holder == partition);
      domain->Release();
    }

  std::uint32_t blockCount = 0;
  // kSmallestBlock is 4 + 4 for the kind and 4 for the prefix of an empty tag array, 12 bytes in
  // all.
  if (!archive.ReadCount(kSmallestBlock, blockCount))
    return VYR_FAIL("the stream ends before the count of blocks");
  for (std::uint32_t block = 0; block < blockCount; ++block)
  {
    std::uint32_t kind = 0;
    if (!ReadWord(archive, kind))
      return VYR_FAIL("the stream ends before a block's kind");
    // No count is stored for a block, so it is derived from the item's length: 24 bytes are 6
    // tags, and 10 bytes are refused. The length is only looked at, since ReadArray checks it
    // again before reading.
    const std::int32_t length = archive.ReadNextLength();
    if (length < 0 || length % 4 != 0)
      return VYR_FAIL("a block of the stream has a bad length");
    std::vector<std::uint32_t> tags;
    if (!ReadArray(archive, static_cast<std::uint64_t>(length) / 4, tags))
      return VYR_FAIL("the stream ends inside a block's tags");
    // The block has been read completely by now, so a failure to make its objects leaves the
    // stream in step and costs only this partition.
    if (FAILED(CreateObjectsFromTags(partition, success, kind, static_cast<std::uint32_t>(tags.size()), tags.data())))
      success = false;
  }

  std::uint32_t objectCount = 0;
  std::uint32_t domainStamp = 0;
  if (!ReadWord(archive, objectCount) || !ReadWord(archive, domainStamp))
    return VYR_FAIL("the stream ends before the count of objects");
  if (usable && FAILED(_Studio->ImportMeshDomain(partition, exportedTag, 1, &domains)))
    success = false;
  if (success && partition->GetExported())
  {
    const VyrQelMeshDomain* domain = DomainOf(partition);
    const std::uint32_t currentStamp = domain ? domain->GetStamp() : 0u;
    // A stamp of 0 on either side means there is nothing to compare: 17 against 18 fails the
    // partition, but 0 against 18 does not.
    if (domainStamp != 0 && currentStamp != 0 && domainStamp != currentStamp)
    {
      success = false;
      ++_Counters.domainStamps;
    }
    partition->LocateOnSupport(0);
  }
  const int dimension = partition->GetDimension();
  // Only objects of the partition's own dimension are counted, so for a surface 120 streamed faces
  // against 118 present ones lead to a rebuild. This also catches a domain that was not usable and
  // therefore not imported.
  if (objectCount != static_cast<std::uint32_t>(partition->GetNumberOf(dimension)))
    success = false;
  // An edge's inner node must belong to the same partition as the edge. The loop does not stop at
  // the first mismatch, so the counter covers all such edges.
  if (success)
    for (VyrQelStObject* edge = partition->GetFirst(VyrQelStTypeEdge); edge; edge = edge->GetNext())
    {
      const VyrQelStObject* inner = edge->GetInter();
      if (inner && inner->GetPartition() != partition)
      {
        success = false;
        ++_Counters.midNodes;
      }
    }
  return S_OK;
}

// Compares the streamed bounding partitions with the present ones. A wrong count, a missing father
// or a different one exchanges the partition for a work partition. The father items are read even
// when success is already false, so that the entry stays readable.
HRESULT VyrQelStMeshStream::UnstreamFathers(VyrMarshal& archive, std::uint32_t version,
                                            VyrIQelStPartition*& partition, bool& success,
                                            std::vector<VyrIQelStPartition*>& discard)
{
  if (!partition)
    return E_INVALIDARG;
  VyrIQelStPartitionManager* manager = _Studio ? _Studio->GetPartitionManager() : nullptr;
  if (!_Studio || !manager)
    return E_UNEXPECTED;
  std::uint32_t fatherCount = 0;
  if (version <= 2)
  {
    std::uint16_t count16 = 0;
    if (archive.ReadNextLength() != 2 || !archive.ReadUInt16(count16))
      return VYR_FAIL("the stream's count of bounding partitions cannot be read");
    fatherCount = count16;
  }
  else if (!ReadWord(archive, fatherCount))
    return VYR_FAIL("the stream's count of bounding partitions cannot be read");
  // A partition that has already failed is not compared, so an entry is never replaced twice.
  if (success && fatherCount != partition->GetNumberOfFathers())
  {
    ++_Counters.fatherCounts;
    success = false;
    VYR_TRY(ReplacePartition(partition, discard));
  }
  // Without fathers there are no tag and attribute items to read.
  if (fatherCount == 0)
    return S_OK;

  std::vector<std::uint32_t> tags;
  std::vector<unsigned char> attributes;
  if (!ReadArray(archive, fatherCount, tags) || !ReadArray(archive, fatherCount, attributes))
    return VYR_FAIL("the bounding partitions' tags or attributes cannot be read");
  // This test must stay behind the two reads; returning earlier would leave the arrays in the
  // stream, to be taken for the partition's tag and stamp.
  if (!success)
    return S_OK;

  std::vector<VyrIQelStPartition*> streamed(fatherCount, nullptr);
  for (std::uint32_t i = 0; i < fatherCount; ++i)
  {
    streamed[i] = _Studio->GetPartition(manager->GetNewTag(tags[i]));
    if (!streamed[i])
    {
      ++_Counters.fathersNotFound;
      success = false;
      return ReplacePartition(partition, discard);
    }
  }
  unsigned int currentCount = 0;
  VyrIQelStPartition** current = partition->GetFathers(currentCount);
  const unsigned char* currentAttributes = partition->GetFathersAttribut();
  std::uint32_t reoriented = 0;
  for (unsigned int i = 0; i < currentCount; ++i)
  {
    // The order of the fathers does not matter, only whether each present one occurs among the
    // streamed: present A, B matches streamed B, A.
    const auto occurrences = std::count(streamed.begin(), streamed.end(), current[i]);
    if (occurrences == 0)
    {
      ++_Counters.fathersDiffer;
      success = false;
      return ReplacePartition(partition, discard);
    }
    // A father that occurs twice has two streamed attributes and nothing tells which one to
    // compare, so it is left out.
    if (occurrences == 1 && currentAttributes)
    {
      const auto at = static_cast<std::size_t>(std::find(streamed.begin(), streamed.end(), current[i]) - streamed.begin());
      // Only the low two bits of the attributes are compared, and only for partitions of the
      // studio's own dimension.
      if ((attributes[at] & 0x3) != (currentAttributes[i] & 0x3) && partition->GetDimension() == _Studio->GetDimension())
        ++reoriented;
    }
  }
  // With 4 fathers, 3 differing attributes are accepted and 4 are not. The partition is not
  // replaced in this case: it keeps its identity and is emptied through rebuild. The count cannot
  // be 0 here, since that case returned above.
  if (reoriented == fatherCount)
  {
    if (Print())
      Print()->TraPrint("VyrQelStMeshStream::UnstreamFathers: partition %u has every father reoriented\n",
                        partition->GetTag());
    success = false;
  }
  return S_OK;
}

// Puts a work partition of the same dimension and tag in the place of one that no longer matches,
// so that the rest of the entry has somewhere to go. Both end up in discard.
HRESULT VyrQelStMeshStream::ReplacePartition(VyrIQelStPartition*& partition, std::vector<VyrIQelStPartition*>& discard)
{
  const unsigned int tag = partition->GetTag();
  // The old partition gives up its tag before the new one takes it, so the two never carry the
  // same tag together. It is unregistered while it still has that tag.
  _Studio->UnRegisterPartitionTag(partition);
  partition->SetTag(0);
  discard.push_back(partition);
  VyrIQelStPartition* work = nullptr;
  if (FAILED(_Studio->CreateWorkPartition(partition->GetDimension(), work)) || !work)
    return E_FAIL;
  work->SetTag(tag);
  if (VyrQelExtIStPartition* ext = Ext(work))
    ext->SetOrphan(1);
  discard.push_back(work);
  partition = work;
  return S_OK;
}

// Here success is passed by value and only chooses how new nodes are placed; a failure is reported
// through the result, which the caller turns into a failed partition.
HRESULT VyrQelStMeshStream::CreateObjectsFromTags(VyrIQelStPartition* partition, bool success, std::uint32_t kind,
                                                  std::uint32_t count, const std::uint32_t* tags)
{
  if (!partition)
    return E_INVALIDARG;
  if (!_Studio)
    return E_UNEXPECTED;
  if (count == 0)
    return S_OK;
  std::vector<int> signedTags(tags, tags + count);
  VyrQelStListOfObjects nodes(static_cast<int>(std::min<std::uint32_t>(count, 64)));
  // Every node made here is linked to its host node and registered, so that the next block or
  // partition naming the same tag finds it instead of making a second node at the same place.
  // A partition still taken as it was streamed places its new nodes on its support at their host
  // positions.
  constexpr int kRegisterNode = 1;
  const int locate = success ? 2 : 0;
  // A block of this kind holds single nodes, so it may have any number of tags and makes no
  // elements.
  if (kind == VyrQelStudioConnectivityNone)
    return _Studio->CreateNodesFromTag(partition, static_cast<int>(count), signedTags.data(), nodes, nullptr, locate,
                                       kRegisterNode);

  VyrIQelConnectivity* connectivity = kind < 8 ? _Studio->GetConnectivity(kind) : nullptr;
  if (!connectivity)
    return E_UNEXPECTED;
  // Unless the studio mixes orders, a connectivity of order 2 is refused in a studio of order 1,
  // and one of order 1 in a studio of order 2.
  if (!_Studio->MixElementOrder())
  {
    const bool withMidNodes = connectivity->GetOrder() > 1;
    const int order = _Studio->GetElementOrder();
    if ((withMidNodes && order < 2) || (!withMidNodes && order > 1))
      return VYR_FAIL("the streamed elements' order is not the studio's");
  }
  const int perElement = connectivity->GetNumberOfNodes();
  // Zero would make the remainder below divide by zero, and the loop would not advance.
  if (perElement <= 0)
    return VYR_FAIL("the connectivity has no nodes");
  // A block must hold whole elements: a cut element would take nodes of the next one.
  if (count % static_cast<std::uint32_t>(perElement) != 0)
    return VYR_FAIL("the block of node tags does not hold whole elements");
  std::vector<VyrQelStNode*> elementNodes(static_cast<std::size_t>(perElement));
  // Mid-side nodes come back as the inner nodes of their edges, corners as plain nodes.
  std::vector<int> kinds(static_cast<std::size_t>(perElement), 0);
  // Without node kinds from the connectivity, all nodes keep kind 0.
  if (const int* nodeKinds = connectivity->GetNodeKinds())
    kinds.assign(nodeKinds, nodeKinds + perElement);
  // Each step takes one element: 6 tags with 3 nodes per element give the elements starting at 0
  // and 3.
  for (std::uint32_t first = 0; first < count; first += static_cast<std::uint32_t>(perElement))
  {
    // The list is reused, so it must be empty again for the count check below to cover this
    // element alone.
    nodes.Reset();
    // On a failure the elements made so far stay in the partition; they go when the caller's
    // failed partition is emptied.
    VYR_TRY(_Studio->CreateNodesFromTag(partition, perElement, &signedTags[first], nodes, kinds.data(), locate,
                                        kRegisterNode));
    if (nodes.GetNumberOf() != perElement)
      return VYR_FAIL("the studio does not create every node of an element");
    for (int i = 0; i < perElement; ++i)
      elementNodes[static_cast<std::size_t>(i)] = static_cast<VyrQelStNode*>(nodes[i]);
    VyrQelStObject* object = nullptr;
    VYR_TRY(partition->CreateObject(connectivity, perElement, elementNodes.data(), object,
                                    partition->GetDimension() == 2 ? 0 : 1));
  }
  return S_OK;
}
