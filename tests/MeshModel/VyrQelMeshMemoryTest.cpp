// What a large mesh costs: a million quadrangles, measured once and reported. Not a timing.
#include "VyrIQelMesh.h"
#include "VyrIQelMeshManager.h"
#include "VyrIQelMeshPart.h"
#include "VyrQelConnectivityServices.h"
#include "VyrQelMeshDomain.h"
#include "VyrQelMeshManagerServices.h"

#include <cstdio>
#include <gtest/gtest.h>
#include <malloc.h>
#include <vector>

namespace
{
// Adds two glibc counters, because neither is the whole heap: uordblks covers blocks in use in the
// malloc arenas, and hblkhd covers large blocks mapped on their own. The node vector below is
// about 8 MB on a 64-bit build, large enough to be mapped by default, so it would be missed
// without hblkhd.
std::size_t HeapInUse()
{
  const struct mallinfo2 info = mallinfo2();
  return info.uordblks + info.hblkhd;
}
}  // namespace

TEST(MeshMemory, AMillionQuadranglesTakeUnder200BytesEach)
{
#if defined(__SANITIZE_ADDRESS__)
  // GTEST_SKIP returns from the test, so nothing below it runs in such a build.
  GTEST_SKIP() << "the address sanitizer keeps its own books";
#endif
  constexpr int n = 1000;
  // Taken before the manager exists, so the manager, part and domain are charged to the elements
  // too.
  const std::size_t before = HeapInUse();
  VyrIQelMeshManager* manager = nullptr;
  VyrQelMeshManagerServices::CreateManager(manager);
  VyrIQelMeshPart* part = nullptr;
  manager->CreateMeshPart("plate", "2D", nullptr, part);
  VyrIQelMesh* mesh = part->GetMesh();
  VyrQelMeshDomain* domain = nullptr;
  mesh->CreateDomain(part, domain);
  std::vector<VyrQelNode*> nodes;
  // Reserving all 1,002,001 pointers keeps the vector from reallocating, so its capacity gives the
  // exact size to subtract later.
  nodes.reserve((n + 1) * (n + 1));
  for (int j = 0; j <= n; ++j)
    for (int i = 0; i <= n; ++i)
    {
      const double xyz[3] = {double(i), double(j), 0.0};
      VyrQelNode* node = nullptr;
      ASSERT_EQ(mesh->CreateNode(part, xyz, node), S_OK);
      nodes.push_back(node);
    }
  VyrIQelConnectivity* quad = VyrQelConnectivityServices::GetConnectivity("QD4");
  // Row j starts at j * 1001, matching the creation loop where i runs fastest: at(2, 1) is
  // nodes[1003]. The first quadrangle takes nodes 0, 1, 1002 and 1001, going round its outline.
  auto at = [&](int i, int j) { return nodes[static_cast<std::size_t>(j * (n + 1) + i)]; };
  for (int j = 0; j < n; ++j)
    for (int i = 0; i < n; ++i)
    {
      VyrQelNode* corners[4] = {at(i, j), at(i + 1, j), at(i + 1, j + 1), at(i, j + 1)};
      VyrQelElement* element = nullptr;
      ASSERT_EQ(mesh->CreateElement(domain, quad, 4, corners, element), S_OK);
    }
  // The vector belongs to the test and not to the mesh, so its bytes are taken out of the figure.
  const std::size_t nodesVector = nodes.capacity() * sizeof(VyrQelNode*);
  const double perElement = double(HeapInUse() - before - nodesVector) / (double(n) * n);
  std::printf("mesh of %d quadrangles and %d nodes: %.1f bytes per element, nodes included\n", n * n,
              mesh->GetNumberOfNodes(), perElement);
  // The recorded property drops the decimals, while the limit below is checked on the full value.
  RecordProperty("BytesPerElement", static_cast<int>(perElement));
  EXPECT_EQ(mesh->GetNumberOfElements(), n * n);
  EXPECT_LT(perElement, 200.0);
  domain->Release();
  part->Release();
  manager->Release();
}
