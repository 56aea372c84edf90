/*
 * Saves the topology to a buffer and restores it by replaying the recorded operators. The buffer
 * holds a header, an object table with reference points for each listed object, and then the
 * operator records; each reader must take these items in the order Stream wrote them, with the
 * format version deciding which are present. CheckStream and UnStreamResult read only as far as
 * the header and table, to judge reuse or to load the table, while UnStream goes on to the
 * records. During a replay the component also serves as the table that turns stream numbers into
 * the objects made so far.
 */
#include "VyrEQelTopologyStream.h"

#include "VyrFillDictionary.h"
#include "VyrIQelParameterAccess.h"
#include "VyrIQelStreamAccess.h"
#include "VyrIQelStPartition.h"
#include "VyrIQelStPartitionManager.h"
#include "VyrIQelStreamParameterAccess.h"
#include "VyrIQelStudio.h"
#include "VyrIQelTopOperator.h"
#include "VyrIQelTopology.h"
#include "VyrMarshal.h"
#include "VyrObject.h"
#include "VyrQelExtITopology.h"
#include "VyrQelPointOnSupport.h"
#include "VyrQelRulesSetServicesPrivate.h"
#include "VyrQelTessCurve.h"
#include "VyrQelTimer.h"
#include "VyrQelTopDomain.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopManagerAlgorithms.h"
#include "VyrQelTopModifier.h"
#include "VyrQelTopObjectStreamtData.h"
#include "VyrQelTopOperStream.h"
#include "VyrQelTopOperatorManager.h"
#include "VyrQelTopRegion.h"
#include "VyrQelTopStudioServices.h"
#include "VyrQelTopVertex.h"
#include "VyrQelTopologyStreamResult.h"
#include "VyrQelTraceServices.h"
#include "VyrQelWdnServices.h"
#include "VyrResult.h"
#include "VyrSoftwareConfiguration.h"
#include "VyrSwitch.h"
#include "VyrTrace.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <new>
#include <string>
#include <vector>

VYR_DEFINE_EXTENSION(VyrEQelTopologyStream, VyrIQelStreamComponent, "VyrQelTopology",
                     "VyrQelTopology_Memory");
VYR_REGISTER_BOA(VyrIQelStreamComponent, VyrEQelTopologyStream);

namespace
{
constexpr const char* kClassName = "VyrEQelTopologyStream";
constexpr std::int32_t kCurrentVersion = static_cast<std::int32_t>(VyrQelTopologyStreamVersion::Current);
constexpr int kNumberOfKinds = 4;
// ReplayRecords accepts operator numbers from 1 to this one; its array has one slot more, so that
// a number can be used directly as an index.
constexpr int kLastOperator = 99;
// The least bytes an item of the stream takes: its length and a 32-bit value.
constexpr std::uint32_t kSmallestItem = 8;
// The least bytes of an entry of the object table: kind, stream number, father and sample counts.
constexpr std::uint32_t kSmallestTableEntry = 4 * kSmallestItem;

// Writes to the print and the reference channel, skipping one that is missing or inactive.
void Both(const char* text)
{
  for (const VyrTrace* channel : {VyrQelTraceServices::_Print, VyrQelTraceServices::_MshRef})
    if (channel && channel->IsActive())
      channel->TraPut(text);
}

bool PrintOn() { return VyrQelTraceServices::_Print && VyrQelTraceServices::_Print->IsActive(); }

// The status word bits of the objects the table lists.
constexpr int kActive = 0x1;
constexpr int kExternal = 0x2;

// Every listed object must be active, and vertices and edges must be external as well. With status
// 0x1 a domain is listed but an edge is not; with 0x3 both are.
bool Qualifies(const VyrQelTopologicalObject* object, int kind)
{
  const int status = object->GetStatus();
  if (!(status & kActive))
    return false;
  return kind >= 2 || (status & kExternal);
}

// Kinds are 0 for vertices, 1 for edges, 2 for domains and 3 for regions. The table is written and
// read in this order, so the numbers are part of the stream format.
VyrQelTopologicalObject* FirstOfKind(VyrQelTopManager* manager, int kind)
{
  switch (kind)
  {
  case 0:
    return manager->GetFirstVertex();
  case 1:
    return manager->GetFirstEdge();
  case 2:
    return manager->GetFirstDomain();
  default:
    return manager->GetFirstRegion();
  }
}

// The items of a stream header up to the object table; what CheckStream and UnStreamResult read.
struct Header
{
  // Tells a version that was read from the default 0; while it is false the other members mean
  // nothing.
  bool hasVersion = false;
  std::int32_t version = 0;
  std::uint32_t stamp = 0;
  std::string rulesText;
  std::int32_t parameterSet = 0;
};
}  // namespace

VyrEQelTopologyStream::VyrEQelTopologyStream() { VyrQelTraceServices::RegisterObject(1, this, kClassName); }

VyrEQelTopologyStream::~VyrEQelTopologyStream() { VyrQelTraceServices::RegisterObject(2, this, kClassName); }

VyrQelTopManager* VyrEQelTopologyStream::GetTopManager()
{
  const VyrIQelTopology_var topology(static_cast<VyrBaseUnknown*>(this));
  return topology ? topology->GetTopologyManager() : nullptr;
}

// Reports a pending invalidation once: the flag is cleared as it is read, so the next call gives
// false until it is set again.
bool VyrEQelTopologyStream::TakeStreamInvalidation()
{
  // The flag lives on the topology extension of the same component.
  const VyrIQelTopology_var topology(static_cast<VyrBaseUnknown*>(this));
  auto* extension = topology ? dynamic_cast<VyrQelExtITopology*>(topology->GetImpl()) : nullptr;
  if (!extension || !extension->IsStreamToInvalidate())
    return false;
  extension->SetStreamInvalidation(false);
  return true;
}

HRESULT VyrEQelTopologyStream::SetSourceObject(VyrBaseUnknown*, int) { return E_NOTIMPL; }

HRESULT VyrEQelTopologyStream::ResetSource() { return E_NOTIMPL; }

// Empties the table and sets how many objects it may take. ReplayRecords calls it with the highest
// stream number before a replay, and with 0 after it to forget the pointers.
void VyrEQelTopologyStream::PrepareStreamedObjects(std::uint32_t capacity)
{
  _StreamedObjects.clear();
  _TableCount = 0;
  _TableCapacity = capacity;
}

// The n-th call gives its object the number n. With a capacity of 2 the third call fails and
// leaves the table unchanged.
HRESULT VyrEQelTopologyStream::AddStreamedObject(VyrQelTopologicalObject* object)
{
  if (_TableCount >= _TableCapacity)
    return E_FAIL;
  // The table grows with what the replay makes: its room is never taken on the stream's word.
  if (_TableCount < _StreamedObjects.size())
    _StreamedObjects[_TableCount] = object;
  else
    _StreamedObjects.push_back(object);
  ++_TableCount;
  return S_OK;
}

// Moves the count, and with it the number that the next AddStreamedObject gives out. Lowering it
// leaves the vector as long as it was, and later additions overwrite the slots beyond the count.
// Raising it past the vector's size adds null entries, and the count cannot pass the capacity.
void VyrEQelTopologyStream::SetNumberOfStreamedObjects(unsigned count)
{
  _TableCount = std::min<std::uint32_t>(count, _TableCapacity);
  if (_StreamedObjects.size() < _TableCount)
    _StreamedObjects.resize(_TableCount, nullptr);
}

// Numbers start at 1, so number 1 is slot 0. Number 0 and numbers above the count give null, which
// also hides slots left over from a higher count.
VyrQelTopologicalObject* VyrEQelTopologyStream::GetStreamedObject(unsigned number) const
{
  return number >= 1 && number <= _TableCount ? _StreamedObjects[number - 1] : nullptr;
}

// Replaces an entry that is already counted; a number outside the table is ignored.
void VyrEQelTopologyStream::SetStreamedObject(unsigned number, VyrQelTopologicalObject* object)
{
  if (number >= 1 && number <= _TableCount)
    _StreamedObjects[number - 1] = object;
}

// --- Writing ------------------------------------------------------------------------------------

HRESULT VyrEQelTopologyStream::StreamResult(std::int32_t version, VyrMarshal& archive)
{
  // The studio is needed for the partitions behind the objects, so without it nothing is written.
  VyrQelTopManager* manager = GetTopManager();
  VyrIQelStPartitionManager* partitions = manager ? manager->GetPartitionManager() : nullptr;
  VyrIQelStudio* studio = partitions ? partitions->GetStudio() : nullptr;
  if (!studio)
    return VYR_FAIL("no studio behind the topology to stream the results of");
  // Each entry written to the archive is also kept here as a record, filled with the same values.
  // Stream drops this copy when it is done or when writing the table fails.
  _StreamResult = std::make_unique<VyrQelTopologyStreamResult>(manager);
  std::array<std::uint32_t, kNumberOfKinds> counts{};
  for (int kind = 0; kind < kNumberOfKinds; ++kind)
  {
    std::uint32_t count = 0;
    // The count stands before its entries in the stream, so the chain is walked twice. Both walks
    // must use the same filter, or a reader would take the wrong number of entries.
    for (VyrQelTopologicalObject* object = FirstOfKind(manager, kind); object; object = object->GetNext())
      if (Qualifies(object, kind))
        ++count;
    counts[static_cast<std::size_t>(kind)] = count;
    archive.WriteUInt32(count);
    for (VyrQelTopologicalObject* object = FirstOfKind(manager, kind); object; object = object->GetNext())
    {
      if (!Qualifies(object, kind))
        continue;
      // The number is what a reader uses to name the object, so an object without one makes the
      // whole table fail.
      if (object->GetTag() == 0)
      {
        object->Dump();
        return VYR_FAIL("an object to stream has no stream number");
      }
      auto* record = new VyrQelTopObjectStreamtData;
      record->kind = kind;
      record->oldTag = object->GetTag();
      _StreamResult->Add(record);
      archive.WriteUInt32(static_cast<std::uint32_t>(kind));
      archive.WriteUInt32(object->GetTag());

      // Fathers: those of the object's partition when it has some; else an edge names its ends.
      VyrIQelStPartition* partition = studio->GetPartition(object->GetTag());
      std::vector<std::uint32_t> fathers;
      if (partition && partition->GetNumberOfFathers() > 0)
      {
        unsigned int n = 0;
        VyrIQelStPartition** list = partition->GetFathers(n);
        // A missing father is written as 0 so that the others keep their places.
        for (unsigned int i = 0; i < n; ++i)
          fathers.push_back(list && list[i] ? list[i]->GetTag() : 0u);
      }
      else if (kind == 1)
      {
        VyrQelTopVertex* start = nullptr;
        VyrQelTopVertex* end = nullptr;
        static_cast<VyrQelTopEdge*>(object)->GetCurrentVertices(start, end);
        // An edge without fathers in its partition names its start and then its end, again with 0
        // for a missing one, so this list has two entries.
        fathers = {start ? start->GetTag() : 0u, end ? end->GetTag() : 0u};
      }
      archive.WriteUInt32(static_cast<std::uint32_t>(fathers.size()));
      // The block of numbers is left out when there are none, and ReadObjectTable skips it on the
      // same condition.
      if (!fathers.empty())
        archive.Write(fathers.data(), static_cast<std::uint32_t>(fathers.size() * sizeof(std::uint32_t)));
      record->numberOfBoundingTags = static_cast<std::int32_t>(fathers.size());
      if (!fathers.empty())
      {
        record->boundingTags = new std::uint32_t[fathers.size()];
        std::copy(fathers.begin(), fathers.end(), record->boundingTags);
      }

      // Three coordinates are stored for each sample: a vertex gives its position, an edge five
      // points, a domain points on its faces. Regions, and domains without a partition, are
      // written with a count of 0.
      std::vector<double> samples;
      if (kind == 0)
      {
        double xyz[3] = {0.0, 0.0, 0.0};
        static_cast<VyrQelTopVertex*>(object)->GetCurrentCoor(xyz);
        samples.assign(xyz, xyz + 3);
      }
      else if (kind == 1)
      {
        const VyrQelTessCurve* curve = static_cast<VyrQelTopEdge*>(object)->GetCurveOnSupport();
        if (!curve)
          return VYR_FAIL("an edge to stream has no curve on the support");
        const double length = curve->GetLength(curve->GetNumberOfPoints() - 1);
        for (int j = 1; j <= 5; ++j)
        {
          double xyz[3] = {0.0, 0.0, 0.0};
          int segment = 0;
          // The five points divide the curve into six equal parts and leave out its ends: a length
          // of 12 is sampled at 2, 4, 6, 8 and 10.
          curve->GetCoorOnTess(j * length / 6.0, segment, xyz);
          samples.insert(samples.end(), xyz, xyz + 3);
        }
      }
      else if (kind == 2 && partition)
      {
        // Up to ten faces of the domain's mesh, evenly spread along the partition's chain.
        const int faces = partition->GetNumberOf(2);
        const int wanted = faces <= 10 ? faces : 10;
        // The division rounds down, so the samples stay within the chain: 37 faces give 10 samples
        // with a step of 3, and 19 faces give 10 with a step of 1.
        const int step = faces <= 10 ? 1 : faces / 10;
        VYR_TRY(VyrQelTopStudioServices::Get()->SampleFaces(partition, wanted, step, samples));
      }
      const auto sampleCount = static_cast<std::uint32_t>(samples.size() / 3);
      archive.WriteUInt32(sampleCount);
      if (sampleCount > 0)
      {
        archive.Write(samples.data(), static_cast<std::uint32_t>(samples.size() * sizeof(double)));
        record->numberOfPoints = static_cast<std::int32_t>(sampleCount);
        record->points = new double[samples.size()];
        std::copy(samples.begin(), samples.end(), record->points);
        // The measure follows the samples and is written only when there are some, which is the
        // condition the reader uses too. It is the computed length for an edge with a partition
        // and 0 for the rest.
        if (version > 9)
        {
          double length = 0.0;
          if (kind == 1 && partition)
            VyrQelTopStudioServices::Get()->ComputeLength(partition, length);
          archive.WriteDouble(length);
          record->measure = length;
        }
      }
    }
  }
  _StreamResult->SetNumberOfObjects(counts[0], counts[1], counts[2], counts[3]);
  return S_OK;
}

// The status rises as the work proceeds, so after a failure it shows how far the writing came: 2
// once the parameters are updated, 3 after the parameter set is written, 4 once the buffer is
// handed over.
HRESULT VyrEQelTopologyStream::Stream(VyrIQelStreamAccess* stream, VyrQelStreamStatus& status)
{
  status = static_cast<VyrQelStreamStatus>(0);
  VyrQelTopManager* manager = GetTopManager();
  VyrQelTopOperatorManager* store = manager ? manager->GetOperatorManager() : nullptr;
  if (!stream || !store)
    return VYR_FAIL("no stream, or the topology has no operator manager");
  const VyrIQelParameterAccess_var parameters(static_cast<VyrBaseUnknown*>(this));
  if (!parameters)
    return VYR_FAIL("the topology has no parameter access");
  // The bag is updated before the stamp and the rules text are read further down.
  parameters->UpdateBag();
  status = static_cast<VyrQelStreamStatus>(2);

  VyrMarshal archive(VyrMarshalMode::Write);
  archive.OpenArchiving();
  archive.WriteInt32(kCurrentVersion);
  archive.WriteUInt32(manager->GetTopologyVersion());
  VyrSoftwareConfiguration* configuration = VyrQelWdnServices::GetSoftwareConfiguration();
  if (!configuration)
    return VYR_FAIL("there is no software configuration");
  // The bytes are copied out first, so the configuration can be released before they are written.
  const std::vector<char> bytes = configuration->Stream();
  configuration->Release();
  archive.WriteInt32(static_cast<std::int32_t>(bytes.size()));
  if (!bytes.empty())
    archive.Write(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
  if (FAILED(StreamResult(kCurrentVersion, archive)))
  {
    _StreamResult.reset();
    return VYR_FAIL("the stream result could not be written");
  }
  // Without stream parameters these defaults are written all the same, so the items that follow
  // keep their places.
  int parameterSet = 0;
  unsigned stamp = 0;
  VyrUnicodeString rulesText;
  if (const VyrIQelStreamParameterAccess_var streamParameters(static_cast<VyrBaseUnknown*>(this));
      streamParameters)
  {
    parameterSet = streamParameters->GetIndex();
    streamParameters->GetValue(parameterSet, stamp);
    streamParameters->GetName(parameterSet, rulesText);
  }
  const std::string text = rulesText.ConvertToChar();
  archive.WriteUInt32(stamp);
  // The length of the rules text counts its characters, not its bytes; a reader takes the text's
  // item only behind a length that is not 0.
  const auto characters = static_cast<std::uint32_t>(rulesText.GetLengthInChar());
  archive.WriteUInt32(characters);
  if (characters != 0)
    archive.WriteText(text);
  archive.WriteInt32(parameterSet);
  status = static_cast<VyrQelStreamStatus>(3);
  // The last two marshalled items size the replay: the highest stream number becomes the capacity
  // of the object table, and the record count drives the loop in ReplayRecords.
  archive.WriteUInt32(store->GetMaxStreamNumber());
  archive.WriteUInt32(store->GetRecordCount());

  const std::uint32_t header = archive.FlushHeaderLength();
  const std::uint32_t data = archive.FlushDataLength();
  // The sum is kept in 64 bits so that it cannot wrap before it is compared with the 32-bit limit.
  std::uint64_t total = std::uint64_t{header} + data;
  for (const VyrQelTopOperStream* record = store->GetFirstRecord(); record; record = record->GetNext())
    total += record->GetLength();
  // The stream access keeps a 32-bit length: a longer stream could not be read back whole.
  if (total > UINT32_MAX)
    return E_OUTOFMEMORY;
  std::vector<unsigned char> buffer(static_cast<std::size_t>(total));
  archive.FlushMarshalHeader(buffer.data(), header);
  archive.FlushMarshalData(buffer.data() + header, data);
  // The records are copied as raw bytes behind the marshalled part. With a header of 100 bytes,
  // data of 200 and records of 50 and 70, they start at 300 and 350 and the buffer is 420 bytes
  // long.
  std::size_t position = std::size_t{header} + data;
  for (const VyrQelTopOperStream* record = store->GetFirstRecord(); record; record = record->GetNext())
  {
    std::copy(record->GetBytes(), record->GetBytes() + record->GetLength(), buffer.begin() + position);
    position += record->GetLength();
  }
  stream->SetBuffer(static_cast<std::uint32_t>(buffer.size()), buffer.data());
  status = static_cast<VyrQelStreamStatus>(4);
  _StreamResult.reset();
  return S_OK;
}

// --- Reading ------------------------------------------------------------------------------------

HRESULT VyrEQelTopologyStream::ReadObjectTable(std::int32_t version, VyrMarshal& archive)
{
  VyrQelTopManager* manager = GetTopManager();
  if (!manager)
    return VYR_FAIL("there is no topology manager");
  // The table of an earlier read is dropped first, and the new one is given to the manager before
  // it is filled.
  manager->SetTopologyStreamResult(nullptr);
  auto* result = new VyrQelTopologyStreamResult(manager);
  manager->SetTopologyStreamResult(result);
  // Used on each unreadable item, so the manager is left with no table instead of half of one.
  const auto fail = [&]() {
    manager->SetTopologyStreamResult(nullptr);
    return VYR_FAIL("the object table in the archive is unreadable or invalid");
  };
  std::array<std::uint32_t, kNumberOfKinds> counts{};
  for (int kind = 0; kind < kNumberOfKinds; ++kind)
  {
    std::uint32_t count = 0;
    // ReadCount gets the least size of one entry along with the count; the count is used only when
    // the call succeeds.
    if (!archive.ReadCount(kSmallestTableEntry, count))
      return fail();
    counts[static_cast<std::size_t>(kind)] = count;
    for (std::uint32_t i = 0; i < count; ++i)
    {
      auto* record = new VyrQelTopObjectStreamtData;
      // The record joins the table before it is filled, so a return from the middle of an entry
      // does not lose it.
      result->Add(record);
      record->kind = kind;
      std::uint32_t readKind = 0;
      std::uint32_t fathers = 0;
      std::uint32_t samples = 0;
      if (!archive.ReadUInt32(readKind) || !archive.ReadUInt32(record->oldTag) ||
          !archive.ReadCount(sizeof(std::uint32_t), fathers))
        return fail();
      if (fathers > 0)
      {
        std::vector<std::uint32_t> tags(fathers);
        std::uint32_t length = fathers * sizeof(std::uint32_t);
        // The stored length must match the count just read: 2 fathers need a block of 8 bytes. The
        // test comes before the read, so a block of another size is never copied into the vector.
        if (archive.ReadNextLength() != static_cast<std::int32_t>(length) ||
            FAILED(archive.Read(tags.data(), length)))
          return fail();
        record->numberOfBoundingTags = static_cast<std::int32_t>(fathers);
        record->boundingTags = new std::uint32_t[fathers];
        std::copy(tags.begin(), tags.end(), record->boundingTags);
      }
      if (!archive.ReadCount(3 * sizeof(double), samples))
        return fail();
      if (samples > 0)
      {
        std::vector<double> points(3 * std::size_t{samples});
        std::uint32_t length = samples * 3 * sizeof(double);
        // Five samples need a block of 120 bytes, 3 doubles of 8 bytes each.
        if (archive.ReadNextLength() != static_cast<std::int32_t>(length) ||
            FAILED(archive.Read(points.data(), length)))
          return fail();
        record->numberOfPoints = static_cast<std::int32_t>(samples);
        record->points = new double[points.size()];
        std::copy(points.begin(), points.end(), record->points);
        if (version > 9 && !archive.ReadDouble(record->measure))
          return fail();
      }
    }
  }
  result->SetNumberOfObjects(counts[0], counts[1], counts[2], counts[3]);
  return S_OK;
}

namespace
{
// Reads the header from the format version to the parameter set; the object table in between is
// read by the component. False when the table could not be read.
template <class ReadTable>
bool ReadHeader(VyrMarshal& archive, Header& header, ReadTable&& readTable)
{
  // The first item must be a 4-byte version. If it is not, the result is still true but hasVersion
  // stays false, so callers have to look at both.
  if (archive.ReadNextLength() != 4)
    return true;
  header.hasVersion = archive.ReadInt32(header.version);
  const std::int32_t version = header.version;
  std::uint32_t topologyVersion = 0;
  // Each item is read only from the version that introduced it. Version 7 has no topology version
  // and no object table, but it has the configuration, the stamp, the rules text and the parameter
  // set.
  if (version > 8)
    archive.ReadUInt32(topologyVersion);
  if (version > 6)
  {
    std::int32_t length = 0;
    archive.ReadInt32(length);
    if (length > 0)
    {
      std::string ignored;
      // The configuration is not used here, but it has to be read to reach the items behind it.
      archive.ReadText(ignored);
    }
  }
  // Nothing after the table can be located once the table fails, so the reading ends here;
  // hasVersion and version are already set.
  if (version > 7 && FAILED(readTable(version)))
    return false;
  if (version > 0 && archive.ReadNextLength() == 4)
    archive.ReadUInt32(header.stamp);
  if (version > 4)
  {
    std::uint32_t length = 0;
    if (archive.ReadUInt32(length) && length > 0)
      archive.ReadText(header.rulesText);
  }
  if (version > 5)
    archive.ReadInt32(header.parameterSet);
  return true;
}
}  // namespace

// On false the result tells why: S_OK means that there is nothing to reuse, E_FAIL that the stream
// or the parameter access is missing. On true the archive is open, and the caller must read from
// it and close it.
bool VyrEQelTopologyStream::OpenReusableStream(VyrIQelStreamAccess* stream, VyrQelStreamStatus& status,
                                               VyrMarshal& archive, HRESULT& result)
{
  static const VyrSwitch invalidate("VyrQelInvalidateTopStream");
  result = S_OK;
  status = static_cast<VyrQelStreamStatus>(1);
  if (!stream)
  {
    result = E_FAIL;
    return false;
  }
  status = static_cast<VyrQelStreamStatus>(2);
  std::uint32_t length = 0;
  const unsigned char* buffer = nullptr;
  if (FAILED(stream->GetBuffer(length, buffer)) || length == 0 || !buffer)
    return false;
  const VyrIQelParameterAccess_var parameters(static_cast<VyrBaseUnknown*>(this));
  if (!parameters)
  {
    result = E_FAIL;
    return false;
  }
  if (!parameters->IsBagUpToDate() || invalidate.IsOn())
    return false;
  // This test comes after the others because it clears the flag: an invalidation is used up only
  // when the stream would otherwise have been opened.
  if (TakeStreamInvalidation())
    return false;
  return SUCCEEDED(archive.OpenMemoryBuffer(buffer, length));
}

// Status 4 means that the stream can be reused and 2 that it cannot, and both come with S_OK. As a
// side effect the object table of the manager is replaced by the one in the stream.
HRESULT VyrEQelTopologyStream::CheckStream(VyrIQelStreamAccess* stream, VyrQelStreamStatus& status)
{
  VyrMarshal archive(VyrMarshalMode::Read);
  if (HRESULT result = S_OK; !OpenReusableStream(stream, status, archive, result))
    return result;
  Header header;
  const bool read =
      ReadHeader(archive, header, [&](std::int32_t version) { return ReadObjectTable(version, archive); });
  archive.CloseArchiveBuffer();
  // The format version is the component's once read, even when the table after it is not readable.
  if (header.hasVersion)
    _FormatVersion = header.version;
  // A stream without its format version cannot be reused.
  if (!read || !header.hasVersion)
    return S_OK;

  const VyrIQelStreamParameterAccess_var streamParameters(static_cast<VyrBaseUnknown*>(this));
  // With no stream parameters there is nothing to compare, so the stream counts as reusable.
  if (!streamParameters)
  {
    status = static_cast<VyrQelStreamStatus>(4);
    return S_OK;
  }
  const VyrUnicodeString storedText(header.rulesText.c_str());
  const auto sameRules = [&](int index) {
    VyrUnicodeString text;
    streamParameters->GetName(index, text);
    return VyrQelRulesSetServicesPrivate::IsEqual(nullptr, nullptr, text, storedText) != 0;
  };
  bool usable = false;
  // Streams before version 6 do not name their parameter set, so the current one stands in. Index
  // 0 compares its stamp with the stored one. A higher index needs the current value to equal the
  // value at that index and the rules to match, and a negative index is not usable.
  if (header.version < 6)
  {
    int index = 0;
    unsigned stamp = 0;
    streamParameters->GetCurrentIndex(index);
    streamParameters->GetValue(index, stamp);
    if (index == 0)
      usable = stamp == header.stamp;
    else if (index > 0)
    {
      unsigned second = 0;
      streamParameters->GetCurrentValue(second);
      usable = second == stamp && sameRules(index);
    }
  }
  else
  {
    unsigned stamp = 0;
    // From version 6 on, the set named in the stream must still exist, carry the stored stamp and
    // have equal rules.
    usable = SUCCEEDED(streamParameters->GetValue(header.parameterSet, stamp)) && stamp == header.stamp &&
             sameRules(header.parameterSet);
  }
  status = static_cast<VyrQelStreamStatus>(usable ? 4 : 2);
  return S_OK;
}

// Restores only the software configuration. S_FALSE means that there was no buffer to open; S_OK
// is also returned when the configuration is absent or unreadable, and the manager then keeps the
// one it has.
HRESULT VyrEQelTopologyStream::UnStreamSoftwareConfiguration(VyrIQelStreamAccess* stream)
{
  VyrQelTopManager* manager = GetTopManager();
  if (!stream || !manager)
    return E_FAIL;
  std::uint32_t length = 0;
  const unsigned char* buffer = nullptr;
  if (FAILED(stream->GetBuffer(length, buffer)) || length == 0 || !buffer)
    return S_FALSE;
  VyrMarshal archive(VyrMarshalMode::Read);
  if (FAILED(archive.OpenMemoryBuffer(buffer, length)))
    return S_FALSE;
  std::int32_t version = 0;
  if (archive.ReadNextLength() != 4 || !archive.ReadInt32(version))
    return S_OK;
  std::uint32_t topologyVersion = 0;
  if (version > 8)
    archive.ReadUInt32(topologyVersion);
  if (version < 7)
    return S_OK;
  std::int32_t size = 0;
  if (!archive.ReadInt32(size) || size <= 0)
    return S_OK;
  std::string bytes;
  // The bytes must be as many as the stored size says: with a size of 40 and 39 bytes read, the
  // manager is left as it was.
  if (!archive.ReadText(bytes) || bytes.size() != static_cast<std::size_t>(size))
    return S_OK;
  manager->SetSoftwareConfig(new VyrSoftwareConfiguration(bytes.data(), bytes.size()));
  return S_OK;
}

// The return code alone does not tell whether the restore worked: a failed replay also returns
// S_OK, with status 1. Status 4 stands for a full replay, and 2 for a stream that had nothing to
// replay or could not be read up to its records.
HRESULT VyrEQelTopologyStream::UnStream(VyrIQelStreamAccess* stream, VyrQelStreamStatus& status)
{
  if (PrintOn())
  {
    VyrQelTraceServices::_Print->TraPut(1, "UNSTREAM TOPOLOGY");
    VyrQelTraceServices::_Print->TraPut(2, "\n");
  }
  const double start = VyrQelTimer(0);
  status = static_cast<VyrQelStreamStatus>(1);
  if (!stream)
    return VYR_FAIL("no stream is given");
  const VyrIQelTopology_var topology(static_cast<VyrBaseUnknown*>(this));
  VyrQelTopManager* manager = topology ? topology->GetTopologyManager() : nullptr;
  VyrQelTopManagerAlgorithms* algorithms = topology ? topology->GetTopologyManagerAlgorithms() : nullptr;
  VyrQelTopModifier* modifier = algorithms ? algorithms->GetModifier() : nullptr;
  VyrQelTopOperatorManager* store = manager ? manager->GetOperatorManager() : nullptr;
  if (!modifier || !store)
    return VYR_FAIL("the topology has no modifier or no operator manager");
  // The operators are reset and the external geometries collected before the buffer is looked at,
  // so this happens even when there is nothing to restore.
  VYR_TRY(modifier->InitOperators());
  VYR_TRY(store->CollectExternalSpecGeometries(manager->GetMeshPart(), topology.Get()));

  std::uint32_t length = 0;
  const unsigned char* buffer = nullptr;
  stream->GetBuffer(length, buffer);
  status = static_cast<VyrQelStreamStatus>(2);
  VyrMarshal archive(VyrMarshalMode::Read);
  if (!buffer || FAILED(archive.OpenMemoryBuffer(buffer, length)))
    return S_OK;

  archive.ReadInt32(_FormatVersion);
  const std::int32_t version = _FormatVersion;
  std::uint32_t topologyVersion = 0;
  if (version > 8)
    archive.ReadUInt32(topologyVersion);
  // An older stream has no topology version, and the manager is then set to 0.
  manager->SetTopologyVersion(topologyVersion);
  if (version > 6)
  {
    std::int32_t size = 0;
    archive.ReadInt32(size);
    if (size > 0)
    {
      std::string ignored;
      archive.ReadText(ignored);
    }
  }
  if (version > 7)
  {
    const HRESULT table = ReadObjectTable(version, archive);
    if (FAILED(table))
      return table;
  }
  // The stamp, the rules text and the parameter set are read only to move past them; comparing
  // them is the work of CheckStream.
  std::string ignored;
  archive.ReadText(ignored);  // the stamp
  if (version > 4)
  {
    std::uint32_t textLength = 0;
    if (archive.ReadUInt32(textLength) && textLength > 0)
      archive.ReadText(ignored);
  }
  if (version > 5)
  {
    std::int32_t index = 0;
    archive.ReadInt32(index);
  }
  std::uint32_t highest = 0;
  std::uint32_t records = 0;
  if (archive.ReadNextLength() != 4 || !archive.ReadUInt32(highest) ||
      !archive.ReadCount(kSmallestItem, records))
    return S_OK;

  // With 0 records this still runs and just prepares and clears the table; the branch below then
  // reports the empty buffer.
  const HRESULT replay = ReplayRecords(topology.Get(), archive, version, highest, records);

  if (records == 0)
  {
    Both("\n********* WARNING ********* Empty Unstream Topology buffer\n");
    status = static_cast<VyrQelStreamStatus>(2);
  }
  else if (FAILED(replay))
  {
    Both("\n********* ERROR ********* Unstream Topology Partially Restore\n");
    // The records before the failing one have already been executed and are not undone here, so
    // the topology may be partly restored.
    modifier->StreamStep(static_cast<VyrQelSurfaceMeshStep>(0));
    status = static_cast<VyrQelStreamStatus>(1);
  }
  else
  {
    if (const VyrTrace* reference = VyrQelTraceServices::_MshRef; reference && reference->IsActive())
      reference->TraPut("\n********* Unstream Topology ENDED *********************\n");
    status = static_cast<VyrQelStreamStatus>(4);
  }
  archive.CloseArchiveBuffer();
  manager->Dump(1);
  if (PrintOn())
    VyrQelTraceServices::_Print->TraPrint(
        "\nUNSTREAM TOPOLOGY                               CPU : %8.3f (ms)\n\n", VyrQelTimer(0) - start);
  return S_OK;
}

// Runs the records in stream order, because a later one may refer by number to objects made by an
// earlier one. The first failure ends the loop, and its code is returned after the clean-up.
HRESULT VyrEQelTopologyStream::ReplayRecords(VyrIQelTopology* topology, VyrMarshal& archive,
                                             std::int32_t formatVersion, std::uint32_t highest,
                                             std::uint32_t records)
{
  _FormatVersion = formatVersion;
  VyrQelTopManager* manager = topology ? topology->GetTopologyManager() : nullptr;
  VyrQelTopOperatorManager* store = manager ? manager->GetOperatorManager() : nullptr;
  if (!store)
    return E_FAIL;
  PrepareStreamedObjects(highest);
  // One operator object is made for each number and used again for later records of that number; a
  // null slot means that the number has not come up yet.
  std::array<VyrIQelTopOperator*, kLastOperator + 1> operators{};
  store->SetReplayTable(this);
  // Undo is switched off while the records run, and switched on again only if it was active
  // before.
  const bool undo = topology->IsUndoActive();
  if (undo)
    topology->DeactivateUndo();

  HRESULT replay = S_OK;
  std::int32_t previous = -1;
  for (std::uint32_t r = 0; r < records && SUCCEEDED(replay); ++r)
  {
    std::int32_t number = -1;
    // Each record starts with its operator number as a 4-byte item. A number outside 1 to 99 has
    // no slot, and the start of the next record cannot be found either, so the replay ends.
    if (archive.ReadNextLength() != 4 || !archive.ReadInt32(number) || number < 1 || number > kLastOperator)
    {
      if (PrintOn())
      {
        if (previous >= 1 && previous <= kLastOperator && operators[static_cast<std::size_t>(previous)])
          VyrQelTraceServices::_Print->TraPrint(
              "\n********* ERROR ********* Unstream KO type = %d, previous Operator : %s\n", number,
              operators[static_cast<std::size_t>(previous)]->GetImpl()->IsA());
        else
          VyrQelTraceServices::_Print->TraPrint(
              "\n********* ERROR ********* Unstream KO type = %d Previous type = %d\n", number, previous);
      }
      replay = E_FAIL;
      break;
    }
    VyrIQelTopOperator*& slot = operators[static_cast<std::size_t>(number)];
    if (!slot)
    {
      char lateType[32];
      // The number is padded to three digits, so 7 gives "VyrQelTopOperator007". That is 20
      // characters and the closing zero, which fits in the buffer.
      std::snprintf(lateType, sizeof lateType, "VyrQelTopOperator%3.3d", number);
      VyrBaseUnknown_var object;
      object.Attach(new (std::nothrow) VyrObject(lateType));
      if (!object)
      {
        Both("\n********* ERROR ********* Unstream Topology: Object = NULL\n");
        replay = E_FAIL;
        break;
      }
      void* found = nullptr;
      // The slot keeps the reference from QueryInterface after the temporary host object is gone.
      if (FAILED(object->QueryInterface(IID_VyrIQelTopOperator, &found)) || !found)
      {
        Both("\n********* ERROR ********* Unstream Topology: Operator = NULL\n");
        replay = E_FAIL;
        break;
      }
      slot = static_cast<VyrIQelTopOperator*>(found);
    }
    const char* name = slot->GetImpl()->IsA();
    // The operator reads its own data from the archive, which leaves the archive at the next
    // record, and only then executes. Because the object is shared by all records of its number,
    // it must be initialised each time.
    replay = slot->InitFromStream(topology, &archive);
    if (FAILED(replay))
    {
      if (PrintOn())
        VyrQelTraceServices::_Print->TraPrint("\n********* ERROR ********* Unstream %s Initialize KO\n",
                                              name);
      if (const VyrTrace* reference = VyrQelTraceServices::_MshRef; reference && reference->IsActive())
        reference->TraPrint("\n********* ERROR ********* Unstream %s Failed ******\n", name);
      break;
    }
    replay = slot->Execute();
    if (FAILED(replay))
    {
      if (PrintOn())
        VyrQelTraceServices::_Print->TraPrint("\n********* ERROR ********* Unstream %s Execute KO\n", name);
      if (const VyrTrace* reference = VyrQelTraceServices::_MshRef; reference && reference->IsActive())
        reference->TraPrint("\n********* ERROR ********* Unstream %s Failed ******\n", name);
      break;
    }
    previous = number;
  }

  // The loop is left only by its condition or by break, so this clean-up runs after failures too.
  // A return inside the loop would leave undo switched off and the store still using this table.
  store->SetReplayTable(nullptr);
  if (undo)
    topology->ActivateUndo();
  for (VyrIQelTopOperator* op : operators)
    if (op)
      op->Release();
  PrepareStreamedObjects(0);
  return replay;
}

// Loads only the object table and replays nothing. Damaged or old streams still return S_OK, with
// status 2 instead of 4.
HRESULT VyrEQelTopologyStream::UnStreamResult(VyrIQelStreamAccess* stream, VyrQelStreamStatus& status)
{
  VyrMarshal archive(VyrMarshalMode::Read);
  if (HRESULT result = S_OK; !OpenReusableStream(stream, status, archive, result))
    return result;
  Header header;
  bool tableRead = false;
  // The outcome of the table is kept apart because ReadHeader also returns true when no table was
  // reached.
  ReadHeader(archive, header, [&](std::int32_t version) {
    const HRESULT read = ReadObjectTable(version, archive);
    tableRead = SUCCEEDED(read);
    return read;
  });
  archive.CloseArchiveBuffer();
  if (header.hasVersion)
    _FormatVersion = header.version;
  status = static_cast<VyrQelStreamStatus>(header.version > 7 && tableRead ? 4 : 2);
  return S_OK;
}

// An unreadable or empty stream gives the manager's current topology version. A readable one gives
// its stored version from format 9 on, and 0 for format 8 and below, which did not store it.
unsigned VyrEQelTopologyStream::GetStreamTopologyVersion(VyrIQelStreamAccess* stream)
{
  VyrQelTopManager* manager = GetTopManager();
  if (!manager)
    return 0;
  std::uint32_t length = 0;
  const unsigned char* buffer = nullptr;
  VyrMarshal archive(VyrMarshalMode::Read);
  if (!stream || FAILED(stream->GetBuffer(length, buffer)) || length == 0 || !buffer ||
      FAILED(archive.OpenMemoryBuffer(buffer, length)) || archive.ReadNextLength() != 4)
    return manager->GetTopologyVersion();
  std::int32_t version = 0;
  archive.ReadInt32(version);
  std::uint32_t topologyVersion = 0;
  if (version > 8)
    archive.ReadUInt32(topologyVersion);
  return version > 8 ? topologyVersion : 0;
}
