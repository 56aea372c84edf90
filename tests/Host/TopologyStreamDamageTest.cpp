// The topology that a mesh request stores in its part, read back after damage: cut short, with bytes
// changed, or replayed onto the topology of another body. Each is refused (not usable) or replayed
// only in part, never taken for a whole stream; the topology left holds together; and the next
// request still meshes the part as the first one did.
#include "VyrTestHostPart.h"
#include "VyrTopologyValidator.h"

#include "VyrBodyBuilder.h"
#include "VyrIQelMeshPart.h"
#include "VyrIQelStreamAccess.h"
#include "VyrIQelStreamComponent.h"
#include "VyrIQelTopology.h"
#include "VyrQelPath.h"
#include "VyrQelPathFactory.h"
#include "VyrQelStreamServices.h"
#include "VyrQelSupportDefinition.h"
#include "VyrQelTessSupport.h"
#include "VyrQelTopManager.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace
{
constexpr double kSize = 5.0;

void StoreTopology(VyrIQelMeshPart* part, const std::vector<unsigned char>& bytes)
{
  VyrIQelStreamAccess* stream = VyrQelStreamServices::GetStreamForFeature(part, "Topology", 1);
  ASSERT_NE(stream, nullptr);
  EXPECT_EQ(stream->SetBuffer(static_cast<std::uint32_t>(bytes.size()), bytes.empty() ? nullptr : bytes.data()),
            S_OK);
  stream->Release();
}

// The support of a body at the part's size, built and left open for the topology.
std::unique_ptr<VyrQelTessSupport> SupportOf(VyrBody* body)
{
  auto support = std::make_unique<VyrQelTessSupport>();
  VyrQelPath* path = nullptr;
  if (FAILED(VyrQelPathFactory::BuildFromObject(body, path)))
    return nullptr;
  auto* definition = new VyrQelSupportDefinition(path, 0, nullptr);
  path->Release();
  support->SetSupport(definition);
  definition->Release();
  const double sag = 0.01 * kSize;
  if (FAILED(support->SetParameters(0.0, sag, 10.0 * sag, 0, kSize, 3.14159265358979323846 / 4.0)))
    return nullptr;
  return support;
}

// What the part's topology component made of the stored stream: the check, and the replay when
// the check found the stream usable; and whether the topology left holds together.
struct Read
{
  HRESULT checked = E_FAIL;
  VyrQelStreamStatus checkStatus = VyrQelStreamNone;
  HRESULT replayed = S_OK;
  VyrQelStreamStatus status = VyrQelStreamNone;
  ::testing::AssertionResult sound = ::testing::AssertionFailure() << "not read";
};

Read ReadStored(VyrTestHostPart& part)
{
  Read read;
  VyrBaseUnknown* component = part.Part()->GetComponent("Topology");
  if (!component)
    return read;
  VyrIQelTopology* topology = nullptr;
  VyrIQelStreamComponent* stream = nullptr;
  component->QueryInterface(IID_VyrIQelTopology, reinterpret_cast<void**>(&topology));
  component->QueryInterface(IID_VyrIQelStreamComponent, reinterpret_cast<void**>(&stream));
  std::unique_ptr<VyrQelTessSupport> support = SupportOf(part.Body());
  VyrIQelStreamAccess* access = VyrQelStreamServices::GetStreamForFeature(part.Part(), "Topology", 0);
  if (topology && stream && support && access && SUCCEEDED(topology->Initialize(part.Part(), support.get())))
  {
    topology->SetMeshSizes(kSize, 0.1 * kSize, 1.5 * kSize);
    read.checked = stream->CheckStream(access, read.checkStatus);
    read.status = read.checkStatus;
    if (SUCCEEDED(read.checked) && read.checkStatus == VyrQelStreamUsable)
      read.replayed = stream->UnStream(access, read.status);
    read.sound = TopologyIsSound(*topology->GetTopologyManager());
    topology->Remove();
  }
  if (access)
    access->Release();
  if (stream)
    stream->Release();
  if (topology)
    topology->Release();
  return read;
}

VyrBody_var Plate() { return VyrBodyBuilder::RectangleGridWithHole(60.0, 40.0, 2, 2, 5.0); }
}  // namespace

TEST(TopologyStreamDamage, TheStoredTopologyReplaysWhole)
{
  VyrTestHostPart plate(Plate(), "plate", kSize);
  ASSERT_TRUE(SUCCEEDED(plate.Mesh()));
  ASSERT_FALSE(plate.Stored("Topology").empty());
  const Read read = ReadStored(plate);
  EXPECT_EQ(read.checked, S_OK);
  EXPECT_EQ(read.replayed, S_OK);
  EXPECT_EQ(read.status, VyrQelStreamUsable);
  EXPECT_TRUE(read.sound);
}

TEST(TopologyStreamDamage, ACutStreamIsRefusedOrReplayedInPart)
{
  VyrTestHostPart plate(Plate(), "plate", kSize);
  ASSERT_TRUE(SUCCEEDED(plate.Mesh()));
  const int elements = plate.Elements();
  const std::vector<unsigned char> stored = plate.Stored("Topology");
  ASSERT_GT(stored.size(), 64u);
  std::vector<std::size_t> lengths = {1, 4, 12, stored.size() - 1, stored.size() - 4};
  for (int eighth = 1; eighth < 8; ++eighth)
    lengths.push_back(stored.size() * static_cast<std::size_t>(eighth) / 8);
  int refused = 0;
  int partial = 0;
  for (const std::size_t length : lengths)
  {
    SCOPED_TRACE(testing::Message() << "cut to " << length << " of " << stored.size() << " bytes");
    StoreTopology(plate.Part(), std::vector<unsigned char>(stored.begin(), stored.begin() + length));
    const Read read = ReadStored(plate);
    EXPECT_TRUE(SUCCEEDED(read.checked));
    EXPECT_TRUE(read.status == VyrQelStreamUnusable || read.status == VyrQelStreamReading) << read.status;
    (read.status == VyrQelStreamReading ? partial : refused) += 1;
    EXPECT_TRUE(read.sound);
    // The request that finds it rebuilds the topology and meshes as before.
    ASSERT_TRUE(SUCCEEDED(plate.Mesh()));
    EXPECT_EQ(plate.Elements(), elements);
  }
  // A cut in the header is refused; one among the records stops the replay there.
  EXPECT_GT(refused, 0);
  EXPECT_GT(partial, 0);
}

TEST(TopologyStreamDamage, ChangedBytesNeverBreakTheReplay)
{
  VyrTestHostPart plate(Plate(), "plate", kSize);
  ASSERT_TRUE(SUCCEEDED(plate.Mesh()));
  const std::vector<unsigned char> stored = plate.Stored("Topology");
  ASSERT_GT(stored.size(), 64u);
  for (const unsigned seed : {1u, 2u, 3u, 4u, 5u, 6u, 7u, 8u, 9u, 10u, 11u, 12u})
  {
    std::mt19937 random(seed);
    std::vector<unsigned char> bytes = stored;
    // One to four bytes, each set to a value drawn at random or to one of the extremes.
    const int changes = 1 + static_cast<int>(random() % 4);
    std::string where;
    for (int c = 0; c < changes; ++c)
    {
      const std::size_t at = random() % bytes.size();
      const unsigned kind = random() % 3;
      bytes[at] = kind == 0 ? 0x00 : kind == 1 ? 0xFF : static_cast<unsigned char>(random());
      where += " " + std::to_string(at);
    }
    SCOPED_TRACE(testing::Message() << "seed " << seed << ", bytes changed at" << where);
    StoreTopology(plate.Part(), bytes);
    const Read read = ReadStored(plate);
    EXPECT_TRUE(SUCCEEDED(read.checked));
    EXPECT_TRUE(read.status == VyrQelStreamUnusable || read.status == VyrQelStreamReading ||
                read.status == VyrQelStreamUsable)
        << read.status;
    EXPECT_TRUE(read.sound);
    ASSERT_TRUE(SUCCEEDED(plate.Mesh()));
    EXPECT_GT(plate.Elements(), 0);
  }
}

TEST(TopologyStreamDamage, TheStreamOfAnotherBodyIsNotTakenWhole)
{
  VyrTestHostPart plate(Plate(), "plate", kSize);
  ASSERT_TRUE(SUCCEEDED(plate.Mesh()));
  const std::vector<unsigned char> stored = plate.Stored("Topology");
  ASSERT_FALSE(stored.empty());

  VyrTestHostPart box(VyrBodyBuilder::Box(20.0, 30.0, 40.0), "box", kSize);
  ASSERT_TRUE(SUCCEEDED(box.Mesh()));
  const int elements = box.Elements();
  StoreTopology(box.Part(), stored);
  const Read read = ReadStored(box);
  EXPECT_TRUE(SUCCEEDED(read.checked));
  EXPECT_TRUE(read.status == VyrQelStreamUnusable || read.status == VyrQelStreamReading) << read.status;
  EXPECT_TRUE(read.sound);
  ASSERT_TRUE(SUCCEEDED(box.Mesh()));
  EXPECT_EQ(box.Elements(), elements);
}
