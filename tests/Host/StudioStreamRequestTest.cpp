// The studio of a plate saved into its mesh part by one mesh request and read back by the next: the
// mesh comes out the same, and a stored studio that was cut short or altered is rebuilt, never read
// into a wrong mesh.
#include "VyrTestHostPart.h"

#include "VyrBodyBuilder.h"
#include "VyrIQelConnectivity.h"
#include "VyrIQelMeshPart.h"
#include "VyrIQelStreamAccess.h"
#include "VyrQelElement.h"
#include "VyrQelMeshPartElementIter.h"
#include "VyrQelMeshPartNodeIter.h"
#include "VyrQelNode.h"
#include "VyrQelStreamServices.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace
{
// A plate meshed by the host's surface mesher; each `Mesh` is a whole request, which replays what
// the previous one stored.
class StoredPlate : public VyrTestHostPart
{
public:
  explicit StoredPlate(VyrBody_var body) : VyrTestHostPart(body, "plate") {}

  // The bytes stored for the part's component "Mesh".
  std::vector<unsigned char> Stored() const { return VyrTestHostPart::Stored("Mesh"); }
  void Store(const std::vector<unsigned char>& bytes)
  {
    VyrIQelStreamAccess* stream = VyrQelStreamServices::GetStreamForFeature(Part(), "Mesh", 1);
    ASSERT_NE(stream, nullptr);
    EXPECT_EQ(stream->SetBuffer(static_cast<std::uint32_t>(bytes.size()), bytes.empty() ? nullptr : bytes.data()),
              S_OK);
    stream->Release();
  }

  // The mesh as the host holds it: the node coordinates, rounded and sorted, and the surface
  // elements by corner count, with their area.
  struct Picture
  {
    std::vector<std::array<long long, 3>> nodes;
    int triangles = 0;
    int quadrangles = 0;
    double area = 0.0;
  };
  Picture Take() const
  {
    Picture picture;
    for (VyrQelNode* node : VyrQelMeshPartNodeIter(Part()))
    {
      const double* xyz = node->GetCoordinates();
      picture.nodes.push_back({std::llround(xyz[0] * 1e4), std::llround(xyz[1] * 1e4), std::llround(xyz[2] * 1e4)});
    }
    std::sort(picture.nodes.begin(), picture.nodes.end());
    for (VyrQelElement* element : VyrQelMeshPartElementIter(Part()))
    {
      const VyrIQelConnectivity* connectivity = element ? element->GetConnectivity() : nullptr;
      if (!connectivity || connectivity->GetDimension() != 2)
        continue;
      const int corners = connectivity->GetNumberOfCornerNodes();
      (corners == 3 ? picture.triangles : picture.quadrangles) += 1;
      double twice = 0.0;
      for (int k = 0; k < corners; ++k)
      {
        const double* p = element->GetNode(k)->GetCoordinates();
        const double* q = element->GetNode((k + 1) % corners)->GetCoordinates();
        twice += p[0] * q[1] - q[0] * p[1];
      }
      picture.area += 0.5 * std::fabs(twice);
    }
    return picture;
  }
};

void ExpectSameMesh(const StoredPlate::Picture& got, const StoredPlate::Picture& want)
{
  EXPECT_EQ(got.nodes, want.nodes);
  EXPECT_EQ(got.triangles, want.triangles);
  EXPECT_EQ(got.quadrangles, want.quadrangles);
  EXPECT_NEAR(got.area, want.area, 1e-6);
}

VyrBody_var Plate() { return VyrBodyBuilder::Rectangle(40.0, 20.0); }
}  // namespace

TEST(StudioStreamRequest, ASavedStudioReadsBackTheSame)
{
  StoredPlate plate(Plate());
  ASSERT_TRUE(SUCCEEDED(plate.Mesh()));
  const StoredPlate::Picture first = plate.Take();
  ASSERT_GT(first.triangles + first.quadrangles, 0);
  EXPECT_NEAR(first.area, 800.0, 1e-6);
  const std::vector<unsigned char> stored = plate.Stored();
  ASSERT_FALSE(stored.empty());

  // The next request replays the stored studio: the same mesh, stored again the same.
  ASSERT_TRUE(SUCCEEDED(plate.Mesh()));
  ExpectSameMesh(plate.Take(), first);
  EXPECT_EQ(plate.Stored().size(), stored.size());
  ASSERT_TRUE(SUCCEEDED(plate.Mesh()));
  ExpectSameMesh(plate.Take(), first);
}

TEST(StudioStreamRequest, ACutOrAlteredStoredStudioIsRebuilt)
{
  StoredPlate plate(Plate());
  ASSERT_TRUE(SUCCEEDED(plate.Mesh()));
  const StoredPlate::Picture reference = plate.Take();
  const std::vector<unsigned char> stored = plate.Stored();
  ASSERT_GT(stored.size(), 64u);

  using Change = std::function<void(std::vector<unsigned char>&)>;
  const auto cutTo = [](double share) {
    return Change([share](std::vector<unsigned char>& bytes) {
      bytes.resize(static_cast<std::size_t>(static_cast<double>(bytes.size()) * share));
    });
  };
  const auto setAt = [](double share, unsigned char value) {
    return Change([share, value](std::vector<unsigned char>& bytes) {
      bytes[static_cast<std::size_t>(static_cast<double>(bytes.size() - 1) * share)] = value;
    });
  };
  const struct
  {
    const char* name;
    Change change;
  } cases[] = {
      {"empty", cutTo(0.0)},
      {"header only", [](std::vector<unsigned char>& bytes) { bytes.resize(12); }},
      {"cut to a tenth", cutTo(0.1)},
      {"cut in half", cutTo(0.5)},
      {"last byte missing", [](std::vector<unsigned char>& bytes) { bytes.pop_back(); }},
      {"garbage after the end", [](std::vector<unsigned char>& bytes) { bytes.insert(bytes.end(), 9, 0xFF); }},
      {"an item length made huge", setAt(0.02, 0xFF)},
      {"a byte zeroed at a fifth", setAt(0.2, 0x00)},
      {"a byte set at half", setAt(0.5, 0xFF)},
      {"a byte set at four fifths", setAt(0.8, 0x7F)},
      {"a byte set near the end", setAt(0.97, 0xFF)},
  };
  for (const auto& [name, change] : cases)
  {
    SCOPED_TRACE(name);
    std::vector<unsigned char> bytes = stored;
    change(bytes);
    plate.Store(bytes);
    ASSERT_TRUE(SUCCEEDED(plate.Mesh()));
    ExpectSameMesh(plate.Take(), reference);
    // The request stores a sound studio again.
    EXPECT_FALSE(plate.Stored().empty());
  }
}
