// The stream of a topology component: what it writes of a built topology with its studio partitions
// (the table of active objects with their fathers, samples and lengths) and how it judges a saved
// buffer before reusing it: a buffer without format version, or whose counts run past its end, is
// not reused and costs nothing.
#include "BuiltTopology.h"
#include "VyrBodyBuilder.h"
#include "VyrEQelTopologyStream.h"
#include "VyrFillDictionary.h"
#include "VyrIQelParameterAccess.h"
#include "VyrIQelStPartition.h"
#include "VyrIQelStPartitionManager.h"
#include "VyrIQelStreamAccess.h"
#include "VyrIQelStreamParameterAccess.h"
#include "VyrMarshal.h"
#include "VyrObject.h"
#include "VyrQelTopDomain.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopVertex.h"
#include "VyrQelTopologyStreamResult.h"
#include "VyrTestStudio.h"
#include "VyrTestNoParameters.h"
#include "VyrUnicodeString.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace
{
// The parameter extension is reached through the host object and not held by the tests, so they
// steer its answer through this variable. A test that clears it must set it back to true.
bool gBagUpToDate = true;

// The parameter sets of the test's mesher: by index, a stamp and a rules text.
struct ParameterSets
{
  // Sets 0 and 2 exist and set 1 does not. By default set 2 is in force, and its stamp 5 equals
  // `current`.
  int index = 2;
  std::map<int, unsigned> stamps = {{0, 11}, {2, 5}};
  std::map<int, std::string> texts = {{0, ""}, {2, "rules"}};
  unsigned current = 5;  // the stamp in force, as older formats ask it
};
// Shared by every VyrTestStreamedSets object. A test assigns a whole new ParameterSets before it
// relies on the values, and puts the defaults back at the end.
ParameterSets gSets;
}  // namespace

// A topology component answering a test manager, on a late type that the stream component extends.
class VyrTestStreamedTopology : public VyrTestTopologyWithAlgorithms
{
  VYR_DECLARE_CLASS(VyrTestStreamedTopology)
};

// Ties the class to the late type that StreamedPlate gives its host, so that a query for
// VyrIQelTopology on that host finds it.
VYR_DEFINE_EXTENSION(VyrTestStreamedTopology, VyrIQelTopology, "VyrTestStreamedTopologyObj");
VYR_REGISTER_BOA(VyrIQelTopology, VyrTestStreamedTopology);

// The parameter bag of the test's topology: up to date unless a test says otherwise.
class VyrTestStreamedParameters : public VyrTestNoParameters
{
  VYR_DECLARE_CLASS(VyrTestStreamedParameters)

public:
  VyrTestStreamedParameters() { bagStamps = S_OK; }
  unsigned char IsBagUpToDate() override { return gBagUpToDate ? 1 : 0; }
};

// The bag extends two late types: the host with the test's own topology, and the host on which
// ATopologyThatDropsItsStreamRefusesItOnceThenJudgesItAgain runs.
VYR_DEFINE_EXTENSION(VyrTestStreamedParameters, VyrIQelParameterAccess, "VyrTestStreamedTopologyObj",
                     "VyrTestStreamedSurfaceObj");
VYR_REGISTER_BOA(VyrIQelParameterAccess, VyrTestStreamedParameters);

// The parameter sets as the test's mesher keeps them.
class VyrTestStreamedSets : public VyrIQelStreamParameterAccess
{
  VYR_DECLARE_CLASS(VyrTestStreamedSets)

public:
  int GetIndex() override { return gSets.index; }
  // An index without a stamp gives E_INVALIDARG and a stamp of 0; erasing an entry from
  // gSets.stamps is how a test makes a set disappear.
  HRESULT GetValue(int index, unsigned int& stamp) override
  {
    stamp = 0;
    const auto found = gSets.stamps.find(index);
    if (found == gSets.stamps.end())
      return E_INVALIDARG;
    stamp = found->second;
    return S_OK;
  }
  // Unlike GetValue, this leaves its output untouched when the index is unknown.
  HRESULT GetName(int index, VyrUnicodeString& rulesText) override
  {
    const auto found = gSets.texts.find(index);
    if (found == gSets.texts.end())
      return E_INVALIDARG;
    rulesText = VyrUnicodeString(found->second.c_str());
    return S_OK;
  }
  HRESULT GetCurrentIndex(int& index) override
  {
    index = gSets.index;
    return S_OK;
  }
  // Answers from `current` and not from the stamps map, so a test can make the stamp in force (say
  // 9) disagree with that of the set in force (5).
  HRESULT GetCurrentValue(unsigned int& stamp) override
  {
    stamp = gSets.current;
    return S_OK;
  }
};

VYR_DEFINE_EXTENSION(VyrTestStreamedSets, VyrIQelStreamParameterAccess, "VyrTestStreamedTopologyObj");
VYR_REGISTER_BOA(VyrIQelStreamParameterAccess, VyrTestStreamedSets);

// The stored bytes of one component.
class VyrTestStreamBuffer : public VyrIQelStreamAccess
{
  VYR_DECLARE_CLASS(VyrTestStreamBuffer)

public:
  // The pointer given out points into `bytes`, so it holds only until the vector is next changed.
  // An empty buffer is a success with a null pointer and length 0.
  HRESULT GetBuffer(std::uint32_t& length, const unsigned char*& buffer) const override
  {
    length = static_cast<std::uint32_t>(bytes.size());
    buffer = bytes.empty() ? nullptr : bytes.data();
    return S_OK;
  }
  // A null pointer is refused only with a length above 0; with length 0 it empties the buffer.
  HRESULT SetBuffer(std::uint32_t length, const unsigned char* buffer) override
  {
    if (length > 0 && !buffer)
      return E_INVALIDARG;
    bytes.assign(buffer, buffer + length);
    return S_OK;
  }
  std::uint32_t GetSize() const override { return static_cast<std::uint32_t>(bytes.size()); }

  // Public so that the tests can store handmade bytes directly and read back what the component
  // wrote.
  std::vector<unsigned char> bytes;
};

VYR_DEFINE_CLASS(VyrTestStreamBuffer, VyrIQelStreamAccess);

namespace
{
// ReadTable accepts this version only, and the handmade buffers meant to look current start with
// it.
constexpr std::int32_t kFormat = static_cast<std::int32_t>(VyrQelTopologyStreamVersion::Current);

// A built plate of two domains, a studio of dimension 2 with the topology's partitions, and the
// topology's stream component.
struct StreamedPlate
{
  // Each step needs the one before, so any failure returns early and leaves `ready` false. Tests
  // must assert `ready` before they touch the pointers, which may still be null.
  StreamedPlate() : built(VyrBodyBuilder::RectangleGrid(60.0, 30.0, 2, 1), 5.0)
  {
    if (FAILED(built.built))
      return;
    built.Manager().SetStep(VyrQelStepTopologyComputed);
    host = new VyrObject("VyrTestStreamedTopologyObj", "VyrQelTopology_Memory");
    if (FAILED(host->QueryInterface(IID_VyrIQelTopology, reinterpret_cast<void**>(&topology))) || !topology)
      return;
    // The cast relies on the queried pointer being the VyrTestStreamedTopology registered for this
    // late type. The object then works on the manager and algorithms of `built`, which must
    // outlive it.
    auto* own = static_cast<VyrTestStreamedTopology*>(topology);
    own->SetManager(&built.Manager());
    own->algorithms = &built.algorithms;
    VyrIQelStPartitionManager* partitions = nullptr;
    if (FAILED(host->QueryInterface(IID_VyrIQelStPartitionManager, reinterpret_cast<void**>(&partitions))) ||
        !partitions)
      return;
    // The studio gets its dimension and geometry before the partition manager, so both are in
    // place when the partitions are synchronized.
    studio.studio->SetDimension(2);
    studio.studio->SetGeomSupport(built.base.support.get());
    const bool given = SUCCEEDED(studio.studio->SetPartitionManager(partitions));
    // Synchronizing is tried only if the studio took the manager. The outcome is kept in a
    // variable so that the queried reference is released on either path.
    const bool synchronized = given && SUCCEEDED(partitions->SynchronizePartitions());
    partitions->Release();
    if (FAILED(host->QueryInterface(IID_VyrIQelStreamComponent, reinterpret_cast<void**>(&component))))
      component = nullptr;
    ready = synchronized && component;
  }
  ~StreamedPlate()
  {
    // The studio lets go of the partition manager before the host behind it is released. The
    // members are destroyed after this body, `studio` first and `built` last, so the topology
    // still exists while the interfaces on it are released.
    studio.studio->SetPartitionManager(nullptr);
    if (component)
      component->Release();
    if (topology)
      topology->Release();
    if (host)
      host->Release();
  }
  // A copy would release the same three raw references a second time.
  StreamedPlate(const StreamedPlate&) = delete;
  StreamedPlate& operator=(const StreamedPlate&) = delete;

  // Declared first so that it is destroyed last: the studio and the host's interfaces all refer to
  // it.
  VyrTestBuiltTopology built;
  VyrTestStudio studio;
  VyrBaseUnknown* host = nullptr;
  VyrIQelTopology* topology = nullptr;
  VyrIQelStreamComponent* component = nullptr;
  bool ready = false;
};

// One entry of a written object table.
struct Entry
{
  // The kinds are 0 for a vertex, 1 for an edge, 2 for a domain and 3 for a region.
  std::uint32_t kind = 0;
  std::uint32_t tag = 0;
  std::vector<std::uint32_t> fathers;
  std::vector<double> samples;
  // Stays -1 for an object without samples, because the stream holds a length only after samples.
  double length = -1.0;
};

// Reads a written stream's header up to the object table and the table itself; with `rulesLength`,
// also the stamp and the length given for the rules text after it.
bool ReadTable(const std::vector<unsigned char>& bytes, std::vector<Entry>& entries,
               std::uint32_t* rulesLength = nullptr)
{
  VyrMarshal archive(VyrMarshalMode::Read);
  if (FAILED(archive.OpenMemoryBuffer(bytes.data(), static_cast<std::int64_t>(bytes.size()))))
    return false;
  std::int32_t version = 0;
  std::uint32_t topologyVersion = 0;
  std::int32_t configuration = 0;
  // The layout read below is that of the current format, so any other version is given up at once.
  if (!archive.ReadInt32(version) || version != kFormat || !archive.ReadUInt32(topologyVersion) ||
      !archive.ReadInt32(configuration))
    return false;
  std::string ignored;
  // The text is of no interest here but must be consumed, or every later read would start at the
  // wrong place.
  if (configuration > 0 && !archive.ReadText(ignored))
    return false;
  // Four blocks follow one another, one per kind, each a count and then its entries. An entry is
  // its kind, tag, father count, father tags, sample count, samples and, if there are samples, a
  // length.
  for (std::uint32_t kind = 0; kind < 4; ++kind)
  {
    std::uint32_t count = 0;
    if (!archive.ReadUInt32(count))
      return false;
    for (std::uint32_t i = 0; i < count; ++i)
    {
      Entry entry;
      std::uint32_t fathers = 0;
      std::uint32_t samples = 0;
      if (!archive.ReadUInt32(entry.kind) || !archive.ReadUInt32(entry.tag) || !archive.ReadUInt32(fathers))
        return false;
      entry.fathers.resize(fathers);
      // `length` goes in as the bytes wanted and is compared again after the read, so that a short
      // read is caught. Two fathers make 8 bytes.
      std::uint32_t length = fathers * 4;
      if (fathers > 0 && (FAILED(archive.Read(entry.fathers.data(), length)) || length != fathers * 4))
        return false;
      if (!archive.ReadUInt32(samples))
        return false;
      // A sample is three doubles, 24 bytes: the five samples of an edge give 15 values and 120
      // bytes.
      entry.samples.resize(3 * std::size_t{samples});
      length = samples * 24;
      if (samples > 0 && (FAILED(archive.Read(entry.samples.data(), length)) || length != samples * 24 ||
                          !archive.ReadDouble(entry.length)))
        return false;
      entries.push_back(entry);
    }
  }
  std::uint32_t stamp = 0;
  // Without `rulesLength` the read ends with the table. With it, the stamp must be read first,
  // since it stands before the length.
  return !rulesLength || (archive.ReadUInt32(stamp) && archive.ReadUInt32(*rulesLength));
}

// A buffer of the given items, as the stream writes them.
template <class Fill>
std::vector<unsigned char> Buffer(Fill&& fill)
{
  VyrMarshal archive(VyrMarshalMode::Write);
  archive.OpenArchiving();
  fill(archive);
  // Both lengths are asked for first so that one vector can take the header with the data right
  // behind it, the layout that OpenMemoryBuffer is given in ReadTable.
  const std::uint32_t header = archive.FlushHeaderLength();
  const std::uint32_t data = archive.FlushDataLength();
  std::vector<unsigned char> bytes(std::size_t{header} + data);
  archive.FlushMarshalHeader(bytes.data(), header);
  archive.FlushMarshalData(bytes.data() + header, data);
  return bytes;
}
}  // namespace

TEST(TopologyStream, TheObjectTableNamesEachActiveObjectWithItsFathersSamplesAndLength)
{
  StreamedPlate plate;
  ASSERT_TRUE(plate.ready);
  VyrHandle<VyrTestStreamBuffer> buffer;
  buffer.Attach(new VyrTestStreamBuffer());
  // Starts at 0, which no check expects, so the verdict must come from the call. In these tests 4
  // goes with a stream that may be reused and 2 with one that may not.
  VyrQelStreamStatus status = static_cast<VyrQelStreamStatus>(0);
  ASSERT_EQ(plate.component->Stream(buffer.Get(), status), S_OK);
  EXPECT_EQ(static_cast<int>(status), 4);

  std::vector<Entry> entries;
  ASSERT_TRUE(ReadTable(buffer->bytes, entries));
  VyrQelTopManager& manager = plate.built.Manager();
  int domains = 0;
  for (const Entry& entry : entries)
  {
    SCOPED_TRACE(testing::Message() << "kind " << entry.kind << ", number " << entry.tag);
    VyrQelTopologicalObject* object = manager.GetObjectFromStreamNumber(entry.tag);
    ASSERT_NE(object, nullptr);
    // Only a region's kind differs from its dimension: kind 3 stands for dimension 7, the others
    // are equal.
    EXPECT_EQ(static_cast<std::uint32_t>(object->GetDimension()), entry.kind == 3 ? 7u : entry.kind);
    if (entry.kind == 0)
    {
      // A vertex: its point, no father, a length of 0.
      EXPECT_TRUE(entry.fathers.empty());
      ASSERT_EQ(entry.samples.size(), 3u);
      EXPECT_EQ(entry.length, 0.0);
    }
    else if (entry.kind == 1)
    {
      // An edge: the fathers of its partition are its ends; five points along it; its mesh length.
      auto* edge = static_cast<VyrQelTopEdge*>(object);
      VyrQelTopVertex* start = nullptr;
      VyrQelTopVertex* end = nullptr;
      edge->GetCurrentVertices(start, end);
      ASSERT_EQ(entry.fathers.size(), 2u);
      // Compared as sets, so the order of the two ends in the partition does not matter.
      EXPECT_EQ(std::set<std::uint32_t>(entry.fathers.begin(), entry.fathers.end()),
                std::set<std::uint32_t>({start->GetTag(), end->GetTag()}));
      EXPECT_EQ(entry.samples.size(), 15u);
      EXPECT_NEAR(entry.length, edge->GetLengthOnTess(), 1e-9);
      EXPECT_GT(entry.length, 0.0);
    }
    else if (entry.kind == 2)
    {
      // A domain: the fathers of its partition, the edges around it; no mesh yet, hence no sample.
      ++domains;
      // A partition carries the same number as the topological object it stands for, so the
      // entry's tag finds it in the studio.
      VyrIQelStPartition* partition = plate.studio.studio->GetPartition(entry.tag);
      ASSERT_NE(partition, nullptr);
      unsigned count = 0;
      VyrIQelStPartition** fathers = partition->GetFathers(count);
      // Here the order counts too: each father written is compared with the partition's father at
      // the same place.
      ASSERT_EQ(entry.fathers.size(), std::size_t{count});
      EXPECT_EQ(count, 4u);
      for (unsigned i = 0; i < count; ++i)
        EXPECT_EQ(entry.fathers[i], fathers[i]->GetTag());
      EXPECT_TRUE(entry.samples.empty());
    }
  }
  EXPECT_EQ(domains, 2);

  // The table read back is installed on the manager, and the stream may be reused.
  ASSERT_EQ(plate.component->UnStreamResult(buffer.Get(), status), S_OK);
  EXPECT_EQ(static_cast<int>(status), 4);
  const VyrQelTopologyStreamResult* result = manager.GetTopologyStreamResult();
  ASSERT_NE(result, nullptr);
  EXPECT_EQ(result->GetNumberOfDomains(), 2u);
  // The counts of the four kinds must add up to the entries read independently by ReadTable, so
  // none was dropped or read twice.
  EXPECT_EQ(result->GetNumberOfVertices() + result->GetNumberOfEdges() + result->GetNumberOfDomains() +
              result->GetNumberOfRegions(),
            entries.size());
  ASSERT_EQ(plate.component->CheckStream(buffer.Get(), status), S_OK);
  EXPECT_EQ(static_cast<int>(status), 4);
  EXPECT_EQ(plate.component->GetStreamTopologyVersion(buffer.Get()), manager.GetTopologyVersion());

  // A parameter bag that no longer agrees with the topology forbids the reuse.
  gBagUpToDate = false;
  // A refusal is no failure of the call: it returns S_OK and the verdict is only in the status.
  // The bytes are the same as above; only the bag's answer has changed.
  EXPECT_EQ(plate.component->CheckStream(buffer.Get(), status), S_OK);
  EXPECT_EQ(static_cast<int>(status), 2);
  // The variable is shared by the whole file, so the next test needs it true again.
  gBagUpToDate = true;
}

TEST(TopologyStream, ABufferThatCannotBeReadWhollyIsNotReused)
{
  StreamedPlate plate;
  ASSERT_TRUE(plate.ready);
  VyrQelTopManager& manager = plate.built.Manager();
  const struct
  {
    const char* what;
    std::vector<unsigned char> bytes;
  } cases[] = {
      {"nothing", {}},
      {"no format version", Buffer([](VyrMarshal& a) { a.WriteDouble(10.0); })},
      {"a table of more vertices than the buffer holds", Buffer([](VyrMarshal& a) {
         // A sound header: the current format, a topology version, and a configuration of 0, so no
         // text follows. Only the vertex count is bad, over four thousand million with no byte
         // behind it, so sizing a table by it before checking would be ruinous.
         a.WriteInt32(kFormat);
         a.WriteUInt32(7);
         a.WriteInt32(0);
         a.WriteUInt32(0xFFFFFFFFu);
       })},
      {"an edge with more fathers than the buffer holds", Buffer([](VyrMarshal& a) {
         a.WriteInt32(kFormat);
         a.WriteUInt32(7);
         a.WriteInt32(0);
         a.WriteUInt32(0);  // no vertex
         a.WriteUInt32(1);  // one edge
         // The entry is an edge, kind 1, with number 5.
         a.WriteUInt32(1);
         a.WriteUInt32(5);
         // 0x40000000 fathers of 4 bytes each make 2^32 bytes, which wraps to 0 in 32 bits; a size
         // computed that way would seem to fit.
         a.WriteUInt32(0x40000000u);
         // No samples, then no domain and no region: a reader misled by the wrapped size would
         // find a tidy end of the table here.
         a.WriteUInt32(0);
         a.WriteUInt32(0);
         a.WriteUInt32(0);
       })},
  };
  for (const auto& test : cases)
  {
    SCOPED_TRACE(test.what);
    VyrHandle<VyrTestStreamBuffer> buffer;
    buffer.Attach(new VyrTestStreamBuffer());
    buffer->bytes = test.bytes;
    VyrQelStreamStatus status = static_cast<VyrQelStreamStatus>(0);
    // Both readers must give the same verdict on the same bytes, and a refused buffer must leave
    // no result on the manager.
    EXPECT_EQ(plate.component->CheckStream(buffer.Get(), status), S_OK);
    EXPECT_EQ(static_cast<int>(status), 2);
    EXPECT_EQ(plate.component->UnStreamResult(buffer.Get(), status), S_OK);
    EXPECT_EQ(static_cast<int>(status), 2);
    EXPECT_EQ(manager.GetTopologyStreamResult(), nullptr);
  }
  // The format version read before an unreadable table is the component's, by either reader.
  auto* own = dynamic_cast<VyrEQelTopologyStream*>(plate.component->GetImpl());
  ASSERT_NE(own, nullptr);
  // Version 9 goes through CheckStream and 8 through UnStreamResult, so each reader is seen to
  // record the version.
  for (const std::int32_t version : {9, 8})
  {
    VyrHandle<VyrTestStreamBuffer> buffer;
    buffer.Attach(new VyrTestStreamBuffer());
    buffer->bytes = Buffer([version](VyrMarshal& a) {
      a.WriteInt32(version);
      // Only formats above 8 carry the topology version, so the two buffers differ in layout as
      // well as in number.
      if (version > 8)
        a.WriteUInt32(7);
      a.WriteInt32(0);
      a.WriteUInt32(0xFFFFFFFFu);
    });
    VyrQelStreamStatus status = static_cast<VyrQelStreamStatus>(0);
    if (version == 9)
      EXPECT_EQ(plate.component->CheckStream(buffer.Get(), status), S_OK);
    else
      EXPECT_EQ(plate.component->UnStreamResult(buffer.Get(), status), S_OK);
    EXPECT_EQ(static_cast<int>(status), 2);
    // The version is kept although the table after it was refused.
    EXPECT_EQ(own->GetFormatVersion(), version);
  }
}

TEST(TopologyStream, ATopologyThatDropsItsStreamRefusesItOnceThenJudgesItAgain)
{
  VyrBody_var body = VyrBodyBuilder::RectangleGrid(60.0, 30.0, 2, 1);
  VyrQelTessSupport support;
  VyrQelPath* path = nullptr;
  ASSERT_EQ(VyrQelPathFactory::BuildFromObject(body.operator->(), path), S_OK);
  // Each object is handed on and the local reference then released: the path to the definition,
  // the definition to the support.
  auto* definition = new VyrQelSupportDefinition(path, 0, nullptr);
  path->Release();
  support.SetSupport(definition);
  definition->Release();
  ASSERT_EQ(support.SetParameters(0.0, 0.05, 0.5, 0, 5.0, 3.14159265358979323846 / 4.0), S_OK);
  support.UpdateEdges();
  // VyrTestStreamedTopology does not extend this late type, so the topology under test is not the
  // test's own class. Of the test's extensions only the parameter bag applies here, and it must
  // stay up to date.
  VyrObject* host = new VyrObject("VyrTestStreamedSurfaceObj", "VyrQelTopology");
  VyrIQelTopology* topology = nullptr;
  ASSERT_EQ(host->QueryInterface(IID_VyrIQelTopology, reinterpret_cast<void**>(&topology)), S_OK);
  ASSERT_EQ(topology->Initialize(nullptr, &support), S_OK);
  VyrIQelStreamComponent* component = nullptr;
  ASSERT_EQ(host->QueryInterface(IID_VyrIQelStreamComponent, reinterpret_cast<void**>(&component)), S_OK);

  // A stream of the current format with an empty table and no record.
  VyrHandle<VyrTestStreamBuffer> buffer;
  buffer.Attach(new VyrTestStreamBuffer());
  buffer->bytes = Buffer([](VyrMarshal& a) {
    a.WriteInt32(kFormat);
    a.WriteUInt32(7);
    a.WriteInt32(0);
    // One zero count for each kind: vertices, edges, domains and regions.
    for (int kind = 0; kind < 4; ++kind)
      a.WriteUInt32(0);
    a.WriteUInt32(0);  // stamp
    a.WriteUInt32(0);  // no rules text
    a.WriteInt32(0);   // parameter set
    a.WriteUInt32(0);  // highest stream number
    a.WriteUInt32(0);  // records
  });
  VyrQelStreamStatus status = static_cast<VyrQelStreamStatus>(0);
  // Shows first that the buffer is acceptable, so that the refusal below can only come from
  // InvalidateStream.
  EXPECT_EQ(component->CheckStream(buffer.Get(), status), S_OK);
  EXPECT_EQ(static_cast<int>(status), 4);
  topology->InvalidateStream();
  EXPECT_EQ(component->CheckStream(buffer.Get(), status), S_OK);
  EXPECT_EQ(static_cast<int>(status), 2);
  // The refusal used up the mark: the same bytes are accepted at the next check.
  EXPECT_EQ(component->CheckStream(buffer.Get(), status), S_OK);
  EXPECT_EQ(static_cast<int>(status), 4);
  // The mark is set again to show that UnStreamResult honours it and uses it up just as
  // CheckStream does.
  topology->InvalidateStream();
  EXPECT_EQ(component->UnStreamResult(buffer.Get(), status), S_OK);
  EXPECT_EQ(static_cast<int>(status), 2);
  EXPECT_EQ(component->UnStreamResult(buffer.Get(), status), S_OK);
  EXPECT_EQ(static_cast<int>(status), 4);

  component->Release();
  // The topology is removed and released while the local support it was initialized with still
  // exists.
  topology->Remove();
  topology->Release();
  host->Release();
}

TEST(TopologyStream, ADomainOfManyFacesIsSampledAtTenFacesSpreadAlongItsMesh)
{
  StreamedPlate plate;
  ASSERT_TRUE(plate.ready);
  VyrQelTopDomain* domain = plate.built.Manager().GetFirstDomain();
  ASSERT_NE(domain, nullptr);
  // The domain's tag is also its partition's number. The concrete type is needed to fill the
  // partition with a mesh.
  auto* partition = dynamic_cast<VyrQelExtIStPartition*>(plate.studio.studio->GetPartition(domain->GetTag()));
  ASSERT_NE(partition, nullptr);
  // 25 unit squares, row by row: the walk takes every second one, the first ten of them.
  plate.studio.MakeQuadGrid(partition, 5, 5);
  ASSERT_EQ(partition->GetNumberOf(2), 25);

  VyrHandle<VyrTestStreamBuffer> buffer;
  buffer.Attach(new VyrTestStreamBuffer());
  VyrQelStreamStatus status = static_cast<VyrQelStreamStatus>(0);
  ASSERT_EQ(plate.component->Stream(buffer.Get(), status), S_OK);
  std::vector<Entry> entries;
  ASSERT_TRUE(ReadTable(buffer->bytes, entries));
  // Points into `entries`, which must not change from here on.
  const Entry* sampled = nullptr;
  for (const Entry& entry : entries)
    if (entry.kind == 2 && entry.tag == domain->GetTag())
      sampled = &entry;
  ASSERT_NE(sampled, nullptr);
  // Ten samples of three coordinates.
  ASSERT_EQ(sampled->samples.size(), 30u);
  // A domain with samples has a length written, and it is 0; without samples the entry would have
  // kept its -1.
  EXPECT_EQ(sampled->length, 0.0);
  for (int k = 0; k < 10; ++k)
  {
    // Sample k is the centre of face 2k, in rows of five. For k = 3 that is face 6, column 1 of
    // row 1, centre (1.5, 1.5); the last is face 18, centre (3.5, 3.5).
    const int face = 2 * k;
    SCOPED_TRACE(testing::Message() << "sample " << k << ", face " << face);
    EXPECT_NEAR(sampled->samples[3 * k], face % 5 + 0.5, 1e-9);
    EXPECT_NEAR(sampled->samples[3 * k + 1], face / 5 + 0.5, 1e-9);
  }
}

TEST(TopologyStream, AStreamIsReusedOnlyUnderTheParameterSetAndRulesItWasWrittenWith)
{
  StreamedPlate plate;
  ASSERT_TRUE(plate.ready);
  VyrHandle<VyrTestStreamBuffer> written;
  written.Attach(new VyrTestStreamBuffer());
  VyrQelStreamStatus status = static_cast<VyrQelStreamStatus>(0);
  // The stream is written under set 2 with stamp 5 and the text "rules"; the cases below depart
  // from that state.
  gSets = ParameterSets();
  ASSERT_EQ(plate.component->Stream(written.Get(), status), S_OK);

  // An older stream: format 5 stores a stamp and a rules text, and no parameter set index.
  VyrHandle<VyrTestStreamBuffer> older;
  older.Attach(new VyrTestStreamBuffer());
  const auto olderStream = [](unsigned stamp, const std::string& text) {
    return Buffer([&](VyrMarshal& a) {
      a.WriteInt32(5);
      a.WriteUInt32(stamp);
      // The length is written even when it is 0, but the text itself only when there is one.
      a.WriteUInt32(static_cast<std::uint32_t>(text.size()));
      if (!text.empty())
        a.WriteText(text);
      a.WriteUInt32(0);
      a.WriteUInt32(0);
    });
  };
  // A current stream is judged against the set it was written with: a new stamp or text in set 2
  // refuses it, while putting set 0 in force does not. For the older format the set in force
  // decides. Under set 0 the stored stamp must match, 11 and not 12. Under set 2 the rules text
  // must match although the stored stamp is 0, and the current stamp must be the set's own, 5 and
  // not 9.
  const struct
  {
    const char* what;
    ParameterSets sets;
    VyrTestStreamBuffer* buffer;
    std::vector<unsigned char> bytes;  // the buffer's bytes when not written by the component
    int status;
  } cases[] = {
      {"the set it was written with", ParameterSets(), written.Get(), {}, 4},
      {"its set's values changed", [] { ParameterSets s; s.stamps[2] = 6; return s; }(), written.Get(), {}, 2},
      {"its set's rules changed", [] { ParameterSets s; s.texts[2] = "other"; return s; }(), written.Get(), {}, 2},
      {"its set is gone", [] { ParameterSets s; s.stamps.erase(2); return s; }(), written.Get(), {}, 2},
      {"another set in force, its own unchanged", [] { ParameterSets s; s.index = 0; return s; }(), written.Get(),
       {}, 4},
      {"older, first set, same stamp", [] { ParameterSets s; s.index = 0; return s; }(), older.Get(),
       olderStream(11, ""), 4},
      {"older, first set, other stamp", [] { ParameterSets s; s.index = 0; return s; }(), older.Get(),
       olderStream(12, ""), 2},
      {"older, a later set in force, same rules", ParameterSets(), older.Get(), olderStream(0, "rules"), 4},
      {"older, a later set in force, other rules", ParameterSets(), older.Get(), olderStream(0, "other"), 2},
      {"older, the stamp in force is not the set's", [] { ParameterSets s; s.current = 9; return s; }(),
       older.Get(), olderStream(0, "rules"), 2},
      {"older, no set in force", [] { ParameterSets s; s.index = -1; return s; }(), older.Get(),
       olderStream(0, "rules"), 2},
  };
  for (const auto& test : cases)
  {
    SCOPED_TRACE(test.what);
    // The whole state is replaced, so nothing changed for one case carries over to the next.
    gSets = test.sets;
    // The cases of the older format share one buffer, refilled each time; the buffer written by
    // the component must keep its bytes.
    if (test.buffer == older.Get())
      older->bytes = test.bytes;
    EXPECT_EQ(plate.component->CheckStream(test.buffer, status), S_OK);
    EXPECT_EQ(static_cast<int>(status), test.status);
  }

  // A rules text beyond ASCII: its length counts characters, and the stream is still reused.
  gSets = ParameterSets();
  // The two escaped bytes are one accented letter in UTF-8, so the text has 7 bytes but 6
  // characters, and 6 is the length expected in the stream.
  gSets.texts[2] = "r\xC3\xA8gles";
  VyrHandle<VyrTestStreamBuffer> accented;
  accented.Attach(new VyrTestStreamBuffer());
  ASSERT_EQ(plate.component->Stream(accented.Get(), status), S_OK);
  std::vector<Entry> entries;
  std::uint32_t rulesLength = 0;
  ASSERT_TRUE(ReadTable(accented->bytes, entries, &rulesLength));
  EXPECT_EQ(rulesLength, 6u);
  EXPECT_EQ(plate.component->CheckStream(accented.Get(), status), S_OK);
  EXPECT_EQ(static_cast<int>(status), 4);
  // Puts the shared sets back to their defaults for any test that runs later.
  gSets = ParameterSets();
}
