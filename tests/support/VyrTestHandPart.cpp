/*
 * Fills a host mesh by explicit calls. The constructor makes the manager, part, mesh and domain;
 * Nodes then appends to `nodes`, and Element finds its corners there by index, so the nodes must
 * exist before the elements that name them. The destructor releases the domain, the part and the
 * manager, in the reverse of the order they were made.
 */
#include "VyrTestHandPart.h"

#include "VyrIQelMesh.h"
#include "VyrIQelMeshManager.h"
#include "VyrIQelMeshPart.h"
#include "VyrQelConnectivityServices.h"
#include "VyrQelMeshDomain.h"
#include "VyrQelMeshManagerServices.h"

VyrTestHandPart::VyrTestHandPart(const char* kind)
{
  VyrQelMeshManagerServices::CreateManager(manager);
  manager->CreateMeshPart("part", kind, nullptr, part);
  mesh = part->GetMesh();
  mesh->CreateDomain(part, domain);
}

VyrTestHandPart::~VyrTestHandPart()
{
  domain->Release();
  part->Release();
  manager->Release();
}

void VyrTestHandPart::Nodes(const std::vector<std::array<double, 3>>& points)
{
  for (const auto& p : points)
  {
    VyrQelNode* node = nullptr;
    mesh->CreateNode(part, p.data(), node);
    nodes.push_back(node);
  }
}

VyrQelElement* VyrTestHandPart::Element(const char* name, const std::vector<int>& corners)
{
  std::vector<VyrQelNode*> on;
  for (const int c : corners)
    on.push_back(nodes[static_cast<std::size_t>(c)]);
  VyrQelElement* element = nullptr;
  mesh->CreateElement(domain, VyrQelConnectivityServices::GetConnectivity(name), static_cast<int>(on.size()),
                      on.data(), element);
  elements.push_back(element);
  return element;
}

void VyrTestHandPart::TwoHexahedra()
{
  std::vector<std::array<double, 3>> points;
  for (int x = 0; x <= 2; ++x)
    for (int y = 0; y <= 1; ++y)
      for (int z = 0; z <= 1; ++z)
        points.push_back({double(x), double(y), double(z)});
  Nodes(points);
  // Follows the loops above, z fastest: (1, 0, 1) is 4 + 0 + 1 = 5. Nodes 4 to 7, on x = 1, serve
  // both elements. The indices start at 0, so `nodes` must be empty before the call.
  auto at = [](int x, int y, int z) { return 4 * x + 2 * y + z; };
  for (int x = 0; x < 2; ++x)
    Element("HE8", {at(x, 0, 0), at(x + 1, 0, 0), at(x + 1, 1, 0), at(x, 1, 0), at(x, 0, 1), at(x + 1, 0, 1),
                    at(x + 1, 1, 1), at(x, 1, 1)});
}
