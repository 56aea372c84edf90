/*
 * Builds several mesh parts in one manager and fills them with regular grids of surface elements
 * or hexahedra. AddDomain makes a part with its domain and records both; AddSheet and AddBlock
 * look the domain up from the part, so the part must come from AddDomain of the same object. The
 * free functions at the end read a part's content back.
 */
#include "VyrTestMeshParts.h"

#include "VyrIQelMesh.h"
#include "VyrIQelMeshManager.h"
#include "VyrIQelMeshPart.h"
#include "VyrQelConnectivityServices.h"
#include "VyrQelElement.h"
#include "VyrQelMeshDomain.h"
#include "VyrQelMeshManagerServices.h"
#include "VyrQelMeshPartElementIter.h"
#include "VyrQelMeshPartNodeIter.h"
#include "VyrQelNode.h"

VyrTestMeshParts::VyrTestMeshParts()
{
  VyrQelMeshManagerServices::CreateManager(manager);
}

VyrTestMeshParts::~VyrTestMeshParts()
{
  for (VyrQelMeshDomain* domain : domains)
    domain->Release();
  for (VyrIQelMeshPart* part : parts)
    part->Release();
  manager->Release();
}

VyrIQelMesh* VyrTestMeshParts::Mesh() const
{
  return manager->GetMesh();
}

VyrQelMeshDomain* VyrTestMeshParts::AddDomain(const std::string& name, const char* kind)
{
  VyrIQelMeshPart* part = nullptr;
  manager->CreateMeshPart(name, kind, nullptr, part);
  VyrQelMeshDomain* domain = nullptr;
  Mesh()->CreateDomain(part, domain);
  // Pushed together, so that one index names a part and its domain; DomainOf relies on it.
  parts.push_back(part);
  domains.push_back(domain);
  return domain;
}

VyrQelMeshDomain* VyrTestMeshParts::DomainOf(const VyrIQelMeshPart* part) const
{
  for (std::size_t i = 0; i < parts.size(); ++i)
    if (parts[i] == part)
      return domains[i];
  return nullptr;
}

VyrTestSheet VyrTestMeshParts::AddSheet(VyrIQelMeshPart* part, Point origin, Point u, Point v, int n, int m,
                                        bool triangles)
{
  // The vectors u and v are the sides of one cell, not of the sheet: n = 2 with u = (5, 0, 0)
  // spans 10. Nodes are made anew at each call, so sheets that touch do not share any.
  VyrQelMeshDomain* domain = DomainOf(part);
  VyrTestSheet sheet;
  for (int j = 0; j <= m; ++j)
    for (int i = 0; i <= n; ++i)
    {
      const double xyz[3] = {origin[0] + i * u[0] + j * v[0], origin[1] + i * u[1] + j * v[1],
                             origin[2] + i * u[2] + j * v[2]};
      VyrQelNode* node = nullptr;
      Mesh()->CreateNode(part, xyz, node);
      sheet.nodes.push_back(node);
    }
  // Rows of n + 1 nodes: with n = 2, at(1, 1) is 1 * 3 + 1 = 4.
  auto at = [&](int i, int j) { return sheet.nodes[static_cast<std::size_t>(j * (n + 1) + i)]; };
  auto add = [&](const char* type, std::vector<VyrQelNode*> corners) {
    VyrQelElement* element = nullptr;
    Mesh()->CreateElement(domain, VyrQelConnectivityServices::GetConnectivity(type), static_cast<int>(corners.size()),
                          corners.data(), element);
    sheet.elements.push_back(element);
  };
  for (int j = 0; j < m; ++j)
    for (int i = 0; i < n; ++i)
      if (triangles)
      {
        // The cell is cut from (i, j) to (i + 1, j + 1), and both halves turn the same way as the
        // quadrangle would, from u towards v.
        add("TR3", {at(i, j), at(i + 1, j), at(i + 1, j + 1)});
        add("TR3", {at(i, j), at(i + 1, j + 1), at(i, j + 1)});
      }
      else
        add("QD4", {at(i, j), at(i + 1, j), at(i + 1, j + 1), at(i, j + 1)});
  return sheet;
}

void VyrTestMeshParts::AddBlock(VyrIQelMeshPart* part, Point low, int n, int m, int l)
{
  VyrQelMeshDomain* domain = DomainOf(part);
  std::vector<VyrQelNode*> nodes;
  for (int k = 0; k <= l; ++k)
    for (int j = 0; j <= m; ++j)
      for (int i = 0; i <= n; ++i)
      {
        const double xyz[3] = {low[0] + i, low[1] + j, low[2] + k};
        VyrQelNode* node = nullptr;
        Mesh()->CreateNode(part, xyz, node);
        nodes.push_back(node);
      }
  // Follows the loops above, i fastest: with n = m = 1, at(0, 1, 1) is (1 * 2 + 1) * 2 + 0 = 6.
  auto at = [&](int i, int j, int k) { return nodes[static_cast<std::size_t>((k * (m + 1) + j) * (n + 1) + i)]; };
  for (int k = 0; k < l; ++k)
    for (int j = 0; j < m; ++j)
      for (int i = 0; i < n; ++i)
      {
        // The ring of the lower face, then the upper one in the same turn, each corner above its
        // own.
        VyrQelNode* corners[8] = {at(i, j, k),     at(i + 1, j, k),     at(i + 1, j + 1, k),     at(i, j + 1, k),
                                  at(i, j, k + 1), at(i + 1, j, k + 1), at(i + 1, j + 1, k + 1), at(i, j + 1, k + 1)};
        VyrQelElement* element = nullptr;
        Mesh()->CreateElement(domain, VyrQelConnectivityServices::GetConnectivity("HE8"), 8, corners, element);
      }
}

std::vector<VyrQelElement*> VyrTestElementsOf(VyrIQelMeshPart* part)
{
  // A snapshot: elements made later are not in it, and no references are taken.
  std::vector<VyrQelElement*> elements;
  for (VyrQelElement* element : VyrQelMeshPartElementIter(part))
    elements.push_back(element);
  return elements;
}

std::vector<VyrQelNode*> VyrTestNodesOf(VyrIQelMeshPart* part)
{
  std::vector<VyrQelNode*> nodes;
  for (VyrQelNode* node : VyrQelMeshPartNodeIter(part))
    nodes.push_back(node);
  return nodes;
}
