#include "CoatingFixture.h"

#include "VyrError.h"
#include "VyrIQelLocalSpecification.h"
#include "VyrIQelMesh.h"
#include "VyrIQelMeshManager.h"
#include "VyrIQelMeshPart.h"
#include "VyrQelEntityGroup.h"
#include "VyrQelFEEntities.h"
#include "VyrQelListOfPath.h"
#include "VyrQelMeshDomain.h"
#include "VyrQelPath.h"

CoatingFixture::CoatingFixture(const char* supportKind) : support(supportKind)
{
  support.manager->CreateMeshPart("coating", "1D", nullptr, coat);
  supports.Append(support.part);
  access = new VyrTestCoatingSpecAccess();
  coat->SetComponent("Mesh", access);
}

CoatingFixture::~CoatingFixture()
{
  for (VyrBaseUnknown* object : held)
    object->Release();
  coat->RemoveComponent("Mesh");
  access->Release();
  coat->Release();
}

void CoatingFixture::TwoQuadrangles(bool quadratic)
{
  support.Nodes({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {0, 1, 0}, {1, 1, 0}, {2, 1, 0}});
  if (!quadratic)
  {
    support.Element("QD4", {0, 1, 4, 3});
    support.Element("QD4", {1, 2, 5, 4});
    return;
  }
  // Mid-side nodes 6-12: the bottom, the top, then the three vertical edges.
  support.Nodes({{0.5, 0, 0}, {1.5, 0, 0}, {0.5, 1, 0}, {1.5, 1, 0}, {0, 0.5, 0}, {1, 0.5, 0}, {2, 0.5, 0}});
  support.Element("QD8", {0, 1, 4, 3, 6, 11, 8, 10});
  support.Element("QD8", {1, 2, 5, 4, 7, 12, 9, 11});
}

VyrIQelLocalSpecification* CoatingFixture::Specification(int extractionType, const std::vector<VyrQelPath*>& connectors)
{
  VyrIQelLocalSpecification* spec = nullptr;
  access->CreateSpecification(coat, "VyrQelCoatingLocalSpecification", nullptr, spec);
  spec->SetAttribute("LocalExtractionType", extractionType);
  VyrQelListOfPath paths;
  for (VyrQelPath* path : connectors)
    paths.Append(path);
  spec->AddSupports("ConnectorList", paths);
  held.push_back(spec);
  return spec;
}

VyrQelPath* CoatingFixture::Group(VyrQelFEEntityType type, const std::vector<std::pair<int, int>>& entities)
{
  auto* group = new VyrQelEntityGroup();
  auto* set = new VyrQelFEEntities(nullptr, type);
  for (const auto& [index, local] : entities)
  {
    VyrQelElement* element = support.elements[static_cast<std::size_t>(index)];
    const VyrQelEdge edge(element, local);
    const VyrQelFace face(element, local);
    if (type == VyrQelFEEntityType::Edges)
      set->AddEdges(1, &edge);
    else
      set->AddFaces(1, &face);
  }
  group->Add(set);
  set->Release();
  auto* path = new VyrQelPath(std::vector<VyrBaseUnknown*>{group});
  group->Release();
  held.push_back(path);
  return path;
}

VyrQelPath* CoatingFixture::BodyPath(VyrBody* body)
{
  auto* path = new VyrQelPath();
  path->SetBody(body);
  held.push_back(path);
  return path;
}

VyrQelPath* CoatingFixture::CellPath(VyrQelPath* body, VyrCell* cell)
{
  auto* path = body->Clone();
  path->SetCells({cell});
  held.push_back(path);
  return path;
}

std::vector<VyrQelElement*> CoatingFixture::Coating() const
{
  std::vector<VyrQelMeshDomain*> domains;
  coat->GetDomains(domains);
  std::vector<VyrQelElement*> elements;
  for (const VyrQelMeshDomain* domain : domains)
    elements.insert(elements.end(), domain->GetElements().begin(), domain->GetElements().end());
  return elements;
}

std::vector<std::string> CoatingFixture::ErrorKeys() const
{
  std::vector<std::string> keys;
  for (int i = 0; i < coat->GetNumberOfErrors(); ++i)
    keys.push_back(coat->GetError(i)->GetKey());
  return keys;
}
